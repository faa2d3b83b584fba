# Test servers that suites ask for with qor_test_suite(... FIXTURES <name>). Each fixture is a
# start test and a stop test around the suites that need it; QOR_FIXTURE_ENV_<name> is the
# environment through which those suites find the server.
#
#   mariadb      MariaDB on a Unix socket only
#   mariadb_tcp  MariaDB on a Unix socket and a free port of 127.0.0.1
#   ftps         vsftpd on two free ports of 127.0.0.1, one requiring TLS and one without it
#   xvfb         a virtual X server for screenshots
find_program(QOR_MARIADBD mariadbd PATHS /usr/sbin /usr/libexec)
if(QOR_MARIADBD)
    foreach(fixture mariadb mariadb_tcp)
        set(state ${CMAKE_BINARY_DIR}/servers/${fixture})
        set(mode "")
        if(fixture STREQUAL "mariadb_tcp")
            set(mode --tcp)
        endif()
        add_test(NAME ${fixture}_start
            COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/mariadb-test-start ${state} ${mode})
        set_tests_properties(${fixture}_start PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 300)
        add_test(NAME ${fixture}_stop COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/mariadb-test-stop ${state})
        set_tests_properties(${fixture}_stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 60)
    endforeach()
    set(QOR_FIXTURE_ENV_mariadb "QOR_MARIADB_DIR=${CMAKE_BINARY_DIR}/servers/mariadb")
    set(QOR_FIXTURE_ENV_mariadb_tcp "QOR_MARIADB_TCP_DIR=${CMAKE_BINARY_DIR}/servers/mariadb_tcp")
endif()

find_program(QOR_VSFTPD vsftpd PATHS /usr/sbin)
if(QOR_VSFTPD)
    set(state ${CMAKE_BINARY_DIR}/servers/ftps)
    add_test(NAME ftps_start COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/vsftpd-test-start ${state})
    set_tests_properties(ftps_start PROPERTIES FIXTURES_SETUP ftps TIMEOUT 300)
    add_test(NAME ftps_stop COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/vsftpd-test-stop ${state})
    set_tests_properties(ftps_stop PROPERTIES FIXTURES_CLEANUP ftps TIMEOUT 60)
    set(QOR_FIXTURE_ENV_ftps "QOR_FTPS_DIR=${state}")
endif()

# xvfb: a virtual X server for the screenshot tests; such a suite runs with QT_QPA_PLATFORM=xcb
# and finds its display through testXvfbDisplay().
set(state ${CMAKE_BINARY_DIR}/servers/xvfb)
add_test(NAME xvfb_start COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/xvfb-test-start ${state})
set_tests_properties(xvfb_start PROPERTIES FIXTURES_SETUP xvfb TIMEOUT 60)
add_test(NAME xvfb_stop COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/xvfb-test-stop ${state})
set_tests_properties(xvfb_stop PROPERTIES FIXTURES_CLEANUP xvfb TIMEOUT 60)
set(QOR_FIXTURE_ENV_xvfb "QOR_XVFB_DIR=${state}" "QOR_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
