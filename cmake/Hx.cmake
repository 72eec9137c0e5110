# Shared build helpers.
#
# Two sets of Qt modules: hx_qt_core (Core, Gui, Sql, Network, SerialPort)
# for the libraries below the windows that draw no widget, and hx_qt (those
# plus Widgets, PrintSupport and Svg) for the rest and for the tests. Each set
# compiles with its own definitions and has its own precompiled header; every
# target of a set reuses that set's header.

add_library(hx_qt_core INTERFACE)
target_link_libraries(hx_qt_core INTERFACE
  Qt6::Core Qt6::Gui Qt6::Sql Qt6::Network Qt6::SerialPort)
target_include_directories(hx_qt_core INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(hx_qt_core INTERFACE QT_NO_KEYWORDS_DISABLED HX_VERSION="${PROJECT_VERSION}")

add_library(hx_qt INTERFACE)
target_link_libraries(hx_qt INTERFACE hx_qt_core Qt6::Widgets Qt6::PrintSupport Qt6::Svg)

# The precompiled headers live on tiny object libraries; everything else reuses them.
# (Qt has every target built as position-independent code, so the shared
# libraries and the programs can use the same header.)
add_library(hx_pch_core OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_link_libraries(hx_pch_core PUBLIC hx_qt_core)
target_precompile_headers(hx_pch_core PRIVATE ${PROJECT_SOURCE_DIR}/cmake/hx_pch_core.h)

add_library(hx_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_link_libraries(hx_pch PUBLIC hx_qt)
target_precompile_headers(hx_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/hx_pch.h)

# QtTest for the tests without the two folder names Qt's target defines
# (QT_TESTCASE_SOURCEDIR and _BUILDDIR, for QFINDTESTDATA, which no test
# uses): absolute paths in a compile command keep ccache from reusing a
# test's object for another clone of the project.
add_library(hx_qttest INTERFACE)
target_link_libraries(hx_qttest INTERFACE $<LINK_ONLY:Qt6::Test> Qt6::Core)
target_include_directories(hx_qttest SYSTEM INTERFACE
  $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(hx_qttest INTERFACE QT_TESTLIB_LIB)

# The test programs compile without optimisation, against a header of their
# own built the same way (a precompiled header serves only a compile with the
# optimisation it was made with). Their code is calls into the libraries,
# which keep theirs; unoptimised, a test file compiles in some 60 % of the
# time, and the test files are most of a clean build.
set(HX_TEST_OPTIMISATION -O0)
# That header holds GoogleTest and QtTest too, which every test file parses.
add_library(hx_pch_test OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_link_libraries(hx_pch_test PUBLIC hx_qt hx_qttest GTest::gtest)
target_compile_options(hx_pch_test PRIVATE ${HX_TEST_OPTIMISATION})
target_precompile_headers(hx_pch_test PRIVATE ${PROJECT_SOURCE_DIR}/cmake/hx_pch_test.h)

# What GoogleTest prints for a skipped case.
set(HX_GTEST_SKIPPED "\\[  SKIPPED \\]")

# hx_add_area_folders(): adds every folder below the current one, and every
# folder below those, that holds a CMakeLists.txt, in name order.
function(hx_add_area_folders)
  file(GLOB _areas CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt ${CMAKE_CURRENT_SOURCE_DIR}/*/*/CMakeLists.txt)
  list(SORT _areas)
  foreach(_f ${_areas})
    get_filename_component(_d ${_f} DIRECTORY)
    add_subdirectory(${_d})
  endforeach()
endfunction()

# hx_add_area_tests(<prefix> [TOPIC_NAMES] [SOURCES ...] LIBS ...
#                   [X11 <test_topic> <filter> ...] [SHARED_DISPLAY]):
# one ctest entry <prefix>_test_<topic> (with TOPIC_NAMES: <prefix>_<topic>)
# for each test_<topic>.cpp of the current folder. The cases `filter` of a
# file named under X11 need an X server: they are left out of its headless
# entry and run in an entry <name>_x11 of their own (hx_add_x11_test, with
# SHARED_DISPLAY).
#
# The files are compiled into a few larger test programs, up to
# HX_TEST_GROUP_SIZE files to a program, each program one unity unit: the
# headers a test file parses (the project's, QtTest, GoogleTest) are most of
# its compile, and a unit parses them once for all its files. Each file's
# entry runs its program with a filter naming the file's own test suites, so
# an entry runs what the file's own program ran before, in a process of its
# own, with the same locks and settings. A file whose file-local names clash
# with a neighbour's is compiled on its own inside its program
# (HX_TEST_UNITY_SEPARATE); a suite named in two files puts the second file
# into the next program.
#
# HX_AREA_TESTS names the headless entries, HX_AREA_X11_TESTS the X server
# entries and HX_AREA_TARGETS the programs, for the caller's further
# settings; HX_TEST_TARGET_<entry> is the program that holds an entry's file
# (a setting made on it holds for the program's other files too).
set(HX_TEST_GROUP_SIZE 8)
function(hx_add_area_tests prefix)
  cmake_parse_arguments(A "TOPIC_NAMES;SHARED_DISPLAY" "" "SOURCES;LIBS;X11" ${ARGN})
  set(_display)
  if(A_SHARED_DISPLAY)
    set(_display SHARED_DISPLAY)
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  set(_names)
  set(_x11_names)
  set(_targets)
  # The program being filled: its files, entry names and suites.
  set(_group_files)
  set(_group_names)
  set(_group_suites)
  set(_group_n 0)
  foreach(_t ${_tests} "")
    set(_suites)
    if(_t)
      get_filename_component(_n ${_t} NAME_WE)
      set(_name ${prefix}_${_n})
      if(A_TOPIC_NAMES)
        string(REGEX REPLACE "^test_" "${prefix}_" _name ${_n})
      endif()
      # The filters below are read from the file: a new suite reconfigures.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_t})
      file(READ ${_t} _text)
      string(REGEX MATCHALL "(^|\n)[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ \t\r\n]*[A-Za-z_][A-Za-z0-9_]*"
             _found "${_text}")
      foreach(_f ${_found})
        string(REGEX REPLACE ".*\\([ \t\r\n]*" "" _s "${_f}")
        list(APPEND _suites ${_s})
      endforeach()
      list(REMOVE_DUPLICATES _suites)
      if(NOT _suites)
        message(FATAL_ERROR "${_t}: no test suite found")
      endif()
    endif()
    # Close the program being filled when this file cannot join it.
    set(_close FALSE)
    if(NOT _t)
      set(_close TRUE)
    else()
      list(LENGTH _group_files _len)
      if(_len GREATER_EQUAL HX_TEST_GROUP_SIZE)
        set(_close TRUE)
      endif()
      foreach(_s ${_suites})
        if(_s IN_LIST _group_suites)
          set(_close TRUE)
        endif()
      endforeach()
    endif()
    if(_close AND _group_files)
      math(EXPR _group_n "${_group_n} + 1")
      set(_program ${prefix}_tests_${_group_n})
      hx_add_test_program(${_program} SOURCES ${_group_files} ${A_SOURCES} LIBS ${A_LIBS} UNITY)
      list(APPEND _targets ${_program})
      foreach(_entry ${_group_names})
        set(_filter "${HX_FILTER_${_entry}}")
        if(DEFINED HX_X11_${_entry})
          set(_filter "${_filter}-${HX_X11_${_entry}}")
        endif()
        # A file whose cases all need the X server has no headless entry:
        # it would run no case.
        if(NOT HX_X11_ALL_${_entry})
          hx_add_test_entry(${_entry} ${_program} ARGS --gtest_filter=${_filter})
          list(APPEND _names ${_entry})
        endif()
        set(HX_TEST_TARGET_${_entry} ${_program} PARENT_SCOPE)
        if(DEFINED HX_X11_${_entry})
          hx_add_x11_test(${_entry}_x11 ${_program} "${HX_X11_ONLY_${_entry}}" ${_display})
          list(APPEND _x11_names ${_entry}_x11)
        endif()
      endforeach()
      set(_group_files)
      set(_group_names)
      set(_group_suites)
    endif()
    if(NOT _t)
      break()
    endif()
    # A suite's cases, its parameterised instances and its typed ones.
    set(_filter)
    foreach(_s ${_suites})
      list(APPEND _filter "${_s}.*" "${_s}/*" "*/${_s}.*" "*/${_s}/*")
    endforeach()
    list(JOIN _filter ":" _filter)
    set(HX_FILTER_${_name} "${_filter}")
    # The X server cases: left out of the headless entry; the X server
    # entry runs those of the file's own suites. A pattern that names no
    # suite ("*Screenshots", "X11/*") is narrowed to each of them.
    list(FIND A_X11 ${_n} _at)
    if(_at GREATER -1)
      math(EXPR _at "${_at} + 1")
      list(GET A_X11 ${_at} _x11)
      set(HX_X11_${_name} "${_x11}")
      string(REPLACE ":" ";" _patterns "${_x11}")
      set(HX_X11_ALL_${_name} TRUE)
      foreach(_s ${_suites})
        if(NOT "${_s}.*" IN_LIST _patterns)
          set(HX_X11_ALL_${_name} FALSE)
        endif()
      endforeach()
      set(_only)
      foreach(_p ${_patterns})
        if(_p MATCHES "^\\*")
          foreach(_s ${_suites})
            list(APPEND _only "${_s}.${_p}" "*/${_s}.${_p}")
          endforeach()
        elseif(_p MATCHES "^([A-Za-z0-9_]+)/\\*$")
          foreach(_s ${_suites})
            list(APPEND _only "${CMAKE_MATCH_1}/${_s}.*")
          endforeach()
        else()
          list(APPEND _only "${_p}")
        endif()
      endforeach()
      list(JOIN _only ":" _only)
      set(HX_X11_ONLY_${_name} "${_only}")
    endif()
    list(APPEND _group_files ${_t})
    list(APPEND _group_names ${_name})
    list(APPEND _group_suites ${_suites})
  endforeach()
  set(HX_AREA_TESTS ${_names} PARENT_SCOPE)
  set(HX_AREA_X11_TESTS ${_x11_names} PARENT_SCOPE)
  set(HX_AREA_TARGETS ${_targets} PARENT_SCOPE)
endfunction()

# hx_add_x11_test(<name> <target> <filter> [SHARED_DISPLAY]): an entry that
# runs the cases `filter` of a test program under an X server of xvfb-run's
# own, grabbed windows and all. SHARED_DISPLAY: under the one ./test.sh
# started (HX_XVFB_DISPLAY), the one system-wide hot keys and xdotool need;
# xvfb-run's own only when run by hand.
function(hx_add_x11_test name target filter)
  cmake_parse_arguments(A "SHARED_DISPLAY" "" "" ${ARGN})
  if(A_SHARED_DISPLAY)
    set(_run "if [ -n \"$HX_XVFB_DISPLAY\" ]; then DISPLAY=\"$HX_XVFB_DISPLAY\" exec \"$0\" \"$@\"; else exec xvfb-run -a \"$0\" \"$@\"; fi")
  else()
    set(_run "exec xvfb-run -a \"$0\" \"$@\"")
  endif()
  # Under ./test.sh (HX_GTEST_RESULTS) the entry's report goes to a folder of
  # its own, named after the entry: the headless entry of the same program,
  # or another file's, may start at the same moment, and would pick the same
  # report name.
  add_test(NAME ${name}
           COMMAND sh -c "if [ -n \"$HX_GTEST_RESULTS\" ]; then export GTEST_OUTPUT=\"xml:$HX_GTEST_RESULTS/x11/${name}.xml\"; fi; ${_run}"
                   $<TARGET_FILE:${target}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 120
    SKIP_REGULAR_EXPRESSION "${HX_GTEST_SKIPPED}"
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;HX_SOURCE_DIR=${PROJECT_SOURCE_DIR};HX_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

option(HX_UNITY_BUILD "Compile each library as a few larger units" ON)
include(${CMAKE_CURRENT_LIST_DIR}/unity_separate.cmake)

# hx_add_library(<area-name> [NO_WIDGETS] SOURCES ... [LIBS ...])
# NO_WIDGETS: the library compiles against hx_qt_core only, so a widget
# header it includes by mistake fails its build.
# Every area library is a shared library (hx_shared_library): the program and
# each of the many test programs load them instead of each linking its own
# copy of them (one to two CPU seconds a program, and a change in a library
# relinked every program over it).
function(hx_add_library name)
  cmake_parse_arguments(A "NO_WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  hx_shared_library(${name} ${A_SOURCES})
  # Compiled as a few larger units: a library's files share most of their
  # headers, and parsing them once per unit rather than once per file is
  # most of a clean build's library time.
  # Files whose file-local names (in anonymous namespaces) clash with a
  # neighbour's stay units of their own.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${HX_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
  foreach(_s ${A_SOURCES})
    get_filename_component(_abs ${_s} ABSOLUTE)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_abs})
    if(_rel IN_LIST HX_UNITY_SEPARATE)
      set_source_files_properties(${_s} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  if(A_NO_WIDGETS)
    target_link_libraries(${name} PUBLIC hx_qt_core ${A_LIBS})
    target_precompile_headers(${name} REUSE_FROM hx_pch_core)
  else()
    target_link_libraries(${name} PUBLIC hx_qt ${A_LIBS})
    target_precompile_headers(${name} REUSE_FROM hx_pch)
  endif()
endfunction()

# hx_shared_library(<name> <sources>...): one of the project's shared
# libraries. In the build tree the programs find them through their run path;
# installed, they go to <libdir>/HalvexPro, which the installed programs'
# run path names. Each links with --no-undefined: every symbol it uses comes
# from a library it links, so a reach up the library order fails its link.
function(hx_shared_library name)
  add_library(${name} SHARED ${ARGN})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/HalvexPro)
endfunction()

# hx_add_plugin(<name> SOURCES ... LIBS ...): one of the program's plugin
# libraries (lib<name>.so), loaded with platform::pluginSymbol() on the first
# use of what it holds. It holds code that needs large outside libraries, so
# that those are loaded only then, and it needs nothing of the project's own
# libraries: it is built against a plain interface header and links only the
# outside libraries named. Built into the build tree's lib/HalvexPro, where
# the program, the tests and the benchmarks find it one or two folders above
# their own; installed to lib/HalvexPro beside the installed bin/.
function(hx_add_plugin name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/HalvexPro
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  install(TARGETS ${name} LIBRARY DESTINATION lib/HalvexPro)
  set_property(GLOBAL APPEND PROPERTY HX_PLUGINS ${name})
endfunction()

# hx_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [ARGS ...])
# One test program and its one ctest entry of the same name.
function(hx_add_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV;ARGS" ${ARGN})
  hx_add_test_program(${name} SOURCES ${A_SOURCES} LIBS ${A_LIBS})
  set(_timeout)
  if(A_TIMEOUT)
    set(_timeout TIMEOUT ${A_TIMEOUT})
  endif()
  hx_add_test_entry(${name} ${name} ${_timeout} LABELS ${A_LABELS} ENV ${A_ENV} ARGS ${A_ARGS})
endfunction()

# hx_add_test_program(<name> SOURCES ... [LIBS ...] [UNITY]): a test
# executable; with UNITY its files are compiled as one unit, but for those
# named in HX_TEST_UNITY_SEPARATE.
function(hx_add_test_program name)
  cmake_parse_arguments(A "UNITY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE hx_qt hx_qttest GTest::gtest ${A_LIBS})
  # The program's plugins, which the code under test loads on first use.
  get_property(_plugins GLOBAL PROPERTY HX_PLUGINS)
  if(_plugins)
    add_dependencies(${name} ${_plugins})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${HX_TEST_OPTIMISATION})
  target_precompile_headers(${name} REUSE_FROM hx_pch_test)
  # Most test programs declare no QObject class: their generated moc file is
  # then empty, and loading the precompiled header for it cost more than all
  # the rest of it (a few seconds for each of the many test programs).
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
  if(A_UNITY AND HX_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    foreach(_s ${A_SOURCES})
      get_filename_component(_abs ${_s} ABSOLUTE)
      file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_abs})
      if(_rel IN_LIST HX_TEST_UNITY_SEPARATE)
        set_source_files_properties(${_s} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
endfunction()

# hx_add_test_entry(<name> <program> [TIMEOUT s] [LABELS ...] [ENV ...] [ARGS ...]):
# a ctest entry that runs a test program; Qt runs headless. A GoogleTest
# case that skips marks the entry as skipped in ctest's summary, never as
# passed.
function(hx_add_test_entry name program)
  cmake_parse_arguments(A "" "TIMEOUT" "LABELS;ENV;ARGS" ${ARGN})
  if(name STREQUAL program)
    add_test(NAME ${name} COMMAND ${program} ${A_ARGS})
  else()
    # Under ./test.sh (HX_GTEST_RESULTS) the report is named after the
    # entry: the program's other entries may start at the same moment, and
    # would pick the same report name.
    add_test(NAME ${name}
             COMMAND sh -c "if [ -n \"$HX_GTEST_RESULTS\" ]; then export GTEST_OUTPUT=\"xml:$HX_GTEST_RESULTS/${name}.xml\"; fi; exec \"$0\" \"$@\""
                     $<TARGET_FILE:${program}> ${A_ARGS})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${A_TIMEOUT}
    LABELS "${A_LABELS}"
    SKIP_REGULAR_EXPRESSION "${HX_GTEST_SKIPPED}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HX_SOURCE_DIR=${PROJECT_SOURCE_DIR};HX_BINARY_DIR=${PROJECT_BINARY_DIR};${A_ENV}")
endfunction()

# hx_library_soname(<var> <library file>): the name the loader knows a
# shared library by (its SONAME), for code that loads an outside library on
# its first use (platform::librarySymbol) instead of linking it.
function(hx_library_soname var file)
  get_filename_component(_real "${file}" REALPATH)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${_real}" OUTPUT_VARIABLE _out RESULT_VARIABLE _rc ERROR_QUIET)
  string(REGEX MATCH "SONAME[ \t]+([^ \t\r\n]+)" _m "${_out}")
  if(NOT _rc EQUAL 0 OR NOT _m)
    message(FATAL_ERROR "no SONAME found in ${file}")
  endif()
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
