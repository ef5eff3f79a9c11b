# Runs the tool as the host does: in a fresh folder holding the tool, its BAT
# and the host's JWC_TEMP.TXT, without arguments; under the emulator (Wine)
# through the BAT's own command line (cmd /c RaiseTexts.bat). Then compares
# the file with EXPECTED byte for byte and checks the exit status; finally
# runs it in a folder without JWC_TEMP.TXT, where it must fail with 1 and
# write nothing. Arguments (-D): EMULATOR (may be empty), PROGRAM, BAT,
# INPUT, EXPECTED, WORK.
function(run_in folder result)
  get_filename_component(exeName "${PROGRAM}" NAME)
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${PROGRAM}" "${folder}/${exeName}")
  file(COPY_FILE "${BAT}" "${folder}/RaiseTexts.bat")
  if(ARGN)
    file(COPY_FILE "${ARGN}" "${folder}/JWC_TEMP.TXT")
  endif()
  if(EMULATOR)
    # Wine sees the Linux file system as drive Z:.
    string(REPLACE "/" "\\" batPath "Z:${folder}/RaiseTexts.bat")
    execute_process(COMMAND ${EMULATOR} cmd /c "${batPath}" WORKING_DIRECTORY "${folder}" RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  else()
    execute_process(COMMAND "${folder}/${exeName}" WORKING_DIRECTORY "/" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
  endif()
  set(${result} "${rc}" PARENT_SCOPE)
  set(printed "${out}${err}" PARENT_SCOPE)
endfunction()

run_in("${WORK}/host" rc "${INPUT}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the tool exited with ${rc}:\n${printed}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/host/JWC_TEMP.TXT" "${EXPECTED}"
                RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "${WORK}/host/JWC_TEMP.TXT differs from ${EXPECTED}")
endif()

run_in("${WORK}/empty" rc)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "without JWC_TEMP.TXT the tool exited with ${rc}, not 1:\n${printed}")
endif()
if(EXISTS "${WORK}/empty/JWC_TEMP.TXT")
  message(FATAL_ERROR "without JWC_TEMP.TXT the tool wrote one")
endif()
if(NOT printed MATCHES "file not found")
  message(FATAL_ERROR "without JWC_TEMP.TXT the tool did not say why:\n${printed}")
endif()
