# Shared compile settings for every target of ours. The pixel formulas must
# give the same bytes on every machine: no fused multiply-add contraction,
# no -march=native, no fast-math. -Wno-psabi: the lane helpers of the pixel
# loops are forced inline and never called across builds for different
# instruction sets, so how a vector would be passed to a real call does not
# matter; GCC notes it where the helpers are instantiated, at the end of a
# file, past the reach of a diagnostic pragma.
add_library(QuarvelWarnings INTERFACE)
target_compile_options(QuarvelWarnings INTERFACE -Wall -Wextra -ffp-contract=off -Wno-psabi)

if(QUARVEL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(QUARVEL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT QUARVEL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QUARVEL_SANITIZE must be empty, 'address' or 'thread'")
endif()

# quarvel_executable_settings(<target>): what every executable of ours needs
# beyond its sources. In the address build it keeps the libraries it loads
# mapped until exit, so LeakSanitizer can see what their globals point to.
function(quarvel_executable_settings target)
  if(QUARVEL_SANITIZE STREQUAL "address")
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/KeepLibrariesLoaded.c)
    # C: the C++ headers a target precompiles are not for it, nor for the
    # batch file a unity build would put it in.
    set_source_files_properties(${CMAKE_SOURCE_DIR}/cmake/KeepLibrariesLoaded.c TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=dlclose")
    target_compile_definitions(${target} PRIVATE
      QUARVEL_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/lsan.supp")
  elseif(QUARVEL_SANITIZE STREQUAL "thread")
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/SerialQtPainting.c
      ${CMAKE_SOURCE_DIR}/cmake/PlainForkForChildren.c)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/cmake/SerialQtPainting.c
      ${CMAKE_SOURCE_DIR}/cmake/PlainForkForChildren.c TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=_ZN11QThreadPool14globalInstanceEv"
      "LINKER:--export-dynamic-symbol=clone")
  endif()
endfunction()

# quarvel_unity(<target>): builds a target's sources in batches of 16, so
# each batch reads the headers once and compiles the inline code they share
# once; most of a file's compile time is that (a batch of 16 test files
# builds in two thirds of the time of two batches of 8). Each test file keeps
# its code in a namespace named after the file (FooTest.cpp: FooTestCases),
# so its helpers never meet another file's. A library file whose names at
# file scope (helpers in an anonymous namespace, statics, operators) clash
# with another's is listed in cmake/unity-alone.txt and built on its own.
option(QUARVEL_UNITY_BUILD "Build each target's sources in batches" ON)
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/unity-alone.txt quarvel_unity_alone REGEX "^[^#]")
function(quarvel_unity target)
  if(NOT QUARVEL_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  set(alone "")
  foreach(file IN LISTS quarvel_unity_alone)
    string(STRIP "${file}" file)
    list(APPEND alone ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source IN_LIST alone)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# quarvel_library(<target> DIRS <folder>... [LINK <lib>...] [PRIVATE_LINK <lib>...])
# A library owns every source of the folders it names (not their subfolders),
# and no other library builds a file of them (tests/IncludeRules checks it).
# Globbing keeps adding a class a one-file step.
# QT turns on moc, uic and rcc for the interface libraries.
function(quarvel_library target)
  cmake_parse_arguments(QL "QT" "" "DIRS;LINK;PRIVATE_LINK" ${ARGN})
  set(sources)
  foreach(dir IN LISTS QL_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h
      ${CMAKE_SOURCE_DIR}/${dir}/*.ui ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(QL_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${target}: unknown arguments ${QL_UNPARSED_ARGUMENTS}; a library builds whole folders")
  endif()
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    # A library whose first class has not been written yet is left out,
    # and so is everything that links it.
    message(STATUS "${target}: no sources yet, not built")
    return()
  endif()
  foreach(dep IN LISTS QL_LINK)
    if(dep MATCHES "^Quarvel" AND NOT TARGET ${dep})
      message(STATUS "${target}: ${dep} is not built, so neither is ${target}")
      return()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES sources)
  add_library(${target} SHARED ${sources})
  quarvel_unity(${target})
  if(QL_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  # LINK: what the library's headers expose to its users; PRIVATE_LINK:
  # what only its sources use. Every symbol must resolve against what the
  # library links, so a call into a library above it fails to link.
  target_link_libraries(${target} PUBLIC ${QL_LINK} PRIVATE QuarvelWarnings ${QL_PRIVATE_LINK})
  target_link_options(${target} PRIVATE "LINKER:--no-undefined")
endfunction()

# quarvel_tests(<target> DIRS <tests folder>... LINK <lib>...)
# QT_MAIN: the executable brings its own main (one QApplication for all tests).
# ENV: extra environment for every test of the executable.
# PER_TEST: CTest runs every test in a process of its own (the program tests,
# each of which starts the program); otherwise each GoogleTest suite runs in
# one process, which spares a process start, an application object and a
# settings file per test.
# SUITE_LOCKS "Suite=lock": the suites that take a CTest resource lock.
# LABEL: the CTest label of every test of the executable (`ctest -L`).
# What every test process of a sanitizer build needs in its environment.
set(QUARVEL_SANITIZER_TEST_ENV "")
if(QUARVEL_SANITIZE STREQUAL "thread")
  # Qt and oneTBB are not built with the sanitizer: their own locking is
  # invisible to it, so only calls made from our code are checked.
  # die_after_fork=0: a test's forked child that does not exec
  # (tests/Support/BoundedChild.h) runs a reader, which may start threads.
  # QProcess children are ordinary forks in this build
  # (cmake/PlainForkForChildren.c).
  set(QUARVEL_SANITIZER_TEST_ENV
    "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp ignore_noninstrumented_modules=1 halt_on_error=1 die_after_fork=0")
endif()

function(quarvel_tests target)
  cmake_parse_arguments(QT "QT_MAIN;PER_TEST" "LABEL" "DIRS;LINK;ENV;SUITE_LOCKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS QT_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(NOT sources)
    message(STATUS "${target}: no tests yet")
    return()
  endif()
  add_executable(${target} ${sources})
  quarvel_unity(${target})
  quarvel_executable_settings(${target})
  if(QT_QT_MAIN)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_link_libraries(${target} PRIVATE ${QT_LINK} QuarvelWarnings GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${target} PRIVATE ${QT_LINK} QuarvelWarnings GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(${target} PRIVATE
    QUARVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUARVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # The optimiser's passes over the long test bodies are a third of their
  # compile time and buy nothing there: test code is built for debugging,
  # the code under test keeps its own optimisation.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
  # In a batch, every test file but the first is an included file to the
  # compiler, which then warns about each fixture kept in an anonymous
  # namespace; that is where a test file keeps them.
  if(QUARVEL_UNITY_BUILD)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # Every test may read a model file, which the reader beside it reads.
  add_dependencies(${target} QuarvelResources QuarvelModelReader QuarvelPictureReader QuarvelClipReader)
  # The address build's sanitizer settings are built into the executable
  # (quarvel_executable_settings).
  set(test_env ${QT_ENV} ${QUARVEL_SANITIZER_TEST_ENV})
  if(QT_PER_TEST)
    # A property without a value would take the next property's name as its
    # value, so each is added only when it has one. The program tests take
    # longest: they start first, so on a machine of few cores they overlap
    # the rest of the suite instead of trailing it.
    set(properties TIMEOUT 300 COST 1000)
    if(QT_LABEL)
      list(APPEND properties LABELS ${QT_LABEL})
    endif()
    if(test_env)
      list(APPEND properties ENVIRONMENT "${test_env}")
    endif()
    # Listing the tests makes the application object, whose settings file is
    # synced to disk: on a machine busy with a parallel build that alone has
    # taken over a minute, which failed the build.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 300 PROPERTIES ${properties})
    return()
  endif()
  # No library test talks to a session bus: with no address, Qt's D-Bus
  # would have libdbus spawn dbus-launch to autolaunch one in every test
  # process, which where dbus-launch is missing fails and leaks the buffer
  # it read the child's output into. (The program tests' own main sets it,
  # since a second variable in a discovered test's environment would be
  # taken for a property's name.)
  list(APPEND test_env "DBUS_SESSION_BUS_ADDRESS=unix:path=${CMAKE_BINARY_DIR}/no-session-bus")
  # The suites are listed once the executable is linked; CTest reads the
  # list through a file of its own and adds one test a suite, named after it.
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env ${test_env} ${CMAKE_COMMAND} -D EXECUTABLE=$<TARGET_FILE:${target}>
      -D OUTPUT=${suites_file} -P ${CMAKE_SOURCE_DIR}/cmake/QuarvelListSuites.cmake
    VERBATIM)
  set(locks "")
  foreach(entry IN LISTS QT_SUITE_LOCKS)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 suite)
    list(GET pair 1 lock)
    string(APPEND locks "    if(suite STREQUAL \"${suite}\")\n"
                        "      set_tests_properties(\"\${suite}\" PROPERTIES RESOURCE_LOCK ${lock})\n"
                        "    endif()\n")
  endforeach()
  # A suite's cost is its number of tests, so the long ones start first. The
  # timeout is for a whole suite.
  set(environment "")
  if(test_env)
    set(environment "ENVIRONMENT \"${test_env}\"")
  endif()
  set(label "")
  if(QT_LABEL)
    set(label "LABELS ${QT_LABEL}")
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS \"${suites_file}\")
  file(STRINGS \"${suites_file}\" entries)
  foreach(entry IN LISTS entries)
    string(REPLACE \" \" \";\" fields \"\${entry}\")
    list(GET fields 0 suite)
    list(GET fields 1 count)
    add_test(\"\${suite}\" \"$<TARGET_FILE:${target}>\" \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"\${suite}\" PROPERTIES TIMEOUT 1200 COST \${count} ${environment} ${label})
${locks}  endforeach()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
