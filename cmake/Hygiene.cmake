# Two small interface targets that every module links: one for warnings, one for
# the sanitizer switches of the checked build.
add_library(lorvane_warnings INTERFACE)
target_compile_options(lorvane_warnings INTERFACE -Wall -Wextra -Wshadow)

add_library(lorvane_sanitize INTERFACE)
if(LORVANE_SANITIZE)
  target_compile_options(lorvane_sanitize INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(lorvane_sanitize INTERFACE -fsanitize=address,undefined)
endif()
if(LORVANE_FUZZ)
  # Coverage for libFuzzer in every library a fuzz target links.
  target_compile_options(lorvane_sanitize INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(lorvane_sanitize INTERFACE -fsanitize=address,undefined)
endif()

# lorvane_module(target): the house flags for one of our own targets.
function(lorvane_module target)
  target_link_libraries(${target} PRIVATE lorvane_warnings lorvane_sanitize)
endfunction()

# lorvane_gtest(name [GUI] SOURCES... LIBS ...): one test program, run by CTest. A GUI
# program gets the shared main of tests/support, which makes its one application.
function(lorvane_gtest name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} lorvane_test_support_qt GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  # Header-only helpers of tests/support are reachable from every test program.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  lorvane_module(${name})
  target_compile_definitions(${name} PRIVATE
    LORVANE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    LORVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1"
    TIMEOUT 900)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
