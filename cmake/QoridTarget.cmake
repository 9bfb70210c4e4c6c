# Common compile settings for every target of ours: warnings on (errors with
# QORID_WERROR), no Qt foreach, and the sanitizers when QORID_SANITIZE is set.
# The program's own code also gets no implicit const char* to QString
# conversion, so that every text says how it is encoded; test programs
# (TEST_CODE), whose literals are test data, keep the implicit conversion.
function(qorid_target_defaults target)
  cmake_parse_arguments(ARG "TEST_CODE" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(QORID_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_FOREACH)
  if(NOT ARG_TEST_CODE)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII)
  endif()
  if(QORID_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A subsystem library built from every source file of its folder, so that
# adding a file needs no edit here. The windows of a subsystem live in its
# ui/ folder and form a second library, <target>_ui, so that the logic links
# without Qt Widgets (qoridctl, tests).
function(qorid_subsystem_library target)
  cmake_parse_arguments(ARG "" "" "DEPENDS;UI_DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/ui/")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    qorid_target_defaults(${target})
  else()
    # A subsystem whose windows come before its own logic.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
  endif()

  file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
  if(ui_sources)
    add_library(${target}_ui STATIC ${ui_sources})
    target_link_libraries(${target}_ui PUBLIC ${target} Qt6::Widgets ${ARG_UI_DEPENDS})
    qorid_target_defaults(${target}_ui)
  endif()
endfunction()

# One test program per folder of tests/, run by CTest.
function(qorid_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} qorid_testsupport GTest::gtest GTest::gmock)
  qorid_target_defaults(${name} TEST_CODE)
  # The tests find the build's programs and the fixtures through paths the
  # test support library was compiled with (see tests/support/testmain.cpp).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
