# Run after a test executable is linked: writes the names of its GoogleTest
# suites, one a line, to OUTPUT. CTest then runs each suite in one process
# (cmake/QuarvelTargets.cmake, quarvel_tests).
#   cmake -D EXECUTABLE=... -D OUTPUT=... -P QuarvelListSuites.cmake
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
  TIMEOUT 300)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status}):\n${errors}")
endif()
# A suite is a line that does not start with a space and ends with a dot;
# its tests follow, indented. gtest_main's own greeting is neither.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.$")
    if(NOT suite STREQUAL "")
      string(APPEND suites "${suite} ${count}\n")
    endif()
    set(suite "${CMAKE_MATCH_1}")
    set(count 0)
  elseif(line MATCHES "^  [^ ]")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(NOT suite STREQUAL "")
  string(APPEND suites "${suite} ${count}\n")
endif()
# Written only when it changed, so CTest's view of the suites is stable.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL suites)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${suites}")
