# Shared helpers for every CMakeLists of the project.

# Fuzz builds instrument all our code for coverage, not just the fuzzer's own
# file, so the fuzzers can see into the libraries they drive.
if(VIDUV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(VIDUV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Installed programs carry no path of the build machine: sources and the
# build tree are named relative to themselves in __FILE__ and debug info.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

# Warnings for our own targets (never for third-party code).
function(viduv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VIDUV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Our include roots: "engine/..." from the project root, "midi/..." etc. from src/.
function(viduv_includes target)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
endfunction()

# Adds every direct subdirectory of DIR that holds a CMakeLists.txt, in name
# order, so a new area needs no edit of a shared file.
function(viduv_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# viduv_add_test(NAME name SOURCES ... LIBS ...)
# One GoogleTest executable, registered with ctest as one test. Each test gets
# its own writable directory and knows where the application package is.
function(viduv_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  viduv_warnings(${T_NAME})
  viduv_includes(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(writable ${CMAKE_BINARY_DIR}/test-writable/${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "VIDUV_WRITABLE_DIR=${writable};VIDUV_ASSETS=${PROJECT_SOURCE_DIR}/assets;VIDUV_BIN=${CMAKE_BINARY_DIR}/bin"
    LABELS "${T_LABELS}")
endfunction()

# viduv_add_fuzzer(NAME name SOURCES ... LIBS ...)
# A libFuzzer target, built only with VIDUV_FUZZ (the "fuzz" preset) into
# build-fuzz/fuzz/, and part of the fuzz_targets target. scripts/run-fuzzers.sh
# runs each with tests/fuzz/corpus/<name>/ as its seed corpus when that exists.
function(viduv_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT VIDUV_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  viduv_warnings(${F_NAME})
  viduv_includes(${F_NAME})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzz_targets ${F_NAME})
endfunction()

# viduv_add_benchmark(NAME name SOURCES ... LIBS ...)
# A Google Benchmark (or plain) program built into build/bench/; `make bench`
# runs them all. Never registered with ctest: speed is measured, not tested.
function(viduv_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  viduv_warnings(${B_NAME})
  viduv_includes(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
