REM 文字位置整理 Tsurane（間隔1.5H）：選択した文字を指示点に揃え、指示点に最も近い文字から文字高の1.5倍の間隔で並べます
REM #jww
REM #cd
REM #h3
REM #hc 揃える文字を範囲選択してください
REM #1 揃える基準点を指示してください
REM #e
start /wait "" "%~dp0Tsurane.exe" --step 1.5h
