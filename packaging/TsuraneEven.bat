REM 文字位置整理 Tsurane（等間隔）：選択した文字を指示点に揃え、両端の文字の間に等間隔で並べます
REM #jww
REM #cd
REM #h3
REM #hc 揃える文字を範囲選択してください
REM #1 揃える基準点を指示してください
REM #e
start /wait "" "%~dp0Tsurane.exe" --spacing even
