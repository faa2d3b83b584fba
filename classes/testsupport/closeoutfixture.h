#pragma once
// A suite installation for the close-out tests: a Windows base path with its "qorClose" folder
// and the sign-on's log-in file, and one data folder per module (gl, ar, ap, inv, pay), each
// with its company file and close configuration; the GL folder with gldate, a small chart and
// the close-out log. Made by code, in the folder given.

#include "glcloselog.h"

#include <filesystem>
#include <string>
#include <vector>

struct SessionEnvironment;

struct CloseoutFixtureLogin {
    std::string user;
    std::string client; // three characters as the sign-on writes them ("001")
    std::string computer = "DESK1";
};

struct CloseoutFixtureOptions {
    std::string client = "01";
    int firstMonth = 4; // gldate
    int period = 5;
    int fiscalYear = 25;
    bool payrollClient = true; // the payroll folder made by payrollFixture_createClient
    std::vector<GlCloseLogEntry> log;
    std::vector<CloseoutFixtureLogin> logins;
    // The configurations' text per module 1..5 (index 0 unused); empty entries get a default
    // month-end and year-end style B to the client itself.
    std::vector<std::string> configurations;
};

struct CloseoutInstallation {
    std::filesystem::path base;   // the Windows base path
    std::filesystem::path folder[6]; // 1 gl ... 5 pay
    std::string client;
};

// Makes the installation under root (which must exist). Leaves no kit file open.
CloseoutInstallation closeoutFixture_createInstallation(const std::filesystem::path& root,
                                                        const CloseoutFixtureOptions& options = {});
// Points the session's folders, clients and base path at the installation.
void closeoutFixture_applyToSession(const CloseoutInstallation& installation, SessionEnvironment& session);
// The default configuration text of the fixture.
std::string closeoutFixture_defaultConfiguration(const std::string& client);
