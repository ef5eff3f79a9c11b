# Compiles uses_library.cpp as C++17 and as C++20: the first must fail, and
# its first error must be the library's own message naming C++20; the second
# must succeed (the file itself is sound). Arguments (-D): CXX, SOURCE, and
# INCLUDES (the include folders, separated by ";").
set(includeArgs)
foreach(dir IN LISTS INCLUDES)
  list(APPEND includeArgs "-I${dir}")
endforeach()

execute_process(COMMAND "${CXX}" -std=c++17 -fsyntax-only ${includeArgs} "${SOURCE}"
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the C++17 compile succeeded; it must stop with the C++20 message")
endif()
string(REGEX MATCH "error[^\n]*" firstError "${err}")
if(NOT firstError MATCHES "needs C\\+\\+20")
  message(FATAL_ERROR "the first error of the C++17 compile does not name C++20:\n${firstError}\n\nall of it:\n${err}")
endif()

execute_process(COMMAND "${CXX}" -std=c++20 -fsyntax-only ${includeArgs} "${SOURCE}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the C++20 compile failed:\n${err}")
endif()
