REM 文字を上へ RaiseTexts：現在レイヤの選択した文字を、字の高さだけ上へ動かします
REM #jww
REM #cd
REM #h3
REM #hc 上へ動かす文字を範囲選択してください
REM #e
REM ---- What the lines above tell the host (it reads no further than REM #e) ----
REM line 1   the memo the host shows for this BAT in its file dialog
REM #jww     this BAT is an external transform: the host writes the records of its
REM          Windows version into JWC_TEMP.TXT and reads the file back afterwards
REM #cd      JWC_TEMP.TXT goes into the folder of this BAT, which the BAT runs in;
REM          the tool finds it beside its own executable
REM #h3      the user selects texts only, by a range
REM #hc ...  the prompt the host shows while the user selects
REM #1 ...   not used here: asks for indicated point 1 with that prompt (#2 ... for
REM          point 2, and so on); the file gives each point as hp1, hp2 ..., marked
REM          by how the user indicated it (hp1- , hp1ln , hp1ci , hp1ch )
REM #e       the end of the directives
REM The last line runs the tool and waits for it: cmd waits for a console program
REM called directly. A window program is started with   start /wait "" "...exe"
REM so that the BAT waits for its window too. Options for the tool (the option
REM text) follow the program's name on the same line.
"%~dp0RaiseTexts.exe"
