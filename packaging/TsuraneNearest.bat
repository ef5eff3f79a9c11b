REM 文字位置整理 Tsurane（最寄りの文字へ）：指示点に最も近い文字は動かさず、ほかの文字をその文字に揃えます
REM #jww
REM #cd
REM #h3
REM #hc 揃える文字を範囲選択してください
REM #1 基準にする文字の近くを指示してください
REM #e
start /wait "" "%~dp0Tsurane.exe" --to nearest-text
