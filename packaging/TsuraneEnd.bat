REM 文字位置整理 Tsurane（終点）：選択した文字の終点を指示点に水平・垂直で揃えます
REM #jww
REM #cd
REM #h3
REM #hc 揃える文字を範囲選択してください
REM #1 揃える基準点を指示してください
REM #e
start /wait "" "%~dp0Tsurane.exe" --anchor end
