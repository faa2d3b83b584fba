/*
 * Checks how the calendar turns a six-character start date into a full one, and what a modal
 * showing returns after a click or a cancel. A showing blocks its caller, so each test queues its
 * step with onCalendar first and then calls _qorcalendar_show, whose event loop runs the step. The
 * start date is shared between calls, which the last test relies on.
 */
#include "calendardlg.h"
#include "qorcommon.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the step on the calendar once it is shown modally.
void onCalendar(std::function<void(CCalendarDlg*)> step) {
    // The step is captured by value because it runs after this function has returned. It has to
    // end the dialog, or the showing does not return.
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<CCalendarDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no calendar shown";
            return;
        }
        step(dialog);
    });
}

// Clicks the day of the shown month in the calendar's grid.
void clickDay(QCalendarWidget* calendar, int day) {
    // Looks the grid up by the object name Qt gives it inside QCalendarWidget.
    auto* view = calendar->findChild<QTableView*>("qt_calendar_calendarview");
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // The first match in row order is clicked. The grid also shows the end of the previous
            // month, so pass a low day such as 2.
            if (model->data(index).toString() == QString::number(day)) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                return;
            }
        }
    ADD_FAILURE() << "day " << day << " not in the grid";
}

} // namespace

TEST(Calendar, StartDateTakesTheDecadeLetterAndTheCentury) {
    struct Case {
        const char* date;
        int lateDecade;
        const char* stored;
    };
    // A letter replaces the decade digit, counting from A for 200x: C5 is 2025 and H9 is 2079.
    // With two digits the flag moves the century split, so 79 gives 2079 under 0 while 25 gives
    // 1925 under 1. Text after the sixth character is ignored.
    const Case cases[] = {
        {"0315A6", 0, "20060315"}, {"123199", 0, "19991231"}, {"031585", 0, "19850315"},
        {"010125", 1, "19250101"}, {"010115", 1, "20150101"}, {"070479", 0, "20790704"},
        {"0101H9", 0, "20790101"}, {"0101C5", 1, "20250101"}, {"0229A0extra", 0, "20000229"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calendar_startDate(c.date, c.lateDecade), c.stored) << c.date << " " << c.lateDecade;
        EXPECT_EQ(_qorcalendar_setDate(c.date, c.lateDecade), 8) << c.date;
    }
}

TEST(Calendar, OpensOnTheStartDateAndReturnsTheClickedDay) {
    _qorcalendar_setDate("0315A6", 0);
    QDate opened;
    QPoint place;
    onCalendar([&](CCalendarDlg* dialog) {
        opened = dialog->calendar()->selectedDate();
        place = dialog->pos();
        // The opening date is read before this page change, and the result then comes from the
        // clicked cell, written as month, day and two-digit year.
        dialog->calendar()->setCurrentPage(2026, 4);
        clickDay(dialog->calendar(), 2);
    });
    EXPECT_STREQ(_qorcalendar_show(120, 240), "040226");
    EXPECT_EQ(opened, QDate(2006, 3, 15));
    EXPECT_EQ(place, QPoint(120, 240));
}

TEST(Calendar, EscapeReturnsNothingAndTheStartDateServesOneShowing) {
    _qorcalendar_setDate("123199", 0);
    onCalendar([](CCalendarDlg* dialog) { QTest::keyClick(dialog->calendar(), Qt::Key_Escape); });
    const char* first = _qorcalendar_show(0, 0);
    EXPECT_STREQ(first, "");
    QDate opened;
    // No date is set before this second showing, so it must open on today and not on the 1999 date
    // used above.
    onCalendar([&](CCalendarDlg* dialog) {
        opened = dialog->calendar()->selectedDate();
        dialog->reject();
    });
    EXPECT_STREQ(_qorcalendar_show(0, 0), "");
    EXPECT_EQ(opened, QDate::currentDate());
}
