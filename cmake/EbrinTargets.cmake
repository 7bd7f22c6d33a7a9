# Our own targets: warnings are errors in our code, sources are picked up by
# folder so adding a file needs no edit here.

function(ebrin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(EBRIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# ebrin_library(NAME DIRS dir... [FILES file...] [DEPS target...] [DEFINES def...] [EXCLUDE regex] [INCLUDE_ROOT dir])
# A static library from every .cpp under the given folders, and the given
# files (both relative to the current source folder). The current source folder's parent is the include
# root, so headers are included as "engine/core/Node.h", "common/Exception.h".
function(ebrin_library name)
  cmake_parse_arguments(arg "" "EXCLUDE;INCLUDE_ROOT" "DIRS;FILES;DEPS;DEFINES" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS arg_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
  endif()
  foreach(file IN LISTS arg_FILES)
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  if(NOT arg_INCLUDE_ROOT)
    set(arg_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${arg_INCLUDE_ROOT})
    target_link_libraries(${name} PUBLIC ${arg_DEPS})
    target_compile_definitions(${name} PUBLIC ${arg_DEFINES})
    ebrin_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${arg_INCLUDE_ROOT})
    target_link_libraries(${name} INTERFACE ${arg_DEPS})
    target_compile_definitions(${name} INTERFACE ${arg_DEFINES})
  endif()
endfunction()

# ebrin_test(NAME DIRS dir... DEPS target... [EXCLUDE regex] [ENV VAR=value...] [LABEL label]
#            [PROPERTIES name value...])
# One GoogleTest binary from every .cpp under the given folders of tests/;
# each test case is registered with CTest (with the label, when given, so
# that `ctest -L label` runs them alone and `ctest -LE label` leaves them out),
# and with the given test properties (FIXTURES_REQUIRED for a service they need).
function(ebrin_test name)
  cmake_parse_arguments(arg "" "LABEL;EXCLUDE" "DIRS;DEPS;ENV;PROPERTIES" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS arg_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${arg_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    EBRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    EBRIN_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    EBRIN_PACKAGE_DIR="${CMAKE_SOURCE_DIR}/package")
  ebrin_warnings(${name})
  include(GoogleTest)
  # The environment reaches each test (and the discovery run) through `env`
  # as the test's launcher: gtest_discover_tests passes PROPERTIES through a
  # command line that keeps only the first item of an ENVIRONMENT list.
  set(launcher /usr/bin/env ${EBRIN_TEST_ENV} ${arg_ENV})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  set(properties ${arg_PROPERTIES})
  if(arg_LABEL)
    list(APPEND properties LABELS ${arg_LABEL})
  endif()
  if(properties)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
