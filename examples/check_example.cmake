# Runs an example program and compares what it wrote byte for byte with the
# expected file. Arguments (-D): EMULATOR (may be empty), PROGRAM, OUT (the
# program's file as this script sees it), OUT_ARG (the same file as the
# program sees it), EXPECTED; INPUT (optional): OUT starts as a copy of it;
# STDOUT (optional, true): compare the program's output instead of OUT, with
# the CR of CR LF line ends dropped (a Windows program writes them).
get_filename_component(outDir "${OUT}" DIRECTORY)
file(REMOVE_RECURSE "${outDir}")
file(MAKE_DIRECTORY "${outDir}")
if(INPUT)
  file(COPY_FILE "${INPUT}" "${OUT}")
endif()

execute_process(COMMAND ${EMULATOR} "${PROGRAM}" "${OUT_ARG}" RESULT_VARIABLE rc OUTPUT_VARIABLE printed)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}")
endif()

if(STDOUT)
  string(REPLACE "\r\n" "\n" printed "${printed}")
  set(got "${outDir}/stdout.txt")
  file(WRITE "${got}" "${printed}")
else()
  set(got "${OUT}")
  if(NOT EXISTS "${got}")
    message(FATAL_ERROR "${PROGRAM} wrote no file at ${OUT}")
  endif()
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${got}" "${EXPECTED}" RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  file(READ "${got}" gotText)
  file(READ "${EXPECTED}" wantText)
  message(FATAL_ERROR "${got} differs from ${EXPECTED}\n got:\n${gotText}\nwant:\n${wantText}")
endif()
