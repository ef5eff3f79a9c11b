# Runs an example program that writes an exchange file and compares that file
# byte for byte with the expected one. Arguments (-D): EMULATOR (may be
# empty), PROGRAM, OUT (the file as this script sees it), OUT_ARG (the same
# file as the program sees it), EXPECTED.
get_filename_component(outDir "${OUT}" DIRECTORY)
file(REMOVE_RECURSE "${outDir}")
file(MAKE_DIRECTORY "${outDir}")

execute_process(COMMAND ${EMULATOR} "${PROGRAM}" "${OUT_ARG}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}")
endif()
if(NOT EXISTS "${OUT}")
  message(FATAL_ERROR "${PROGRAM} wrote no file at ${OUT}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}" "${EXPECTED}" RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  file(READ "${OUT}" got HEX)
  file(READ "${EXPECTED}" want HEX)
  message(FATAL_ERROR "${OUT} differs from ${EXPECTED}\n got: ${got}\nwant: ${want}")
endif()
