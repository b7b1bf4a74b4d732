# qv_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest binary, its cases registered with CTest one by one and
# labelled with the binary's name, so that a build of some binaries only
# runs theirs (ctest -L).
function(qv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_environment.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${name})
endfunction()

# qv_add_fuzz_target(<name> <source> LIBS <targets...> [MEMCHECK])
# With QV_FUZZ a libFuzzer binary; otherwise a test that replays the seed
# corpus in fuzz/corpus/<name>/ through the same entry point. MEMCHECK adds,
# in the build without sanitizers (valgrind cannot run theirs), the replay
# under valgrind's memcheck: a decoder that hands on bytes it never wrote
# fails it.
function(qv_add_fuzz_target name source)
  cmake_parse_arguments(F "MEMCHECK" "" "LIBS" ${ARGN})
  if(QV_FUZZ)
    add_executable(fuzz_${name} ${source})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(fuzz_${name} ${source} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    add_test(NAME fuzz_replay.${name}
             COMMAND fuzz_${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    if(F_MEMCHECK AND NOT QV_SANITIZED)
      add_test(NAME memcheck.${name}
               COMMAND valgrind --error-exitcode=1 --quiet --leak-check=no --track-origins=yes
                       $<TARGET_FILE:fuzz_${name}> ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    endif()
  endif()
endfunction()
