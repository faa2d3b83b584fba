/*
 * Checks how resource and logo files are found, what the PDF viewer's policy file holds and how
 * debug log lines are laid out. The fixture gives each test its own temporary folder and puts the
 * working directory and the shared g_session back afterwards. The tests set g_session's fields
 * before the calls, since these take their settings from it.
 */
#include "pdfviewerpolicy.h"
#include "resourcefile.h"
#include "sessionenvironment.h"
#include "systemlog.h"

#include "tempfolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class InFolder : public ::testing::Test {
protected:
    void SetUp() override { old = fs::current_path(); }
    // Runs before tmp is destroyed, so the process has already left the temporary folder by then.
    void TearDown() override {
        fs::current_path(old);
        g_session = SessionEnvironment{};
    }
    fs::path old;
    TempFolder tmp;
};

} // namespace

TEST_F(InFolder, ResourcesBesideThenTwoFoldersUp) {
    fs::create_directories(tmp.path() / "work/run/resource");
    tmp.write("work/run/resource/task.ico", "");
    fs::current_path(tmp.path() / "work/run");
    EXPECT_EQ(res_findFile("task.ico"), "resource/task.ico");
    EXPECT_EQ(res_findFile("help.ico"), "../../resource/help.ico") << "missing beside: two folders up";
}

// Files are added from weakest to strongest and stay in place, so each new one must win over those
// before it.
TEST_F(InFolder, LogoLookupOrder) {
    fs::create_directories(tmp.path() / "base");
    fs::create_directories(tmp.path() / "resource");
    fs::current_path(tmp.path());
    g_session.winBasePath = tmp.file("base");
    g_session.invClient = "03";
    EXPECT_EQ(res_logoFile(), "");
    const std::string files[] = {"resource/qorlogo.bmp", "resource/logo.bmp", "base/logo.bmp",
                                 "base/logo.bmp.03"};
    const std::string found[] = {"resource/qorlogo.bmp", "resource/logo.bmp", tmp.file("base") + "/logo.bmp",
                                 tmp.file("base") + "/logo.bmp.03"};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        tmp.write(files[i], "");
        EXPECT_EQ(res_logoFile(), found[i]) << "after adding " << files[i];
    }
}

TEST_F(InFolder, ViewerPolicyFile) {
    fs::current_path(tmp.path());
    g_session.sessionState = 0x2;
    ASSERT_TRUE(pdfviewer_writePolicyFile());
    EXPECT_EQ(tmp.read("pdf/sumatrapdfrestrict.ini"), "[Policies]\nInternetAccess=0\nSavePreferences=0\n"
                                                      "RegistryAccess=0\nCopySelection=1\nDiskAccess=0\n"
                                                      "PrinterAccess=0\n");
    EXPECT_NE(pdfviewer_policyText(0).find("DiskAccess=1\nPrinterAccess=1\n"), std::string::npos);
}

TEST_F(InFolder, SystemLogLines) {
    g_session.winBasePath = tmp.path().string();
    g_session.invClient = "01";
    g_session.user = "maria";
    debuglog_writeLine(4, "Timeout %d", 30);
    debuglog_writeLine(4, "Again");
    std::string log = tmp.read("qordebug.log.01");
    // The first line takes 6 + 29 = 35 bytes and the second 6 + 24 = 30. The time differs from run
    // to run, so only its bracket and colon are compared.
    ASSERT_EQ(log.size(), 65u) << log;
    EXPECT_EQ(log[0], '[');
    EXPECT_EQ(log[3], ':');
    EXPECT_EQ(log.substr(6, 29), "] U:maria Sys:4 - Timeout 30\n");
    EXPECT_EQ(log.substr(41), "] U:maria Sys:4 - Again\n");
    // The folder does not exist, and the call must simply return.
    g_session.winBasePath = tmp.file("no/such/folder");
    debuglog_writeLine(1, "lost"); // nothing happens
}
