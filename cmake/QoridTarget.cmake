# Common compile settings for every target of ours: warnings on, and the
# sanitizers when QORID_SANITIZE is set.
function(qorid_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(QORID_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A subsystem library built from every source file of its folder, so that
# adding a file needs no edit here.
function(qorid_subsystem_library target)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  qorid_target_defaults(${target})
endfunction()

# One test program per folder of tests/, run by CTest.
function(qorid_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} qorid_testsupport GTest::gtest GTest::gmock)
  qorid_target_defaults(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QORID_TOOLS_DIR=${PROJECT_BINARY_DIR}/tools;QORID_FIXTURES_DIR=${PROJECT_SOURCE_DIR}/../shared/fixtures;QORID_BIN_DIR=${PROJECT_BINARY_DIR}/src")
endfunction()
