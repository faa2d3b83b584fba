// The pay run inside the suite: the setup file's options, the destination combo from the
// printer control file, delivery through the application server to a raw queue of our own
// CUPS scheduler, and the PCL option forced for the PDF destination.

#include "appserverfixture.h"
#include "calculatedlg.h"
#include "chequeprint.h"
#include "gllive.h"
#include "isam.h"
#include "payrollfixture.h"
#include "printercombo.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "testcups.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

namespace {

// Gives the login name of the effective user, or an empty string when the system has no entry for
// it. The server's account line and QORUSER both take it from here, so the two agree.
std::string loginName() {
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

// The record images of a kit data file.
std::vector<std::string> kitRecords(const std::string& path) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    // Both pointers start as null, and SQLite accepts null in finalize and close, so the clean-up
    // below is the same whether opening, preparing or nothing failed. A failure gives an empty
    // list.
    sqlite3_stmt* s = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT img FROM rec", -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW)
            out.emplace_back(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                             static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

std::string bytesOf(const std::string& path) {
    // Binary mode keeps each byte as it is. A file that cannot be opened gives an empty string,
    // which the caller has to check for.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class WagerunSuiteMode : public AppServerTest {
protected:
    void SetUp() override {
        // The base class sets up first and tears down last, so its server fixture surrounds
        // everything done here.
        AppServerTest::SetUp();
        old = fs::current_path();
        fs::current_path(folder.path());
        fs::create_directories(folder.path() / "resource");
        fs::create_directories(folder.path() / "win");
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        for (const char* name : {"resource/find.bmp", "resource/calendar.bmp"})
            picture.save(QString::fromStdString(folder.file(name)), "BMP");
        PayrollFixtureOptions o;
        o.pendingPayments = 2;
        payrollFixture_createClient(pay, "01", o);
        // Two copies for client 01, PCL style off; one printer in slot 1.
        folder.write("pay/pysetup.inf", "CHQ_2COPIES 01\nCHQ_PCLSTYLE 00\n");
        // The queue name and the name shown to the clerk are separate lines: the tests expect slot
        // 1 to show "Cheque Laser" and to select "laser".
        folder.write("pay/qorctl.01", "v1\nlaser\n\n\n\n\n\n\n\n\nCheque Laser\n");
    }
    void TearDown() override {
        // The dialog goes first, while its environment, session and folder are still in place.
        dialog.reset();
        for (const char* name :
             {"QORUSER", "QORPASS", "QORCTLFILE", "QORPAYCL", "QORGLCL", "QORFOCUSMENU", "QORUNIXPATH"})
            unsetenv(name);
        CLISAM();
        g_session = SessionEnvironment{};
        fs::current_path(old);
        AppServerTest::TearDown();
    }
    // The program's environment as the menu gives it in the suite, the server on its port.
    void suite(const std::string& more = "") {
        // Call it after start(), as the tests do, because the server's port is written into the
        // file. The text in more is followed directly by the server line, so it must end with a
        // line break.
        folder.write("qor.ctl", "winbasepath=" + folder.file("win") + "\npay=" + pay.string() + "\n" + more +
                                    "server=127.0.0.1\nserverport=" + std::to_string(port) + "\n");
        setenv("QORUSER", loginName().c_str(), 1);
        setenv("QORPASS", "clerk-pass", 1);
        setenv("QORCTLFILE", folder.file("qor.ctl").c_str(), 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORFOCUSMENU", "NO", 1);
        setenv("QORUNIXPATH", "/usr/data", 1);
        // Constructed only now, when the control file and the variables are complete. QORPAYALONE
        // is not set here, unlike in a payroll-alone start.
        dialog = std::make_unique<CCalculateDlg>();
        dialog->SetPeriodConfirmer([] { return true; });
    }
    std::vector<int> paymentRows() {
        std::vector<int> rows;
        for (int r = 0; r < dialog->list()->GetRowCount(); ++r)
            if (dialog->list()->GetRowKey(r) >= 0)
                rows.push_back(r);
        return rows;
    }
    std::string accountLine() const {
        // The password hashed here must be the one that suite() puts into QORPASS.
        return "account." + loginName() + "=" + appserver_hashPassword("clerk-pass", iterations) + "\n";
    }

    fs::path pay = folder.path() / "pay";
    fs::path old;
    ScriptedMessages messages;
    std::unique_ptr<CCalculateDlg> dialog;
};

TEST_F(WagerunSuiteMode, ATestRunReachesTheRawQueue) {
    TestCups cups({"laser"});
    if (!cups.running())
        GTEST_SKIP() << "no CUPS scheduler of our own: " << cups.reason();
    // The server prints the files of the data folder.
    ASSERT_TRUE(start("printfolder=" + pay.string() + "\n" + accountLine(), {"CUPS_SERVER=" + cups.socket()}))
        << log();
    suite();
    ASSERT_TRUE(dialog->Start());
    EXPECT_EQ(g_session.payAlone, 0);
    const std::string settings = dialog->settingsText()->text().toStdString();
    EXPECT_NE(settings.find("Copies      : 2\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("PCL         : Off\n"), std::string::npos) << settings;
    CPrinterCombo* combo = dialog->destination();
    EXPECT_FALSE(combo->isHidden());
    ASSERT_GE(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0).toStdString(), "Cheque Laser");
    // Slots count from 1 but combo items from 0, so slot 1 is the item read above at index 0.
    combo->SelectSlot(1);
    EXPECT_EQ(combo->selectedDestination(), "laser");

    dialog->SetModeChooser([](int) { return ProcessTestRun; });
    dialog->SelectRows(paymentRows());
    dialog->OnProcessSelected();
    // The streamed text is evaluated only when the check fails, so index 0 is read only if there
    // is a message.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
    const std::string file = dialog->LastPrintFile();
    const std::string bytes = bytesOf(file);
    ASSERT_FALSE(bytes.empty());
    // Waits for as many bytes as the print file has and then compares them all: a raw queue must
    // pass the data on unchanged.
    EXPECT_EQ(cups.waitForOutput("laser", bytes.size()), bytes);
    EXPECT_NE(log().find("on laser"), std::string::npos) << log();
}

TEST_F(WagerunSuiteMode, ThePdfDestinationPrintsWithPcl) {
    ASSERT_TRUE(start(accountLine())) << log();
    suite();
    ASSERT_TRUE(dialog->Start());
    ASSERT_EQ(g_chequePrintSettings.pclStyle, 0);
    std::vector<int> pclWhileDelivered;
    // The style is noted at the moment of delivery, because after the run it is back at 0 and
    // would show nothing.
    dialog->SetDelivery([&](const std::string&) {
        pclWhileDelivered.push_back(g_chequePrintSettings.pclStyle);
        return 1;
    });
    dialog->SetModeChooser([](int) { return ProcessTestRun; });
    // Slot -1 stands for the PDF destination.
    dialog->destination()->SelectSlot(-1);
    ASSERT_EQ(dialog->destination()->selectedDestination(), "<PDF>");
    EXPECT_NE(dialog->settingsText()->text().toStdString().find("MICR        : Off"), std::string::npos);
    dialog->SelectRows(paymentRows());
    dialog->OnProcessSelected();
    // The second run goes to the printer in slot 1. The first delivery should have seen PCL style
    // 1 and this one 0, which gives {1, 0}.
    dialog->destination()->SelectSlot(1);
    dialog->SelectRows(paymentRows());
    dialog->OnProcessSelected();
    EXPECT_EQ(pclWhileDelivered, (std::vector<int>{1, 0})) << "<PDF> prints with PCL, the printer as set up";
    EXPECT_EQ(g_chequePrintSettings.pclStyle, 0) << "restored";
}

// In the suite with a live general ledger the pay run opens its live and reconciliation files:
// each GL line of a payment reaches the GL live file as a debit and a credit, each cheque the
// bank reconciliation.
TEST_F(WagerunSuiteMode, ThePaymentsReachTheLiveGeneralLedger) {
    ASSERT_TRUE(start(accountLine())) << log();
    const fs::path gl = folder.path() / "gl";
    fs::create_directories(gl);
    // The kit is opened just long enough to create the GL live files and is closed again before
    // the dialog opens them for itself.
    INTISAM(20, 30, 4);
    gllive_open(gl.c_str(), "01");
    gllive_close();
    CLISAM();
    folder.write("gl/glsetup.inf", "GLRECONCILE 01\n");
    setenv("QORGLCL", "01", 1);
    // The gl line reaches the control file through the extra text; together with QORGLCL and the
    // setup file it must be there before Start.
    suite("gl=" + gl.string() + "\n");
    ASSERT_TRUE(dialog->Start());
    dialog->SetModeChooser([](int) { return ProcessUpdateOnly; });
    dialog->SelectRows(paymentRows());
    dialog->OnProcessSelected();
    // Only the update's own word that the payments were posted without printing.
    ASSERT_EQ(messages.texts().size(), 1u) << messages.texts()[0];
    EXPECT_EQ(messages.texts()[0].rfind("2 payments were posted without printing", 0), 0u) << messages.texts()[0];
    dialog->reject();
    const std::vector<std::string> live = kitRecords((gl / "gllive.01").string());
    ASSERT_FALSE(live.empty()) << "GL live pairs";
    // Each GL line is written as a debit and a credit, so an odd number would mean a half-written
    // pair.
    EXPECT_EQ(live.size() % 2, 0u);
    for (const std::string& r : live)
        EXPECT_NE(r.find("Cheque"), std::string::npos) << "a payroll cheque's line";
    const std::vector<std::string> reconcile = kitRecords((gl / "glreconcile.01").string());
    // Two payments by cheque give two reconciliation records, holding the first two cheque
    // numbers, 1000 and 1001, in that order.
    ASSERT_EQ(reconcile.size(), 2u) << "both payments by cheque";
    EXPECT_NE(reconcile[0].find("1000"), std::string::npos);
    EXPECT_NE(reconcile[1].find("1001"), std::string::npos);
}

} // namespace
