/*
 * Writes changes with the tracker routines into a temporary payroll folder and reads them back,
 * once as plain rows through history_rows and once in the dialog that histTracker_show opens. The
 * fixture sets the environment, the session and the data path before a record is written, and puts
 * them back afterwards. As the dialog is modal and blocks its caller, a test must queue its checks
 * with onDialog before it calls histTracker_show.
 */
#include "datapath.h"
#include "historydlg.h"
#include "input.h"
#include "isam.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "tracker.h"

#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The payroll-alone road: the tracker is written by the class library's own routines.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(work_.path());
        fs::create_directory(work_.path() / "pay");
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", (work_.path() / "pay").string().append("/").c_str(), 1);
        setenv("QORUSER", "clerk", 1);
        INTISAM(30, 30, 4);
        // The whole session is copied before its fields change, since TearDown hands this copy
        // back to the tests that follow in the same process.
        saved_ = g_session;
        g_session.payPath = (work_.path() / "pay").string() + "/";
        g_session.payClient = "01";
        g_session.user = "clerk";
        MKN_SETUP(g_session.payPath.c_str(), "01");
    }
    void TearDown() override {
        g_session = saved_;
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORUSER"})
            unsetenv(name);
        // The working directory leaves the temporary folder here, before work_ is destroyed
        // together with the fixture.
        fs::current_path(previous_);
    }
    // Writes the changes of one key with the tracker routines, as the employees program does.
    void record(const char* key, std::initializer_list<std::vector<const char*>> changes) {
        tracker_open("pay", "");
        tracker_clearChanges();
        for (const std::vector<const char*>& c : changes) {
            // A change needs at least four entries, as c[0] to c[3] are read unchecked. A fifth is
            // optional and goes into the entry just added, found by the index returned here.
            const int n = tracker_addChange(0, key, c[0], c[1], "", "", c[2], c[3]);
            if (c.size() > 4)
                tracker_change(n)->further[0] = c[4]; // the entry type
        }
        tracker_writeChanges(key, -1);
        tracker_close();
    }
    // The zero timer fires once an event loop runs, which is the dialog's own. The step has to
    // close the dialog, or the blocked call does not return.
    static void onDialog(std::function<void(CHistoryDlg*)> step) {
        QTimer::singleShot(0, [step] {
            auto* dialog = qobject_cast<CHistoryDlg*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no History dialog";
                return;
            }
            step(dialog);
        });
    }
    TempFolder work_;
    fs::path previous_;
    SessionEnvironment saved_;
    ScriptedMessages messages_;
};

TEST_F(HistoryTest, TheTrailOfOneEmployee) {
    record("00123", {{"1", "Changed Rate", "0012.50", "0013.00"},
                     {"1", "Changed Name", "SMITH", "SMITH"},
                     {"1", "Deleted Remark Line", "", ""},
                     {"E", "a@b", "", "", "Q$"},
                     {"1", "Changed Department", "Sales", "Smithfield"}});
    // This key begins with the one under test, so a lookup that compared just five characters
    // would list its rate change as a fourth row.
    record("0012300001", {{"1", "Changed Rate", "1", "2"}});
    HistoryFilesOpened opened = historyTracker_open("pay", "");
    std::vector<HistoryRow> rows = history_rows(4, "00123", "");
    historyTracker_close(opened);
    ASSERT_EQ(rows.size(), 3u) << "equal values and deleted remark lines are not listed; nor another key";
    // Leading zeros are dropped for display: 0012.50 becomes 12.50.
    EXPECT_EQ(rows[0].action, "Changed Rate 12.50 to 13.00");
    EXPECT_EQ(rows[1].action, "Emailed Quote to a@b($$)");
    EXPECT_EQ(rows[2].action, "Changed Department Sales to Smithfield");
    EXPECT_FALSE(rows[0].date.empty());
    EXPECT_EQ(rows[1].date, "") << "repeated date, time and user are blanked";
    EXPECT_EQ(rows[1].user, "");
    EXPECT_EQ(rows[0].user, "clerk");
}

TEST_F(HistoryTest, TheDialogFiltersAndAMissingIndexIsRebuilt) {
    record("00123", {{"1", "Changed Rate", "0012.50", "0013.00"}, {"1", "Changed Department", "Sales", "Smithfield"}});
    fs::remove(work_.path() / "pay" / "paytrack_main.01");
    onDialog([](CHistoryDlg* dialog) {
        EXPECT_EQ(dialog->list()->GetRowCount(), 2) << "the rebuilt index lists the history";
        dialog->activateWindow();
        dialog->filterEdit()->setFocus();
        QApplication::processEvents();
        // SMITH finds the row with Smithfield, so the filter ignores case and matches part of the
        // text.
        QTest::keyClicks(dialog->filterEdit(), "SMITH");
        EXPECT_EQ(dialog->list()->GetRowCount(), 1);
        // With the old text selected, the typing replaces SMITH instead of being added to it.
        dialog->filterEdit()->selectAll();
        QTest::keyClicks(dialog->filterEdit(), "Filter Results");
        EXPECT_EQ(dialog->list()->GetRowCount(), 2) << "the prompt text counts as empty";
        dialog->reject();
    });
    histTracker_show(4, "00123", "");
    EXPECT_TRUE(fs::exists(work_.path() / "pay" / "paytrack_main.01"));
    // Missing files are made; another product opens nothing.
    fs::remove(work_.path() / "pay" / "paytrack_secondary.01");
    onDialog([](CHistoryDlg* dialog) { dialog->reject(); });
    // No change was recorded for 00999, yet the dialog still opens and needs its queued step.
    histTracker_show(4, "00999", "");
    EXPECT_TRUE(fs::exists(work_.path() / "pay" / "paytrack_secondary.01"));
    onDialog([](CHistoryDlg* dialog) {
        EXPECT_EQ(dialog->list()->GetRowCount(), 0);
        dialog->reject();
    });
    histTracker_show(2, "00123", "");
    EXPECT_TRUE(messages_.texts().empty());
}

} // namespace
