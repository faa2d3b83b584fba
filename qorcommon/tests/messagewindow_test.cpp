/*
 * Drives the message window and the progress window through their plain functions and then looks
 * at the live dialogs through messagewindow_current() and progresswindow_current(). A text creates
 * and shows a window, an empty text removes it, and ranges or sizes given beforehand are kept
 * until the window exists. That state is global and outlives a single call, so the fixture clears
 * both windows after each test. Calls made on another thread take effect once the GUI thread runs
 * its events, which is what waitFor is for.
 */
#include "messagewindowdlg.h"
#include "progresstextdlg.h"
#include "qorcommon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Lets queued calls from other threads arrive, for at most ten seconds.
template <typename Done> bool waitFor(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a result that arrives in the last round of events still
    // counts.
    return done();
}

class MessageWindowTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves a test before its own clean-up. Removing both windows here keeps the
    // next test from starting with a window or bars left over.
    void TearDown() override {
        _messagewindow_settext("");
        _progresswindow_settext("");
    }
};

} // namespace

TEST_F(MessageWindowTest, TextShowsACentredWindowAndAnEmptyTextRemovesIt) {
    _messagewindow_settext("Searching... Please Wait");
    CMessageWindowDlg* w = messagewindow_current();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(440, 70));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // manhattanLength adds the horizontal and vertical distances, so the two together may be off
    // by 2 pixels, which covers the rounding of centres to whole pixels.
    EXPECT_LE((w->geometry().center() - area.center()).manhattanLength(), 2);
    EXPECT_EQ(w->line(1), "Searching... Please Wait");
    EXPECT_TRUE(w->bar(1)->isHidden());
    // This removes the window, so w must not be used after it.
    _messagewindow_settext("");
    EXPECT_EQ(messagewindow_current(), nullptr);
    EXPECT_EQ(messagewindow_barCount(), 0);
}

TEST_F(MessageWindowTest, SizeFollowsTheBarsAndNeverTheStoredSize) {
    struct Case {
        const char* name;
        int bars;
        int height;
    };
    const Case cases[] = {{"no bar", 0, 70}, {"one bar", 1, 80}, {"two bars", 2, 130}};
    for (const Case& c : cases)
        EXPECT_EQ(messagewindow_size(c.bars), QSize(440, c.height)) << c.name;

    // The stored size is accepted but has no say: with no bar shown the window still comes up 440
    // by 70.
    _messagewindow_setsize(60, 380);
    _messagewindow_settext("Closing");
    ASSERT_NE(messagewindow_current(), nullptr);
    EXPECT_EQ(messagewindow_current()->size(), QSize(440, 70));
}

TEST_F(MessageWindowTest, BarOneFillsStepByStepUnderItsLine) {
    // Given before the text, so the window is created with the bar in place and is 80 high from
    // the start.
    _messagewindow_setProgressRange(1, 0, 50);
    _messagewindow_settext("Posting");
    CMessageWindowDlg* w = messagewindow_current();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->height(), 80);
    QProgressBar* bar = w->bar(1);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 50);
    EXPECT_TRUE(w->bar(2)->isHidden());
    for (int i = 1; i <= 50; ++i) {
        // -1 means one step further: from the minimum 0, fifty calls end at the maximum 50. Other
        // values are taken as they are, even backwards, as the 7 after the loop shows.
        _messagewindow_setProgress(1, -1);
        ASSERT_EQ(bar->value(), i);
    }
    _messagewindow_setProgress(1, 7);
    EXPECT_EQ(bar->value(), 7);
}

TEST_F(MessageWindowTest, LineTwoShowsBothBars) {
    // A line text is enough to create the window; no _messagewindow_settext is needed first.
    _messagewindow_setProgressText(1, "Employees");
    _messagewindow_setProgressText(2, "Cheques");
    CMessageWindowDlg* w = messagewindow_current();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->height(), 130);
    EXPECT_FALSE(w->bar(1)->isHidden());
    EXPECT_FALSE(w->bar(2)->isHidden());
    EXPECT_EQ(w->line(2), "Cheques");
    // A later showing starts without bars.
    _messagewindow_settext("");
    _messagewindow_settext("Again");
    EXPECT_EQ(messagewindow_current()->height(), 70);
}

TEST_F(MessageWindowTest, RangeBeforeTheWindowIsKeptForItsCreation) {
    _messagewindow_setProgressRange(2, 10, 20);
    EXPECT_EQ(messagewindow_barCount(), 2);
    EXPECT_EQ(messagewindow_current(), nullptr);
    _messagewindow_setProgressText(2, "Step");
    CMessageWindowDlg* w = messagewindow_current();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->bar(2)->minimum(), 10);
    EXPECT_EQ(w->bar(2)->maximum(), 20);
}

TEST_F(MessageWindowTest, ShowTimedPaintsWhileItWaitsThenRemovesTheWindow) {
    bool seen = false;
    QString text;
    // Runs 300 ms into the wait, and only if _messagewindow_showTimed keeps handling events
    // meanwhile. The findings are copied into locals because the window is gone once the call
    // returns.
    QTimer::singleShot(300, [&] {
        CMessageWindowDlg* w = messagewindow_current();
        seen = w && w->isVisible();
        if (w)
            text = w->line(1);
    });
    QElapsedTimer clock;
    clock.start();
    _messagewindow_showTimed(1, "Backup %d of %d done", 2, 5);
    // The first argument is in seconds; 900 rather than 1000 ms leaves room for an imprecise
    // timer.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_TRUE(seen);
    EXPECT_EQ(text, "Backup 2 of 5 done");
    EXPECT_EQ(messagewindow_current(), nullptr);
}

TEST_F(MessageWindowTest, CallsFromAnotherThreadArriveInOrderWithoutWaiting) {
    std::thread worker([] {
        _messagewindow_settext("Connecting...");
        _messagewindow_setProgressRange(1, 0, 3);
        _messagewindow_settext("Uploading...");
        _messagewindow_setProgress(1, -1);
        _messagewindow_setProgress(1, -1);
    });
    worker.join(); // returned before the GUI thread ran any of it
    EXPECT_EQ(messagewindow_current(), nullptr);
    // The range starts at 0 and two steps are queued last, so the value 2 shows that the earlier
    // calls have run as well and the text can be checked.
    ASSERT_TRUE(waitFor([] { return messagewindow_current() && messagewindow_current()->bar(1)->value() == 2; }));
    EXPECT_EQ(messagewindow_current()->line(1), "Uploading...");
    std::thread([] { _messagewindow_settext(""); }).join();
    EXPECT_TRUE(waitFor([] { return messagewindow_current() == nullptr; }));
}

TEST_F(MessageWindowTest, ProgressWindowAppendsLinesAndAnEmptyTextRemovesIt) {
    _progresswindow_appendtext("");
    CProgressTextDlg* w = progresswindow_current();
    ASSERT_NE(w, nullptr) << "appending nothing to a closed window shows it empty";
    EXPECT_EQ(w->edit()->toPlainText(), "");
    EXPECT_EQ(w->size(), QSize(500, 200));
    // "\r\n" counts as one line break, so the empty edit ends up with two blocks, not three.
    _progresswindow_appendtext("Closing GL\r\nClosing AR");
    EXPECT_EQ(w->edit()->document()->blockCount(), 2);
    // With 1 the formatted text is appended, with 0 it replaces what is there.
    _progresswindow_settextEx(1, "\nDone %d", 3);
    EXPECT_EQ(w->edit()->toPlainText(), "Closing GL\nClosing AR\nDone 3");
    _progresswindow_settextEx(0, "%s", "Fresh");
    EXPECT_EQ(w->edit()->toPlainText(), "Fresh");
    _progresswindow_settext("");
    EXPECT_EQ(progresswindow_current(), nullptr);
}

TEST_F(MessageWindowTest, ProgressWindowSizeIsSetBeforeItsFirstText) {
    _progresswindow_setsize(640, 300);
    _progresswindow_settext("Start");
    ASSERT_NE(progresswindow_current(), nullptr);
    EXPECT_EQ(progresswindow_current()->size(), QSize(640, 300));
    // The edit starts at 1,1 and is 10 smaller than the window each way: 640 by 300 gives 630 by
    // 290.
    EXPECT_EQ(progresswindow_current()->edit()->geometry(), QRect(1, 1, 630, 290));
    // The size outlives the window and TearDown does not reset it, so the 500 by 200 that the test
    // above expects is put back here.
    _progresswindow_setsize(500, 200);
}
