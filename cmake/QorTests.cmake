# qor_test_suite(<name> SOURCES ... LIBS ... [FIXTURES fixture...] [ENV VAR=value...])
# One GoogleTest executable per folder; each test case becomes a CTest test so that
# ctest -j spreads them over the cores.
function(qor_test_suite name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FIXTURES;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} qortestsupport GTest::gtest GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # Every test runs under "cmake -E env" with the suite's variables: a list-valued ENVIRONMENT
    # property does not survive test discovery whole.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
        "${CMAKE_COMMAND};-E;env;QOR_SOURCE_DIR=${CMAKE_SOURCE_DIR};QOR_PROGRAM_DIR=${QOR_PROGRAM_DIR};QT_QPA_PLATFORM=offscreen;${ARG_ENV}")
    set(props "")
    if(ARG_FIXTURES)
        list(APPEND props FIXTURES_REQUIRED "${ARG_FIXTURES}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES ${props} TIMEOUT 300)
endfunction()
