# Helpers shared by every folder's CMakeLists.txt.

set(ZRX_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# zrx_library(<folder> [DEPS targets...] [PCH headers...])
# One static library per source folder, named after the folder with '/' -> '_'
# (TWNet/Core -> TWNet_Core). Sources are every .cpp/.h directly in the folder; RECURSE also
# takes its sub-folders (QtGUIComponents/Widgets, ... belong to the QtGUIComponents library).
# PCH adds headers of its own to the library's precompiled header.
function(zrx_library folder)
  cmake_parse_arguments(A "RECURSE" "" "DEPS;PCH" ${ARGN})
  string(REPLACE "/" "_" target "${folder}")
  set(glob GLOB)
  if(A_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${srcs})
  target_compile_options(${target} PRIVATE ${ZRX_WARNINGS})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPS} Threads::Threads)
  target_compile_options(${target} PRIVATE ${ZRX_COVERAGE_OPTIONS})
  if(target IN_LIST ZRX_OPTIMISED_LIBRARIES)
    target_compile_options(${target} PRIVATE ${ZRX_LIBRARY_OPTIONS})
  endif()
  zrx_precompile(${target} ${A_PCH})
  # The three largest libraries build as unity batches of eight files: the application's
  # two in about 40 % less time, the unit's in a little less. A file whose anonymous namespace
  # repeats a name of another file's is left out of the batches (in its folder's
  # CMakeLists.txt).
  if(target IN_LIST ZRX_UNITY_LIBRARIES)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()
set(ZRX_UNITY_LIBRARIES UnitFirmware_Core SystemManager QtGUIComponents)

# Precompiled Qt and standard headers: most of the build time is spent parsing them.
set(ZRX_PCH_HEADERS <QObject> <QString> <QByteArray> <QList> <QVector> <QMutex> <QThread>
    <QDebug> <QTimer> <vector> <string> <memory> <functional> <cstring>)
function(zrx_precompile target)
  if(ZRX_NO_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${ZRX_PCH_HEADERS} ${ARGN})
endfunction()

# zrx_shared_precompile(<carrier> [headers...])
# A target of its own (an empty object library) that builds one precompiled header for many
# targets: those that call zrx_reuse_precompile with it. It is given the compile options and
# the libraries whose definitions the header is built with; a reusing target's definitions may
# add to them, none may give another value to one it holds, which the compiler refuses.
function(zrx_shared_precompile carrier)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${carrier}.cpp CONTENT "// Carries a shared precompiled header.\n")
  add_library(${carrier} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${carrier}.cpp)
  zrx_precompile(${carrier} ${ARGN})
endfunction()

# zrx_reuse_precompile(<target> <carrier>): the target takes the carrier's precompiled header.
function(zrx_reuse_precompile target carrier)
  if(NOT ZRX_NO_PCH)
    target_precompile_headers(${target} REUSE_FROM ${carrier})
  endif()
endfunction()

# zrx_test(<folder> [DEPS targets...] [NETNS] [IN_PROCESS] [TIMEOUT s] [PROCESSORS n] [COST c]
#          [CASES filters...] [SOURCES files...])
# One GoogleTest binary per test folder, test_<folder with '_'>, from every .cpp in it.
# NETNS runs it in a network namespace of its own (for tests that bind the system's fixed ports).
# PROCESSORS tells CTest how many cores each case keeps busy (an offline unit and the
# application in one process), so that a parallel run does not start more than fit.
# COST orders a parallel run: CTest starts the costliest case that fits first, so that the long
# ones do not come last and leave the other cores idle while they end (a fresh build has no
# timings of its own). A case that keeps two cores busy fits only when two are free, so while
# single cases remain it often waits for them. By default a whole in-process binary costs 30, a
# case that keeps two cores busy 10 and any other case 1.
# IN_PROCESS marks a binary whose cases start no helper programs, share no files and open no
# sockets but those of an offline unit of their own (in a NETNS binary's namespace), each taken
# down before the next case: it runs whole, as one process, which spares a process start per
# case; a crash or a sanitizer report still follows the "[ RUN ]" line of its case. In the
# thread-checked build a race report does not stop the binary, but it is printed within the case
# that raised it and fails the binary's run at its end. Whole, the four such binaries of that
# build took 26 core-seconds, against 58 as 289 processes.
# CASES runs only the cases of these GoogleTest filters, one CTest case each, and SOURCES builds
# the binary from these files of the folder only (the thread-checked build's choice of the
# application's cases).
function(zrx_test folder)
  cmake_parse_arguments(A "NETNS;IN_PROCESS" "TIMEOUT;PROCESSORS;COST" "DEPS;CASES;SOURCES" ${ARGN})
  string(REPLACE "/" "_" name "${folder}")
  set(target test_${name})
  if(A_SOURCES)
    list(TRANSFORM A_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE srcs)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_executable(${target} ${srcs})
  target_compile_options(${target} PRIVATE ${ZRX_WARNINGS})
  target_link_libraries(${target} PRIVATE ${A_DEPS} zrx_test_fixtures GTest::gtest GTest::gmock Threads::Threads)
  # Every test binary takes the one precompiled header of the test code (tests/fixtures), so
  # that it is built once, not once for each binary.
  zrx_reuse_precompile(${target} zrx_test_pch)
  # The test binaries are built as unity builds: their files share the fixtures' headers, which
  # a file of the application's cases spends half its time reading. Joined six at a time they
  # built in less than half the time; twelve at a time, in 10-20 % less again; all of a binary's
  # files as one, in 3 % less of the whole build's core time again. Each test file keeps its own
  # helpers in a namespace of its own, so that joined files do not clash.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  # Each test case runs as a process of its own, so that one sanitizer report names its test
  # and the others still run; NETNS binaries get a network namespace per test case.
  # The test environment is set on the command line, by env just before the binary: CTest's
  # case discovery flattens a list given as a property, so only its first entry would arrive.
  # The listing of the cases runs with it too.
  set(launcher /usr/bin/env ${ZRX_TEST_ENVIRONMENT} ${ZRX_TEST_LAUNCHER_ENVIRONMENT})
  if(A_NETNS)
    list(PREPEND launcher ${CMAKE_SOURCE_DIR}/scripts/netns-run.sh)
  endif()
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  # What the case checks arrived, with a separator that survives a compile definition.
  string(REPLACE ";" "|" expected "${ZRX_TEST_ENVIRONMENT};${ZRX_TEST_LAUNCHER_ENVIRONMENT}")
  target_compile_definitions(${target} PRIVATE ZRX_EXPECTED_TEST_ENVIRONMENT="${expected}")
  if(NOT A_TIMEOUT AND A_IN_PROCESS AND NOT A_CASES)
    set(A_TIMEOUT 900)   # every case of the binary, on a loaded machine
  elseif(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  if(NOT A_PROCESSORS)
    set(A_PROCESSORS 1)
  endif()
  if(NOT A_COST)
    if(A_IN_PROCESS AND NOT A_CASES)
      set(A_COST 30)
    elseif(A_PROCESSORS GREATER 1)
      set(A_COST 10)
    else()
      set(A_COST 1)
    endif()
  endif()
  if(A_CASES)
    foreach(filter IN LISTS A_CASES)
      string(REPLACE "*" "" case "${filter}")
      add_test(NAME ${target}.${case} COMMAND ${launcher} $<TARGET_FILE:${target}> --gtest_filter=${filter})
      # A filter that no longer matches a case must not pass for one that passed.
      set_tests_properties(${target}.${case} PROPERTIES TIMEOUT ${A_TIMEOUT} PROCESSORS ${A_PROCESSORS} COST ${A_COST}
        FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
    endforeach()
  elseif(A_IN_PROCESS)
    add_test(NAME ${target} COMMAND ${launcher} $<TARGET_FILE:${target}>)
    set_tests_properties(${target} PROPERTIES TIMEOUT ${A_TIMEOUT} PROCESSORS ${A_PROCESSORS} COST ${A_COST})
  else()
    # A case run on each unit type is discovered for the ZRX-64 alone in the thread-checked
    # build: the types differ in how many objects of each kind the unit builds, not in its
    # threads, and the ZRX-64 builds the most and carries the most traffic between them. The
    # sanitized build runs every type, and so do binaries run whole (two such cases of the
    # mixing binary). (On 2 cores the other two types took a tenth of the thread-checked suite.)
    set(filter)
    if(ZRX_TSAN)
      set(filter TEST_FILTER "-*/ZRX32:*/ZRX16")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "${target}." ${filter}
      PROPERTIES TIMEOUT ${A_TIMEOUT} PROCESSORS ${A_PROCESSORS} COST ${A_COST})
  endif()
endfunction()

# zrx_add_test(<ctest name> <executable target> [NETNS] [TIMEOUT s] [ARGS ...])
function(zrx_add_test name exe)
  cmake_parse_arguments(A "NETNS" "TIMEOUT" "DEPS;ARGS" ${ARGN})
  if(A_NETNS)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/netns-run.sh $<TARGET_FILE:${exe}> ${A_ARGS})
  else()
    add_test(NAME ${name} COMMAND $<TARGET_FILE:${exe}> ${A_ARGS})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${ZRX_TEST_ENVIRONMENT}")
endfunction()

# A session bus address that leads nowhere: with none set, the D-Bus library of a program on an
# X server forks to launch a bus of its own, and a sanitized program forked from several threads
# can stop for ever in that child (the allocator's lock held by a thread the child lacks). With
# an address set, connecting simply fails.
set(ZRX_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1;DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zrx-test-bus")
# Under ThreadSanitizer a test binary runs with the annotations of Qt's synchronisation
# preloaded and the sanitizer's options set, both just before the binary itself starts (so that
# the shell and namespace tools around it run without them); the helpers it starts inherit them.
# TZ names the zone glibc takes when it is unset: without it glibc frees and copies the zone's
# name again at every local-time call, under a lock of its own the sanitizer does not see, and
# its internal frames carry no name a suppression could match.
set(ZRX_TEST_LAUNCHER_ENVIRONMENT)
if(ZRX_TSAN)
  set(ZRX_TEST_LAUNCHER_ENVIRONMENT TZ=:/etc/localtime LD_PRELOAD=${CMAKE_BINARY_DIR}/tests/tsan/libzrx_qt_tsan.so
      TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan/suppressions.txt:second_deadlock_stack=1:history_size=4)
endif()

# zrx_qml_test(<name> <runner target> <folder of tst_*.qml>)
# One CTest case per tst_*.qml file, each its own run of the Qt Quick Test runner.
function(zrx_qml_test name runner dir)
  file(GLOB tsts CONFIGURE_DEPENDS ${dir}/tst_*.qml)
  foreach(t IN LISTS tsts)
    get_filename_component(n ${t} NAME_WE)
    add_test(NAME ${name}.${n} COMMAND $<TARGET_FILE:${runner}> -input ${t} -import qrc:/)
    set_tests_properties(${name}.${n} PROPERTIES TIMEOUT 120 ENVIRONMENT "${ZRX_TEST_ENVIRONMENT}")
  endforeach()
endfunction()

# zrx_qtquick_compiler_add_resources(<outvar> qrc...)
# Qt's qtquick_compiler_add_resources, but a configure that changes nothing leaves the build
# with nothing to do. Qt's function writes the resource files it hands to rcc (the .qrc
# without the compiled QML) anew at every configure, so every configure (scripts/run.sh runs
# one at each start) ran rcc again for each of them and relinked the program. Those whose
# contents are unchanged get their previous copy, with its time, back.
function(zrx_qtquick_compiler_add_resources outvar)
  set(kept ${CMAKE_CURRENT_BINARY_DIR}/qmlcache-kept)
  file(REMOVE_RECURSE ${kept})
  file(GLOB previous ${CMAKE_CURRENT_BINARY_DIR}/*_qmlcache.qrc)
  if(previous)
    file(COPY ${previous} DESTINATION ${kept})   # file(COPY) keeps the files' times
  endif()
  qtquick_compiler_add_resources(out ${ARGN})
  foreach(file IN LISTS previous)
    get_filename_component(name ${file} NAME)
    if(EXISTS ${file})
      file(SHA256 ${file} now)
      file(SHA256 ${kept}/${name} before)
      if(now STREQUAL before)
        file(COPY ${kept}/${name} DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
      endif()
    endif()
  endforeach()
  file(REMOVE_RECURSE ${kept})
  set(${outvar} ${out} PARENT_SCOPE)
endfunction()

# zrx_install_help(<target>)
# The help pages (Help/) beside the target's executable, in its resources folder
# (<folder of the executable>/Resources/Help), where the program looks for them. Copied again
# whenever a page changes; a page that was removed from Help/ goes from the copy too.
file(GLOB ZRX_HELP_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Help/*)
function(zrx_install_help target)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_help.stamp)
  # The target's folder by name: a generator expression on the target would make the copy
  # depend on the target it belongs to.
  get_target_property(bin ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT bin)
    get_target_property(bin ${target} BINARY_DIR)
  endif()
  set(dest ${bin}/Resources/Help)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${dest}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dest}
    COMMAND ${CMAKE_COMMAND} -E copy ${ZRX_HELP_FILES} ${dest}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${ZRX_HELP_FILES}
    COMMENT "Help pages for ${target}"
    VERBATIM)
  add_custom_target(${target}_help DEPENDS ${stamp})
  add_dependencies(${target} ${target}_help)
endfunction()
