/*
 * Drives the debug output window through its global functions and inspects the result through
 * debugwindow_current(). The on/off switch and the window outlive a single test, so the fixture
 * resets both afterwards. One test follows text from the first print to the window's removal; the
 * other covers size, placeholder text and docking under a program window.
 */
#include "debugoutputdlg.h"
#include "qorcommon.h"

#include <QPlainTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class DebugWindowTest : public ::testing::Test {
protected:
    // Without this reset the next test would start with a window present or output switched on,
    // and its first checks expect neither.
    void TearDown() override {
        _debugwindow_(1, "%s", "");
        _debugwindow_enable(0);
    }
};

} // namespace

TEST_F(DebugWindowTest, ShowsNothingUntilSwitchedOn) {
    _debugwindow_(1, "total %d", 5);
    EXPECT_EQ(debugwindow_current(), nullptr);
    EXPECT_EQ(_debugwindow_setposition(0, 0, 300, 200), 0);
    EXPECT_EQ(debugwindow_current(), nullptr);

    EXPECT_EQ(_debugwindow_enable(1), 1);
    _debugwindow_(1, "total %d", 5);
    CDebugOutputDlg* w = debugwindow_current();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::Tool) << "no taskbar button";
    EXPECT_EQ(w->edit()->toPlainText(), "total 5\n");
    _debugwindow_(1, "cpp %.2f", 55.5);
    EXPECT_EQ(w->edit()->toPlainText(), "total 5\ncpp 55.50\n");
    // Setting the text replaces what was there, while printing appends; both end the text with a
    // newline.
    _debugwindow_settext(1, "fresh");
    EXPECT_EQ(w->edit()->toPlainText(), "fresh\n");

    _debugwindow_enable(0);
    _debugwindow_(1, "%s", "");
    EXPECT_EQ(debugwindow_current(), nullptr) << "an empty text removes the window, also when off";
}

TEST_F(DebugWindowTest, PositionAndDockingUnderTheProgramWindow) {
    QWidget program;
    program.setGeometry(50, 60, 640, 480);
    EXPECT_EQ(_debugwindow_autoAttach(&program, QOR_SW_SHOWNORMAL), 0);
    EXPECT_FALSE(program.isVisible()) << "left as it is while off";

    _debugwindow_enable(1);
    // Once switched on, positioning creates the window by itself, before any text has been
    // printed, and a placeholder fills it.
    EXPECT_EQ(_debugwindow_setposition(10, 20, 300, 200), 1);
    CDebugOutputDlg* w = debugwindow_current();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->edit()->toPlainText(), "QOR Debugging Output");
    EXPECT_EQ(w->size(), QSize(300, 200));
    // The edit leaves 10 pixels free at the right: 300 - 10 = 290, at full height.
    EXPECT_EQ(w->edit()->geometry(), QRect(0, 0, 290, 200));

    EXPECT_NE(_debugwindow_autoAttach(&program, QOR_SW_SHOWNORMAL), 0);
    EXPECT_TRUE(program.isVisible());
    const QRect frame = program.frameGeometry();
    EXPECT_EQ(w->frameGeometry().left(), 0);
    // QRect::bottom() is top + height - 1, so the +1 gives the first row below the frame.
    EXPECT_EQ(w->frameGeometry().top(), frame.bottom() + 1);
    EXPECT_EQ(w->width(), frame.width());
    // Docking overrides the 300 by 200 set before: the width follows the program's frame and the
    // height becomes 230.
    EXPECT_EQ(w->height(), 230);
}
