# tollmere_suite_tests(TARGET [ENVIRONMENT "A=1;B=2"]): registers each GoogleTest
# suite of TARGET as one ctest entry that runs the whole suite in one process
# (--gtest_filter=Suite.*), for programs whose suites share a live service
# started once per suite. The output still shows each case's result.
set(TOLLMERE_SUITE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/list_suites.cmake)

function(tollmere_suite_tests target)
    cmake_parse_arguments(S "" "" "ENVIRONMENT" ${ARGN})
    set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D "EXE=$<TARGET_FILE:${target}>" -D "OUT=${listed}"
                -D "ENVIRONMENT=${S_ENVIRONMENT}" -P ${TOLLMERE_SUITE_SCRIPT}
        BYPRODUCTS ${listed}
        VERBATIM)
    file(WRITE ${include_file}
        "if(EXISTS \"${listed}\")\n"
        "    include(\"${listed}\")\n"
        "else()\n"
        "    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
