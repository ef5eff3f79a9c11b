# Included right after the project's project() line in the 32-bit Windows
# build (see mingw-w64-i686.cmake): std::from_chars for double with the x87
# precision it needs (i686-from-chars.cpp), linked into every program of the
# build. Compiled here, at configure time, so that it is part of the link line
# of every executable without being a target of the project.
set(jwFromCharsSource ${CMAKE_CURRENT_LIST_DIR}/i686-from-chars.cpp)
set(jwFromCharsObject ${CMAKE_BINARY_DIR}/i686-from-chars.obj)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${jwFromCharsSource})
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -O2 -msse2 -mfpmath=sse -c ${jwFromCharsSource}
                        -o ${jwFromCharsObject}
                RESULT_VARIABLE jwFromCharsResult)
if(NOT jwFromCharsResult EQUAL 0)
  message(FATAL_ERROR "i686-from-chars.cpp did not compile")
endif()
string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " ${jwFromCharsObject}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " -Wl,--wrap=_ZSt10from_charsPKcS0_RdSt12chars_format")
