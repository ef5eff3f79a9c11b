REM 文字位置整理 Tsurane（表揃え）：選択した文字を表として、行ごとに高さを、列ごとに位置を揃えます
REM #jww
REM #cd
REM #h3
REM #hc 揃える表の文字を範囲選択してください
REM #1 列を揃える基準点を指示してください
REM #e
start /wait "" "%~dp0Tsurane.exe" --table
