# Run at build time by tollmere_suite_tests: lists the suites of EXE and writes
# OUT, a ctest file with one entry a suite.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${ENVIRONMENT} ${EXE} --gtest_list_tests
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result
    TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot list the tests of ${EXE}: ${result}\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
    # A suite line starts in the first column: "Name." or "Name.  # TypeParam = ...".
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
        set(suite ${CMAKE_MATCH_1})
        string(APPEND script
            "add_test([=[${suite}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n"
            "set_tests_properties([=[${suite}]=] PROPERTIES TIMEOUT 600 ENVIRONMENT [=[${ENVIRONMENT}]=])\n")
    endif()
endforeach()
file(WRITE ${OUT} "${script}")
