# Build rules shared by every folder of the tree.

# The colour arithmetic is fixed to the operation: no fused multiply-add, no fast-math.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
# A server exports its five entry points and nothing else: GCC's unique-binding symbols (the
# standard library's inline variables and template statics in unoptimised code) would pass any
# version script and tie the library to the process.
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)

if(TW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TW_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# In the libFuzzer build every library is instrumented for coverage, not only the harness, so
# the fuzzer sees the edges of the code it explores.
if(TW_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
if(TW_TESTS)
  find_package(GTest REQUIRED)
endif()

# tw_program: everything the program needs at run time, which ./run.sh builds and installs
# (no tests, no benchmarks). tw_add_to_program(TARGET ...) adds a program, tool or library
# loaded at run time; servers registered with tw_register_server are added by it.
add_custom_target(tw_program)
function(tw_add_to_program)
  add_dependencies(tw_program ${ARGN})
endfunction()

# Adds every direct subfolder of DIR that has a CMakeLists.txt, so a new component needs no
# edit of its parent.
function(tw_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
    add_subdirectory(${dir})
    return()
  endif()
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# tw_add_test(NAME SOURCES a.cpp ... LIBS x y ... [LABELS l ...])
# One GoogleTest executable, run by CTest in a scratch folder of its own.
function(tw_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tw_test_support ${T_LIBS} GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set(labels unit ${T_LABELS})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 300)
endfunction()

# tw_add_fuzz(NAME SOURCE file.cpp LIBS ... CORPUS dir)
# With TW_LIBFUZZER the target is a libFuzzer program; otherwise a replay program that feeds
# every file of the corpus to the target once, registered as a test.
function(tw_add_fuzz name)
  cmake_parse_arguments(F "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  if(TW_LIBFUZZER)
    add_executable(${name} ${F_SOURCE})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
  else()
    add_executable(${name} ${F_SOURCE} ${PROJECT_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    add_test(NAME ${name}_replay COMMAND ${name} ${F_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS "unit;fuzz" TIMEOUT 300)
  endif()
endfunction()

# tw_register_server(TARGET RANK): an in-process server the installer registers, in rank order
# (the graph server first: the others register their filters with its filter mapper).
function(tw_register_server target rank)
  set_property(GLOBAL APPEND PROPERTY TW_SERVERS "${rank}:${target}")
  tw_add_to_program(${target})
endfunction()

# Writes <build>/servers.txt: the servers' library paths in registration order.
function(tw_write_server_list)
  get_property(entries GLOBAL PROPERTY TW_SERVERS)
  list(SORT entries COMPARE NATURAL)
  set(content "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^[0-9]+:" "" target "${entry}")
    string(APPEND content "$<TARGET_FILE:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/servers.txt" CONTENT "${content}")
endfunction()
