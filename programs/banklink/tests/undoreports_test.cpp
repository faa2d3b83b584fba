// The undo, reports and support deletion of the "Auto Deposit Menu" offscreen, and the preview's
// share of the work area.

#include "autodepositdlg.h"
#include "banklinkfixture.h"
#include "depositreportsdlg.h"
#include "input.h"
#include "printercombo.h"
#include "reportctrl.h"
#include "reportpreview.h"
#include "scriptedfiledialogs.h"
#include "scriptedmessages.h"
#include "session.h"
#include "sessionenvironment.h"
#include "undogenerationdlg.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace banklinktest;

namespace {

// The window started with its three entries submitted as number 1 of 15 January.
std::unique_ptr<CAutoDepositDlg> startSubmitted(BankLinkClient& client, Road road, ScriptedFileDialogs& files) {
    // The file answer is queued and the environment set before the window exists, so nothing in
    // its start or in the click below meets an unprepared dialog or folder.
    files.answer((client.exportFolder / "mine.adep").string());
    client.environment(road);
    auto dialog = std::make_unique<CAutoDepositDlg>();
    EXPECT_FALSE(dialog->ended());
    // The asker stands in for the modal submission prompt and returns true as if OK had been
    // pressed, so the click below runs through without waiting for a user.
    dialog->SetSubmissionAsker([](int, std::string& date, int& number) {
        date = "0115C6";
        number = 1;
        return true;
    });
    dialog->generateButton()->click();
    // An empty list shows that the entries have left the unsubmitted batch, the state from which
    // the undo and report tests start.
    EXPECT_EQ(dialog->list()->GetRowCount(), 0);
    return dialog;
}

} // namespace

TEST(AutoDepositUndo, TheUndoDialogCountsAndTheButtonUndoes) {
    BankLinkClient client;
    ScriptedMessages messages;
    ScriptedFileDialogs files;
    auto dialog = startSubmitted(client, Road::Suite, files);
    {
        // No date or number is given here, so the checks below see the constructor's own recount.
        CUndoGenerationDlg ask(false, dialog.get());
        EXPECT_EQ(ask.dateInput()->GetValueStr(), "0115C6") << "today by default";
        EXPECT_EQ(ask.Number(), 1);
        EXPECT_EQ(ask.text()->text().toStdString(), "This program is about to undo 3 entries");
        // No submission 2 was made on that date, so the count drops to 0 while the date stays
        // valid.
        ask.SetNumber(2);
        EXPECT_EQ(ask.text()->text().toStdString(), "This program is about to undo 0 entries");
        // Cleared so that the comparison below sees the messages of accept alone.
        messages.clear();
        ask.accept();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"There are no entries to Undo"});
        EXPECT_NE(ask.result(), QDialog::Accepted) << "the dialog stays";
        // Number 1 exists on 15 January but not on the 16th, so a count of 0 here proves that the
        // date is matched as well as the number.
        ask.SetDate("0116C6");
        ask.SetNumber(1);
        EXPECT_EQ(ask.Count(), 0);
        // In head-office mode the number is 0 and the count spans the whole date, so the same
        // three entries are found without naming submission 1.
        CUndoGenerationDlg any(true, dialog.get());
        EXPECT_EQ(any.numberInput()->text().toStdString(), "Any");
        EXPECT_TRUE(any.numberInput()->isReadOnly());
        EXPECT_EQ(any.Number(), 0);
        EXPECT_EQ(any.text()->text().toStdString(), "This program is about to undo 3 entries");
    }
    messages.clear();
    // This asker replaces the undo dialog for the button, naming the submission made by
    // startSubmitted.
    dialog->SetUndoAsker([](std::string& date, int& number) {
        date = "0115C6";
        number = 1;
        return true;
    });
    dialog->undoButton()->click();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Undo Complete, Press <OK> to Continue"});
    // The three entries are back in the unsubmitted list, and the history count checked next has
    // fallen to 0, so they were moved rather than copied.
    EXPECT_EQ(dialog->list()->GetRowCount(), 3);
    EXPECT_NE(dialog->summary()->text().toStdString().find("Historical Count:         0"), std::string::npos);
}

TEST(AutoDepositUndo, ReportsPreviewAndPrintAndTheirFileGoes) {
    struct Case {
        Road road;
        bool printersShown;
    };
    // The same steps run on both roads; what differs is whether the printer choice is shown and
    // which destination the print is sent to.
    for (const Case& c : {Case{Road::PayAlone, false}, Case{Road::Suite, true}}) {
        BankLinkClient client;
        ScriptedMessages messages;
        ScriptedFileDialogs files;
        // With everything submitted, the history report has entries to show while the batch report
        // has none, which tells the two reports apart below.
        auto main = startSubmitted(client, c.road, files);
        // Declared outside the block because the delivery fills them while the reports dialog is
        // open and they are checked after it is gone.
        std::string file, destination, printed;
        {
            CDepositReportsDlg reports(main.get());
            EXPECT_EQ(reports.reportCombo()->currentText().toStdString(), "Batch Report");
            EXPECT_EQ(reports.printerCombo()->isVisibleTo(&reports), c.printersShown);
            EXPECT_EQ(reports.printerLabel()->isVisibleTo(&reports), c.printersShown);
            reports.reportCombo()->setCurrentIndex(2);
            reports.previewButton()->click();
            // An assertion rather than an expectation, since the lines below read page 0.
            ASSERT_GE(reports.preview()->pageCount(), 1);
            EXPECT_NE(reports.preview()->pageText(0).find("PAYROLL AUTO DEPOSIT - HISTORY"), std::string::npos);
            EXPECT_NE(reports.preview()->pageText(0).find("Adams, Alice"), std::string::npos);
            // The print file is read during the delivery, as it no longer exists once the dialog
            // has closed.
            reports.SetDelivery([&](const std::string& f, const std::string& d) {
                file = f;
                destination = d;
                printed = readFile(f);
                return 1;
            });
            reports.reportCombo()->setCurrentIndex(1);
            reports.printButton()->click();
            // An empty name would mean that the delivery never ran, and the later check that the
            // file is gone would then pass without proving anything.
            ASSERT_FALSE(file.empty());
            EXPECT_EQ(destination, c.printersShown ? reports.printerCombo()->selectedDestination() : "<Local>");
            reports.reject();
        }
        EXPECT_FALSE(fs::exists(file)) << "the print file goes when the dialog closes";
        EXPECT_NE(printed.find("PAYROLL AUTO DEPOSIT - BATCH ENTRIES"), std::string::npos);
        EXPECT_NE(printed.find("Entries :         0"), std::string::npos) << "nothing is unsubmitted";
    }
}

TEST(AutoDepositUndo, ThePreviewSharesTheWorkArea) {
    struct Case {
        QRect area;
    };
    // The last area is narrow and does not start at the origin, which tests both the width limit
    // and the offset of the area.
    for (const Case& c : {Case{QRect(0, 0, 1280, 1024)}, Case{QRect(0, 0, 1920, 1080)}, Case{QRect(40, 20, 500, 700)}}) {
        QDialog dialog;
        auto* preview = new CReportPreviewWnd();
        const QRect geometry = report_fitToWorkArea(&dialog, preview, c.area);
        // The width is read after the fit, because the expected dialog width is worked out from
        // what the preview really took.
        const int used = preview->width();
        EXPECT_EQ(preview->parentWidget(), &dialog);
        EXPECT_EQ(preview->x(), 320) << c.area.width();
        EXPECT_EQ(preview->y(), 10);
        EXPECT_EQ(preview->height(), c.area.height() - 80);
        EXPECT_LE(used, c.area.width() - 320 + 20);
        // The dialog is 330 wider than the preview but never wider than the area, and is centred
        // in it. In the 500 wide area a preview of 200 would ask for 530, get 500, and leave the
        // dialog at x = 40.
        const int width = std::min(used + 330, c.area.width());
        EXPECT_EQ(geometry, QRect(c.area.left() + (c.area.width() - width) / 2, c.area.top(), width, c.area.height()))
            << c.area.width();
        EXPECT_EQ(dialog.geometry(), geometry);
    }
}

TEST(AutoDepositUndo, SupportDeleteIsOfferedToInternalAccountsOnly) {
    BankLinkClient client;
    ScriptedMessages messages;
    client.environment(Road::Suite);
    CAutoDepositDlg dialog;
    ASSERT_FALSE(dialog.ended());
    EXPECT_FALSE(dialog.OfferListMenu(QPoint(-1, -1))) << "a right click does nothing";
    // The whole file is kept for comparison, so a delete attempted without the internal prefix
    // must leave each byte as it was and ask nothing.
    const std::string before = readFile(client.pay / "payadepb.01");
    dialog.list()->SetRowState(1, 0x02);
    dialog.OnDeleteSelected();
    EXPECT_EQ(readFile(client.pay / "payadepb.01"), before);
    EXPECT_TRUE(messages.texts().empty());

    SessionSettings internal;
    // Taking the prefix from the current user makes that user internal whatever name the fixture
    // gave it.
    internal.internalAccountPrefix = g_session.user.substr(0, 2);
    session_setSettings(internal);
    EXPECT_TRUE(dialog.OfferListMenu(QPoint(-1, -1)));
    dialog.list()->SetRowState(1, 0x02);
    messages.answer(1); // No, the preset
    dialog.OnDeleteSelected();
    // A single message also shows that the earlier attempt asked nothing, since the messages were
    // not cleared in between.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Delete selected lines ?");
    EXPECT_EQ(messages.shown()[0].caption, "QOR Only");
    EXPECT_EQ(messages.shown()[0].defaultButton, 1);
    EXPECT_EQ(dialog.list()->GetRowCount(), 3);
    messages.answer(0);
    dialog.list()->SetRowState(1, 0x02);
    dialog.OnDeleteSelected();
    EXPECT_EQ(dialog.list()->GetRowCount(), 2);
    dialog.closeButton()->click();
    // The settings outlive this window, so they are put back to their defaults before later tests
    // run.
    session_setSettings(SessionSettings{});
    const std::vector<BatchImage> batch = batchRecords(client.pay / "payadepb.01");
    // The list lost a row but the file still has three records: the deleted one is marked in its
    // employee field and its neighbour keeps its own.
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_EQ(batch[1].employee, "]]DEL");
    EXPECT_EQ(batch[0].employee, "00001");
}
