// Update General Ledger and the configuration dialogs of the close-out program on the
// close-out fixture, offscreen: the presets, the date and batch checks, the substitute dialog,
// GL period 13, a run through the worker; the configuration grid, the style changes, the
// client's leading zero and the retained-earnings account; Fix Yearly.

#include "closecnf.h"
#include "closeconfigdlg.h"
#include "closeoutchannel.h"
#include "closeoutfixture.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "hostconnection.h"
#include "closesetup.h"
#include "fixyearly.h"
#include "fixyearlydlg.h"
#include "datetext.h"
#include "flatrecordfile.h"
#include "glcloselog.h"
#include "glengine.h"
#include "glmast.h"
#include "glfixture.h"
#include "gldate.h"
#include "glupdate.h"
#include "input.h"
#include "isam.h"
#include "loginlocks.h"
#include "moduleclosesetupdlg.h"
#include "nonpostableaccountsdlg.h"
#include "payrunfiles.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "taborder.h"
#include "tempfolder.h"
#include "updategeneralledgerdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs an action on a modal dialog that the test opens afterwards. exec() does not return while
// the dialog is up, so this has to be called first; the timer then fires inside the dialog's own
// event loop and looks every 20 ms for an active modal window of type Dialog, passing over other
// windows.
template <typename Dialog>
void whenModal(std::function<void(Dialog*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // Stopped before the action, because the action may run an event loop itself and would
            // otherwise be started again. deleteLater is used since the timer's own slot is still
            // running.
            timer->stop();
            timer->deleteLater();
            action(d);
        }
    });
    timer->start();
}

// The texts shown, less the server's absence and the calendar picture's, which this test
// folder lacks.
std::vector<std::string> ours(const ScriptedMessages& messages) {
    std::vector<std::string> out;
    for (const std::string& t : messages.texts())
        if (t.find("connecting to the server") == std::string::npos && t.find("Calendar bitmap") == std::string::npos)
            out.push_back(t);
    return out;
}

// Polls until done() holds, processing events in between so that what the worker reports can reach
// the dialog. The condition is tried once more after the last wait, so success in the final 20 ms
// still counts.
bool waitFor(const std::function<bool()>& done, int ms = 60000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (done())
            return true;
        QTest::qWait(20);
    }
    return done();
}

// Gives each test a fresh installation with a four-account chart, an empty GL batch and an open
// close log. The global session and close-out state are replaced for the test and put back
// afterwards.
class GlUpdateDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_closeout = CloseoutState{};
        // The close-out's hold times would only slow the tests; TearDown sets them back to 1000
        // ms.
        closeout_setHoldMilliseconds(0);
        HostSettings host;
        host.timeoutSeconds = 2;
        host.infoPassword = "info";
        host_setSettings(host);
        in = closeoutFixture_createInstallation(tmp.path());
        closeoutFixture_applyToSession(in, g_session);
        // The ISAM layer has to be up before the chart and the close log are created, and is shut
        // down after the log is closed.
        INTISAM(60, 120, 4);
        closeout_loadModuleTables();
        gldate_read(g_closeout.folder[MODULE_GL], "01");
        closecnf_readAll(false);
        // The chart is built anew so that the tests know its accounts: three that can be posted to
        // and 6000000, a heading that cannot. The substitute checks depend on that one.
        for (const char* name : {"glmast.01", "glidx.01", "glidxf.01"})
            fs::remove(in.folder[1] / name);
        glFixture_createChart(in.folder[1], "01",
                              {{"1000000", "900", "Bank"}, {"3000000", "900", "Retained"}, {"5000000", "900", "Suspense"},
                               {"6000000", "100", "Heading"}});
        write(in.folder[1] / "gltr.01", "0\n0\n");
        write(in.folder[1] / "glyltx.01", "0\n0\n");
        // Set before the log is opened and restored only after it is closed, so that one pair of
        // numbers serves the log from opening to closing.
        glcloselog_setFileNumbers(70, 71);
        glcloselog_openOrCreate(in.folder[1].c_str(), "01");
    }
    void TearDown() override {
        loginlock_release();
        glcloselog_close();
        glcloselog_setFileNumbers(GLCLOSELOG_FILE, GLCLOSELOG_MOD_DATE_KEY);
        CLISAM();
        closeout_setHoldMilliseconds(1000);
        host_setSettings(HostSettings{});
        g_session = saved;
        g_closeout = CloseoutState{};
    }
    // Reads a whole file byte for byte. A missing file gives an empty string, so a comparison with
    // expected content fails instead of throwing.
    static std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Replaces the whole file; binary mode keeps each line feed a single byte, which the fixed
    // record offsets need.
    static void write(const fs::path& p, const std::string& bytes) {
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f << bytes;
    }
    // Writes the payroll GL lines file: a 44-byte header starting with the record count, then one
    // packed record for each entry. The detail file is reset to a zero count along with it,
    // because the update opens both.
    void lines(const std::vector<std::pair<std::string, double>>& entries) {
        std::string bytes = std::to_string(entries.size()) + "\n0\n";
        bytes.resize(44, '\0');
        for (const auto& [account, cents] : entries) {
            unsigned char image[kGlBatchRecordSize];
            glbatch_pack({account, cents, "0815C5", 2, 1}, image);
            bytes.append(reinterpret_cast<char*>(image), sizeof image);
        }
        write(in.folder[5] / "payglfl.01", bytes);
        write(in.folder[5] / "payglfld.01", "0\n0\n");
    }

    SessionEnvironment saved;
    TempFolder tmp;
    CloseoutInstallation in;
};

// Runs without the fixture: the dialog is only constructed, Init is not called, so no installation
// is needed.
TEST(UpdateGeneralLedgerLayout, ItsOwnIdsOrderAndFont) {
    // The period close program's dialog shows the same fields in another order under other ids;
    // "RUN FIX" stays hidden, out of Tab's way.
    CUpdateGeneralLedgerDlg dialog(true, 0, true);
    EXPECT_EQ(test_tabRows(&dialog), (TabRows{{"module1011", "Module"},
                                              {"audit1001", "Audit Number"},
                                              {"entryDate1005", "GL Entry Date"},
                                              {"description1012", "Description"},
                                              {"from1014", "Transaction Dates"},
                                              {"to1015", "Transaction Dates"},
                                              {"update1010", ""},
                                              {"cancel", ""}}));
    EXPECT_EQ(dialog.runFixButton()->objectName().toStdString(), "runFix1046");
    EXPECT_EQ(dialog.objectName().toStdString(), "updateGeneralLedger129");
    EXPECT_EQ(dialog.font().family().toStdString(), "Tahoma");
    EXPECT_EQ(dialog.font().pointSize(), 10);
    EXPECT_EQ(dialog.updateButton()->text().toStdString(), "Update GL");
}

TEST_F(GlUpdateDialogTest, PresetsAndChecks) {
    // The amounts cancel out, and the second line goes to the heading account 6000000, which is
    // what brings up the substitute dialog later.
    lines({{"1000000", 1000}, {"6000000", -1000}});
    // The refused and cancelled updates below must leave the file equal to this copy.
    const std::string before = read(in.folder[5] / "payglfl.01");
    ScriptedMessages messages;
    CUpdateGeneralLedgerDlg dialog(true, 0, true);
    ASSERT_TRUE(dialog.Init());
    const GlPeriod& p = g_closeout.glPeriod;
    EXPECT_TRUE(dialog.windowTitle().contains("Update General Ledger"));
    EXPECT_EQ(dialog.moduleCombo()->currentText().toStdString(), "Payroll");
    EXPECT_FALSE(dialog.moduleCombo()->isEnabled());
    // Payroll's audit numbers start at 500, so a close for August presets 508.
    EXPECT_EQ(dialog.auditInput()->GetValueStr(), std::to_string(p.calendarMonth + 500));
    EXPECT_EQ(dialog.descriptionInput()->GetValueStr(),
              "PAY ME " + std::string(date_monthName(p.calendarMonth)) + " " + std::to_string(p.calendarYear));
    EXPECT_EQ(dialog.substitute(), "1000000");
    EXPECT_EQ(dialog.countText()->text().toStdString(), "* Number of entries to process : 2 *");
    EXPECT_TRUE(dialog.updateButton()->isEnabled());
    EXPECT_FALSE(dialog.runFixButton()->isVisible());

    // A start date without an end date is refused. It is cleared again below, or this refusal
    // would hide the one for the audit number.
    dialog.fromInput()->SetValue("0801C5");
    dialog.OnUpdateGl();
    EXPECT_EQ(ours(messages), (std::vector<std::string>{"Please enter both Start and End Dates"}));
    
    dialog.fromInput()->SetValue("");
    messages.clear();
    dialog.auditInput()->SetValue("");
    dialog.OnUpdateGl();
    EXPECT_EQ(ours(messages), (std::vector<std::string>{"Please enter an Audit Number"}));
    // A valid number again, so the cases that follow get past the input checks and reach the
    // files.
    dialog.auditInput()->SetValueInt(508);

    // A process holding the lines file or the GL batch; a missing glyltx or detail file.
    struct Case {
        // An empty file name means that nothing is held; the two cases for missing files are
        // recognised by their name in the loop instead.
        const char* name;
        std::string file;
        const char* message;
    } cases[] = {
        {"payglfl held", (in.folder[5] / "payglfl.01").string(), "Another user is processing a Batch, Cannot proceed"},
        {"gltr held", (in.folder[1] / "gltr.01").string(), "Another user is processing a GL Batch, Cannot proceed"},
        {"no glyltx", "", "Could not open glyltx - Contact QOR"},
        {"no detail", "", "Error opening GL detail file"},
    };
    // The order of the cases matters: "no glyltx" removes that file, and "no detail" has to write
    // it back before removing its own, or it would meet the earlier message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // Declared inside the loop so that a hold lasts for one case only.
        CFlatRecordFile holder;
        if (!c.file.empty()) {
            ASSERT_EQ(holder.open(c.file, 44, ""), CFlatRecordFile::Opened);
        }
        if (std::string(c.name) == "no glyltx")
            fs::remove(in.folder[1] / "glyltx.01");
        if (std::string(c.name) == "no detail") {
            write(in.folder[1] / "glyltx.01", "0\n0\n");
            fs::remove(in.folder[5] / "payglfld.01");
        }
        dialog.OnUpdateGl();
        EXPECT_EQ(ours(messages), (std::vector<std::string>{c.message}));
        EXPECT_EQ(read(in.folder[5] / "payglfl.01"), before);
        // The locks taken before the failing step must be given back, or the next attempt would
        // find them held.
        EXPECT_EQ(loginlock_heldCount(), 0);
    }
    // Puts back the file the last case removed, since the runs below need it.
    write(in.folder[5] / "payglfld.01", "0\n0\n");

    // Cancel in the substitute dialog changes nothing.
    messages.clear();
    // Armed before OnUpdateGl, which stays in the substitute dialog until this action rejects it.
    whenModal<CNonPostableAccountsDlg>([](CNonPostableAccountsDlg* d) {
        ASSERT_EQ(d->list()->topLevelItemCount(), 1);
        EXPECT_EQ(d->list()->topLevelItem(0)->text(0).toStdString(), "6000000");
        EXPECT_EQ(d->list()->topLevelItem(0)->text(1).toStdString(), "Not Postable");
        EXPECT_EQ(d->list()->objectName().toStdString(), "list1017");
        for (QLabel* label : d->findChildren<QLabel*>())
            EXPECT_EQ(label->text().toStdString(), "Substitute Account") << "no heading in this program's";
        // The dialog starts from the substitute the update dialog preset, which is itself a
        // postable account.
        EXPECT_EQ(d->substituteInput()->GetValueStr(), "1000000");
        d->reject();
    });
    dialog.OnUpdateGl();
    EXPECT_EQ(read(in.folder[5] / "payglfl.01"), before);
    EXPECT_EQ(read(in.folder[1] / "gltr.01"), "0\n0\n");
    EXPECT_TRUE(ours(messages).empty());

    // Substitute checks, then the run through the worker.
    whenModal<CNonPostableAccountsDlg>([&messages](CNonPostableAccountsDlg* d) {
        // 7777777 is not in the chart and 6000000 is there but is a heading, so both are refused
        // with different messages and the dialog stays open. 5000000 passes and closes it.
        d->substituteInput()->SetValue("7777777");
        d->accept();
        d->substituteInput()->SetValue("6000000");
        d->accept();
        EXPECT_EQ(ours(messages), (std::vector<std::string>{"Account not found", "Account not \"Post-able\""}));
        d->substituteInput()->SetValue("5000000");
        d->accept();
    });
    dialog.OnUpdateGl();
    // The posting runs in the worker after OnUpdateGl has returned; the Cancel button turning into
    // "Close" marks its end.
    ASSERT_TRUE(waitFor([&] { return dialog.cancelButton()->text() == "Close"; }));
    EXPECT_EQ(dialog.updateButton()->text().toStdString(), "Process");
    EXPECT_EQ(dialog.countText()->text().toStdString(), "* Number of entries to process : 0 *");
    EXPECT_FALSE(dialog.updateButton()->isEnabled());
    // The posted lines are gone and the file is back to an empty header, which is also why the
    // count shows 0 and the button is off.
    EXPECT_EQ(read(in.folder[5] / "payglfl.01"), "0\n0\n");
    const std::string gltr = read(in.folder[1] / "gltr.01");
    // GL records are 88 bytes and the header takes the place of one, so two entries give 264
    // bytes: the first at 88, the second at 176.
    ASSERT_EQ(gltr.size(), 3u * 88);
    EXPECT_EQ(std::string(gltr.c_str() + 88 + 55), "PAY 01 Update");
    // The description is at offset 55 of a record. The second line was posted to the substitute
    // 5000000, and its description keeps the account it was meant for.
    EXPECT_EQ(std::string(gltr.c_str() + 176 + 55), "Unpostable 6000000");
    EXPECT_EQ(std::string(gltr.c_str() + 176), "5000000");
    EXPECT_EQ(loginlock_heldCount(), 0);
    dialog.reject();
}

// Two ways in which there is nothing to update: an empty batch still opens the dialog with its
// button off, while GL period 13 makes Init itself refuse.
TEST_F(GlUpdateDialogTest, NoEntriesAndPeriodThirteen) {
    write(in.folder[5] / "payglfl.01", "0\n0\n");
    ScriptedMessages messages;
    {
        CUpdateGeneralLedgerDlg dialog(true, 0, true);
        ASSERT_TRUE(dialog.Init());
        EXPECT_EQ(dialog.countText()->text().toStdString(), "* Number of entries to process : 0 *");
        EXPECT_FALSE(dialog.updateButton()->isEnabled());
    }
    // Changed in the global state after the first dialog is gone, so only the second one sees it.
    g_closeout.glPeriod.period = 13;
    CUpdateGeneralLedgerDlg dialog(true, 0, true);
    EXPECT_FALSE(dialog.Init());
    EXPECT_EQ(ours(messages), (std::vector<std::string>{"A GL Month End was performed in period 12, however GL Year "
                                                          "End not complete.\nA GL Year End is required before "
                                                          "updating to GL"}));
    
}

TEST_F(GlUpdateDialogTest, ConfigurationGridAndModuleSetup) {
    write(in.folder[2] / "arclose.cnf.01", "MESTYLE=C\nMECLIENT=05\nMEPATH=/backups/ar\nYESTYLE=L\nYECLIENT=06\nYEINCREMENT=1\n");
    // SetUp has already read the configurations, so the file written above counts only after
    // another read.
    closecnf_readAll(false);
    ASSERT_EQ(closesetup_rowTitles().size(), 12u);
    EXPECT_EQ(closesetup_rowTitles()[0], "Month End");
    EXPECT_EQ(closesetup_rowTitles()[8], " Client");
    EXPECT_EQ(closesetup_columnTitles()[5], "Payroll");
    const std::vector<std::string> ar = closesetup_column(g_closeout.config[MODULE_AR]);
    // Rows 1 to 3 hold the month's style, client and path, and rows 7 and 8 the year's style and
    // client. The style letters C and L appear as words, and YEINCREMENT=1 adds "<Auto>" to client
    // 06.
    EXPECT_EQ(ar[1], "Custom");
    EXPECT_EQ(ar[2], "05");
    EXPECT_EQ(ar[3], "/backups/ar");
    EXPECT_EQ(ar[7], "Local");
    EXPECT_EQ(ar[8], "06 <Auto>");
    EXPECT_EQ(closesetup_column(g_closeout.config[MODULE_GL])[1], "Backup");

    struct Style {
        // What each style opens for input. B locks the fields and fills in the current client and
        // "BAK"; C opens client and path, with a note for the year only; L opens the client, with
        // the increment for the year only.
        char style;
        bool year;
        bool client, path, increment, note;
        const char* clientText;
        const char* pathText;
    } styles[] = {
        {'B', false, false, false, false, false, "01", "BAK"}, {'C', false, true, true, false, false, "", ""},
        {'L', false, true, false, false, false, "", ""},       {'B', true, false, false, false, false, "01", "BAK"},
        {'C', true, true, true, false, true, "", ""},          {'L', true, true, false, true, false, "", ""},
    };
    for (const Style& s : styles) {
        SCOPED_TRACE(std::string(1, s.style) + (s.year ? " year" : " month"));
        // "01" is the current client, which the two B rows expect back; the other styles start
        // with empty texts.
        const CloseStyleInputs r = closesetup_styleChange(s.style, s.year, "01");
        EXPECT_EQ(r.clientEnabled, s.client);
        EXPECT_EQ(r.pathEnabled, s.path);
        EXPECT_EQ(r.incrementEnabled, s.increment);
        EXPECT_EQ(r.noteShown, s.note);
        EXPECT_EQ(r.client, s.clientText);
        EXPECT_EQ(r.path, s.pathText);
    }

    // The module dialog over the list's open account master.
    CQOR_CtreeDB t;
    t.SetFile(CLOSE_GLMAST_FILE, "glmast");
    t.SetFieldTable(&kGlMasterRecord);
    t.AddKey(CLOSE_GLIDX_KEY, &kGlMasterRecord.keys[1], "GL Account Key");
    ASSERT_TRUE(t.OpenFiles((in.folder[1].string() + "/").c_str(), "01"));
    ScriptedMessages messages;
    {
        CModuleCloseSetupDlg d(MODULE_PAY);
        // The dialogs here are started but never shown with exec(), so a result of 0 after OnSave
        // means that the save was refused.
        d.Start();
        EXPECT_FALSE(d.moduleCombo()->isEnabled());
        EXPECT_EQ(d.moduleCombo()->currentText().toStdString(), "Payroll");
        // isVisibleTo asks whether the field would appear if the dialog did; isVisible would be
        // false for any field of a dialog that is not shown.
        EXPECT_FALSE(d.retained()->isVisibleTo(&d));
        EXPECT_FALSE(d.script(0)->isEnabled()) << "an ordinary user cannot change the scripts";
        d.yearStyle()->setCurrentIndex(d.yearStyle()->findData("L"));
        d.OnYearStyle();
        EXPECT_TRUE(d.increment()->isEnabled());
        // Local style needs a client and the field is still empty, so the save stops without a
        // message box.
        d.OnSave();
        EXPECT_EQ(ours(messages), std::vector<std::string>{}) << "the balloon names the empty client";
        EXPECT_EQ(d.result(), 0);
        // A single digit is accepted and gets its leading zero in the file: "7" is written as 07.
        d.yearClient()->SetValue("7");
        d.OnSave();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_NE(read(in.folder[5] / "payclose.cnf.01").find("YECLIENT=07\n"), std::string::npos)
            << read(in.folder[5] / "payclose.cnf.01");
    }
    {
        CModuleCloseSetupDlg d(MODULE_GL);
        d.Start();
        EXPECT_TRUE(d.retained()->isVisibleTo(&d));
        d.monthStyle()->setCurrentIndex(d.monthStyle()->findData("B"));
        d.OnMonthStyle();
        EXPECT_EQ(d.monthClient()->GetValueStr(), "01");
        EXPECT_EQ(d.monthPath()->GetValueStr(), "BAK");
        EXPECT_FALSE(d.monthClient()->isEnabled());
        d.yearStyle()->setCurrentIndex(d.yearStyle()->findData("C"));
        d.OnYearStyle();
        EXPECT_FALSE(d.yearNote()->isHidden());
        d.yearClient()->SetValue("02");
        d.yearPath()->SetValue("/backups/%Y");
        // The heading account exists but cannot be posted to, so it is refused, whereas 8888888,
        // which the chart lacks, goes through below.
        d.retained()->SetValue("6000000");
        d.OnSave();
        EXPECT_EQ(ours(messages), (std::vector<std::string>{"Retained Earnings Account - Not Post-able"}));
        EXPECT_EQ(d.result(), 0);
        d.retained()->SetValue("8888888");
        d.OnSave();
        EXPECT_EQ(d.result(), QDialog::Accepted) << "an unknown account is kept";
        EXPECT_NE(read(in.folder[1] / "glclose.cnf.01").find("GLRETAINED=8888888"), std::string::npos);
    }
    {
        // An unwritable file keeps the dialog open.
        fs::remove(in.folder[3] / "apclose.cnf.01");
        // A directory under the file's name cannot be opened for writing, even by a user whom file
        // permissions would not stop.
        fs::create_directories(in.folder[3] / "apclose.cnf.01");
        messages.clear();
        CModuleCloseSetupDlg d(MODULE_AP);
        d.Start();
        d.OnSave();
        EXPECT_EQ(d.result(), 0);
        ASSERT_FALSE(ours(messages).empty());
        // Only the start of the message is compared, since the rest varies with the temporary
        // folder.
        EXPECT_EQ(ours(messages)[0].rfind("Could not write ", 0), 0u) << ours(messages)[0];
    }
    t.CloseFiles();
}

// Builds a yearly file whose first record has been shifted by one byte, has it repaired into a
// second file, and then lets the dialog count the damage in the untouched original.
TEST_F(GlUpdateDialogTest, FixYearlyRepairsShiftedRecords) {
    // A yearly record is 88 bytes with its date at offset 48.
    std::string good(88, 'x');
    std::memcpy(good.data() + 48, "0815C5", 6);
    // A record written through a text-mode handle: a CR before a line feed inside it.
    std::string shifted(88, 'y');
    shifted[20] = '\n';
    std::memcpy(shifted.data() + 48, "0915C5", 6);
    // Its last byte is lost to the shift; the next record's first takes its place.
    shifted[87] = 'x';
    // The extra CR at offset 20 makes the record 89 bytes long and moves its date from 48 to 49.
    // Only the first 88 bytes are put in the file, so the next record still starts on its
    // boundary.
    const std::string stored = shifted.substr(0, 20) + "\r" + shifted.substr(20);
    std::string file = "2\n0\n";
    file.resize(88, '\0');
    file += stored.substr(0, 88) + good;
    write(in.folder[1] / "glyltx.01", file);
    EXPECT_EQ(fixyearly_repair(in.folder[1].string(), "01"), 1);
    const std::string repaired = read(in.folder[1] / "glyltx.tmp.01");
    EXPECT_EQ(repaired.substr(0, 4), "2\n0\n");
    // Taking out the CR leaves 87 bytes, and the 88th is filled from the start of the next record:
    // an 'x', as set in the expected record above.
    EXPECT_EQ(repaired.substr(88, 88), shifted);
    // The second record comes through whole, although its first byte was also used to complete the
    // one before.
    EXPECT_EQ(repaired.substr(176, 88), good);
    EXPECT_EQ(read(in.folder[1] / "glyltx.01"), file) << "the file itself stays";
    ScriptedMessages messages;
    CFixYearlyDlg dialog;
    // The test run reads the original again, and as the repair left that as it was, the one bad
    // record is still counted.
    dialog.OnTest();
    EXPECT_EQ(ours(messages), (std::vector<std::string>{"Corruption count:1"}));
}

} // namespace
