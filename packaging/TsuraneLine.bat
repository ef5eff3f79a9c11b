REM 文字位置整理 Tsurane（2点の線上）：選択した文字の始点を、指示した2点を結ぶ線の上に揃えます
REM #jww
REM #cd
REM #h3
REM #hc 揃える文字を範囲選択してください
REM #1 線の1点目を指示してください
REM #2 線の2点目を指示してください
REM #e
start /wait "" "%~dp0Tsurane.exe" --along p1p2
