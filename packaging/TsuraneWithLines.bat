REM 文字位置整理 Tsurane（線ごと）：選択した文字を指示点に水平・垂直で揃え、文字の下線・上線・囲み枠・引出線も一緒に動かします
REM #jww
REM #cd
REM #h1
REM #hc 揃える文字を線ごと範囲で囲んでください（枠の中の図形はすべて書き戻します）
REM #1 揃える基準点を指示してください
REM #e
start /wait "" "%~dp0Tsurane.exe" --with-lines --keep-notes
