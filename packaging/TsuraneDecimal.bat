REM 文字位置整理 Tsurane（小数点揃え）：選択した数値の小数点を指示点に揃えます（水平揃えで数値の列になります）
REM #jww
REM #cd
REM #h3
REM #hc 揃える数値を範囲選択してください
REM #1 小数点を揃える基準点を指示してください
REM #e
start /wait "" "%~dp0Tsurane.exe" --anchor decimal --keep-notes
