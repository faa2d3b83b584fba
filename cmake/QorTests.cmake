# qor_test_suite(<name> SOURCES ... LIBS ... [FIXTURES fixture...] [ENV VAR=value...])
# One GoogleTest executable per folder; each test case becomes a CTest test so that
# ctest -j spreads them over the cores.
function(qor_test_suite name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FIXTURES;ENV" ${ARGN})
    # Every suite: the user's locale, and each test leaving no kit, session or folder behind.
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/classes/testsupport/userlocale.cpp
        ${PROJECT_SOURCE_DIR}/classes/testsupport/testisolation.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} qortestsupport GTest::gtest GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(env QOR_SOURCE_DIR=${CMAKE_SOURCE_DIR} QOR_PROGRAM_DIR=${QOR_PROGRAM_DIR} QT_QPA_PLATFORM=offscreen
        ${ARG_ENV})
    # A fixture's environment tells the suite where its server is (cmake/QorServers.cmake).
    foreach(fixture ${ARG_FIXTURES})
        if(DEFINED QOR_FIXTURE_ENV_${fixture})
            list(APPEND env ${QOR_FIXTURE_ENV_${fixture}})
        endif()
    endforeach()
    # Every test runs under "cmake -E env" with the suite's variables: a list-valued ENVIRONMENT
    # property does not survive test discovery whole.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${env}")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS
        PROPERTIES TIMEOUT 300)
    # Nor does a list of fixtures: it is set by a file that ctest reads after the discovered tests.
    if(ARG_FIXTURES)
        set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_fixtures.cmake)
        # Suites on the one Xvfb screen take their pictures from it: one at a time, or a picture
        # can hold another suite's window.
        set(lock "")
        if("xvfb" IN_LIST ARG_FIXTURES)
            set(lock " RESOURCE_LOCK xvfb_screen")
        endif()
        file(WRITE ${file} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES FIXTURES_REQUIRED [==[${ARG_FIXTURES}]==]${lock})\nendif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
    endif()
endfunction()
