/*
 * Starts the manual viewer and the report viewer as real processes, with a test child program in
 * their place that writes the arguments and environment it received to a file. The fixture moves
 * into a temporary folder and tells the child through environment variables what to do and where
 * to record. A test then launches a viewer, waits for the record and compares it. Launches that
 * fail are checked through the message texts collected by ScriptedMessages.
 */
#include "help.h"

#include "childprogram.h"
#include "process.h"
#include "session.h"
#include "sessionenvironment.h"

#include "scriptedmessages.h"
#include "tempfolder.h"

#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class Viewers : public ::testing::Test {
protected:
    void SetUp() override {
        // The manual's path is relative to the current folder, so the tests run inside tmp;
        // TearDown goes back to old before tmp is destroyed.
        old = fs::current_path();
        fs::current_path(tmp.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(tmp.file("settings")));
        setenv("QORTEST_RECORD", tmp.file("record").c_str(), 1);
        setenv("QORTEST_CHILD", "record", 1);
    }
    void TearDown() override {
        fs::current_path(old);
        // Environment variables belong to the whole process and outlive a test, so they are
        // dropped here before the next one starts.
        for (const char* name : {"QORTEST_RECORD", "QORTEST_CHILD", "QORPASS", "QORUSER", "QORCE",
                                 "QORLINENO", "QORFOCUSMENU", "QORDOCKMENUHWND"})
            unsetenv(name);
        proc_setProgramFolder("");
        g_session = SessionEnvironment{};
    }
    // What the started viewer recorded, once it has.
    std::string recorded() { return tmp.readOnceWritten("record", "QORPASS"); }
    fs::path old;
    TempFolder tmp;
    ScriptedMessages messages;
};

} // namespace

TEST_F(Viewers, HelpOpensTheManualAtTheWindowsTopic) {
    QSettings("TessalyData", "Payroll").setValue(kPdfViewerSetting, QOR_TEST_CHILD);
    setenv("QORPASS", "secret", 1);
    g_session.payAlone = 1;
    // The topic comes from this module and title: PAY and Calculate Payroll reach the viewer as
    // PAY_Calculate_Payroll, with the blank turned into an underscore.
    session_windowTitle("PAY", "Calculate Payroll");
    // Without the manual installed Help says where it belongs and starts no viewer.
    help_show();
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{
                  "The manual is not installed on this computer.\n\nIt belongs at " +
                  tmp.file("QORHelp/wagedesk.pdf") +
                  ", beside the programs; copy the product's manual there to open it from Help."});
    EXPECT_FALSE(fs::exists(tmp.file("record")));
    messages.clear();
    fs::create_directories(tmp.file("QORHelp"));
    tmp.write("QORHelp/wagedesk.pdf", "%PDF-1.4\n");
    help_show();
    std::string rec = recorded();
    // The arguments come first in the record, so cutting it at QORPIPENAME leaves just the four
    // arguments, the file last.
    EXPECT_EQ(rec.substr(0, rec.find("QORPIPENAME")),
              "arg:-restrict\narg:-named-dest\narg:PAY_Calculate_Payroll\narg:QORHelp/wagedesk.pdf\n");
    EXPECT_NE(rec.find("QORPASS unset"), std::string::npos) << "the password stays in the suite";
    EXPECT_EQ(tmp.read("pdf/sumatrapdfrestrict.ini").substr(0, 10), "[Policies]");
    EXPECT_TRUE(messages.texts().empty());

    struct Case {
        int payAlone, flooring;
        const char* manual;
    };
    // payAlone decides first: with both fields 1 the manual is wagedesk.pdf, and flooringEdition
    // counts only once payAlone is 0.
    const Case cases[] = {
        {1, 1, "QORHelp/wagedesk.pdf"}, {0, 1, "QORHelp/QORFlooring.pdf"}, {0, 0, "QORHelp/QORStandard.pdf"}};
    for (const auto& c : cases) {
        g_session.payAlone = c.payAlone;
        g_session.flooringEdition = c.flooring;
        EXPECT_EQ(help_manualFile(), c.manual);
    }
    EXPECT_EQ(pdfviewer_arguments("m.pdf", ""),
              (std::vector<std::string>{QOR_TEST_CHILD, "-restrict", "m.pdf"}))
        << "no topic: the first page";
    // With no viewer configured, xdg-open gets the file alone and the topic PAY_X is dropped.
    QSettings("TessalyData", "Payroll").remove(kPdfViewerSetting);
    EXPECT_EQ(pdfviewer_arguments("m.pdf", "PAY_X"), (std::vector<std::string>{"xdg-open", "m.pdf"}));

    QSettings("TessalyData", "Payroll")
        .setValue(kPdfViewerSetting, QString::fromStdString(tmp.file("no-viewer")));
    EXPECT_FALSE(pdfviewer_start("m.pdf", ""));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error :2 trying to load " + tmp.file("no-viewer")});
}

TEST_F(Viewers, ReportViewerGetsTheFileAndModule) {
    // The launcher looks for pagepeek.qor in the program folder, so a link of that name leads it
    // to the recording child.
    fs::create_symlink(QOR_TEST_CHILD, tmp.file("pagepeek.qor"));
    proc_setProgramFolder(tmp.path().string());
    g_session.startFlags = 0x1B;
    setenv("QORUSER", "maria", 1);
    setenv("QORDOCKMENUHWND", "99", 1);
    viewer_launch(5, "/data/printtmp.12");
    std::string rec = recorded();
    // The 5 and the path arrive as QORLINENO and QORCE, while QORUSER and QORDOCKMENUHWND, filled
    // above, arrive blank.
    EXPECT_NE(rec.find("QORFOCUSMENU=NO\nQORCE=/data/printtmp.12\nQORLINENO=5\nQORDOCKMENUHWND=\nQORUSER=\n"),
              std::string::npos)
        << rec;
    // After the launch the variable is blank in the calling process too; it is still set, as
    // getenv gives null for an unset one.
    EXPECT_STREQ(std::getenv("QORLINENO"), "");
    EXPECT_TRUE(messages.texts().empty());

    proc_setProgramFolder(tmp.file("empty"));
    fs::remove(tmp.file("pagepeek.qor"));
    viewer_launch(5, "x");
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Could not start pagepeek.qor (looked for " + tmp.file("empty") +
                                       "/pagepeek.qor): it does not exist"});
}
