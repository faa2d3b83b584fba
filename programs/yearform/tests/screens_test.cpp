/*
 * Opens the real T4 dialogs on an X display and saves a screenshot of each, checking only that a
 * picture was made. Both tests build a sample client in a temporary folder, point the environment
 * at it, wait for the dialog's first tick and then bring it into the state to be pictured. The
 * environment, working folder, ISAM files and session are shared by the whole process, so each
 * test puts them back at its end.
 */
#include "exportsummarydlg.h"
#include "isam.h"
#include "datapath.h"
#include "screenshot.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "t4efile.h"
#include "t4fixture.h"
#include "t4settings.h"
#include "reportctrl.h"
#include "t4slipsdlg.h"
#include "tempfolder.h"

#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

TEST(YearformScreens, T4SlipsDialog) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    fs::current_path(tmp.path());
    fs::create_directories(tmp.path() / "pay");
    t4Fixture_createClient(tmp.path() / "pay", "01", 5, t4Fixture_sampleEmployees());
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    // The payroll path is given with its closing slash, as in the other tests that set it.
    setenv("QORPAYPATH", (tmp.path() / "pay").string().append("/").c_str(), 1);
    {
        CT4SlipsDlg dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The year data is chosen on the dialog's first timer tick, so the list is not ready right
        // after show; this waits up to 500 times 10 ms, about 5 seconds.
        for (int i = 0; i < 500 && !dialog.started(); ++i)
            QTest::qWait(10);
        dialog.list()->QTableView::selectRow(0);
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&dialog, "yearform-t4-slips").empty());
    }
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
    // The dialog's block has ended by now, so the files are closed only after the dialog that used
    // them is gone.
    CLISAM();
    db_forgetSetUp();
    g_session = SessionEnvironment{};
    fs::current_path(old);
}

TEST(YearformScreens, ElectronicFilingBatchAndExportSummary) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    fs::current_path(tmp.path());
    const fs::path pay = tmp.path() / "pay";
    fs::create_directories(pay);
    t4Fixture_createClient(pay, "01", 5, t4Fixture_sampleEmployees());
    std::vector<T4SettingsField> transmitter = t4xml_defineSettingsFields(T4FormTransmitter);
    std::vector<T4SettingsField> employer = t4xml_defineSettingsFields(T4FormEmployer);
    // Sets every field carrying the tag; a tag the form does not have changes nothing and raises
    // no error.
    auto set = [](std::vector<T4SettingsField>& form, const char* tag, const char* value) {
        for (T4SettingsField& f : form)
            if (f.tag == tag)
                f.value = value;
    };
    for (auto [tag, value] : {std::pair{"rpt_tcd", "O"}, {"l1_nm", "Sample Payroll Co."},
                              {"TransmitterCountryCode", "CAN"}, {"cntc_nm", "Pat Payroll"}, {"cntc_area_cd", "613"},
                              {"cntc_phn_nbr", "555-0199"}, {"cntc_email_area", "pat@example.com"}})
        set(transmitter, tag, value);
    for (auto [tag, value] : {std::pair{"bn", "123456789RP0001"}, {"l1_nm", "Sample Payroll Co."},
                              {"addr_l1_txt", "1 Main Street"}, {"cty_nm", "Ottawa"}, {"prov_cd", "ON"},
                              {"cntry_cd", "CAN"}, {"pstl_cd", "K1A0A1"}, {"cntc_nm", "Pat Payroll"},
                              {"cntc_area_cd", "613"}, {"cntc_phn_nbr", "555-0199"}})
        set(employer, tag, value);
    // The settings must be on disk before the dialog starts, because its first tick checks them
    // and enables Electronic Filing only when they are complete.
    ASSERT_TRUE(t4xml_writeSettings((pay / "pyt619.01").c_str(), transmitter, nullptr));
    ASSERT_TRUE(t4xml_writeSettings((pay / "pyt4sum.01").c_str(), employer, nullptr));
    fs::create_directories("resource");
    // The variable must be set for the test run, as a path cannot be built from a null pointer.
    const fs::path programs = std::getenv("QOR_PROGRAM_DIR");
    for (const char* image : {"T4.2025.P1.jpg", "T4.2026.P1.jpg", "T4Form.P2.jpg"})
        fs::copy_file(programs / "resource" / image, fs::path("resource") / image);
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", pay.string().append("/").c_str(), 1);
    {
        CT4SlipsDlg dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (int i = 0; i < 500 && !dialog.started(); ++i)
            QTest::qWait(10);
        dialog.efileRadio()->click();
        dialog.list()->selectAll();
        dialog.OnAddEmployees();
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&dialog, "yearform-t4-efile").empty());
        // The summary is built straight from the batch instead of through OnExport, so it can be
        // shown without a modal loop and no return is written.
        CExportSummaryDlg summary(t4efile_summaryRows(dialog.batch(), dialog.eiFactor()), &dialog);
        summary.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&summary));
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&summary, "yearform-export-summary").empty());
    }
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
    CLISAM();
    db_forgetSetUp();
    g_session = SessionEnvironment{};
    fs::current_path(old);
}
