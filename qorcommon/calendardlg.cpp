/*
 * Shows a frameless month calendar at a given position and returns the clicked day as MMDDYY text.
 * A caller first passes the field's date to the set-date export, which keeps it as YYYYMMDD in a
 * shared static state, and then calls the show export, which uses that date up and runs the
 * dialog. The answer is returned in a buffer of the same state, so the next showing overwrites it.
 */
#include "calendardlg.h"

#include "exportframe.h"
#include "qorcommon.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

namespace {

struct CalendarState {
    std::string start; // "YYYYMMDD", used by the next showing only
    int x = 0;
    int y = 0;
    char result[8] = {};
};

// Owned by the calendar: the start date, the position and the result buffer of the export.
CalendarState& state() {
    static CalendarState s;
    return s;
}

} // namespace

// "0315A7" gives "20070315": 'A' less 17 is '0'. "031599" gives "19990315". A null or short text
// is filled up with zeros; null yields "20000000", which the dialog rejects as a date.
std::string calendar_startDate(const char* date, int lateDecade) {
    char d[7] = {'0', '0', '0', '0', '0', '0', 0};
    if (date)
        for (int i = 0; i < 6 && date[i]; ++i)
            d[i] = date[i];
    char tens = d[4];
    bool twentieth = false;
    if (tens > '@') {
        // The decade letter: 'A' is 200x, 'B' 201x, ...
        tens = static_cast<char>(tens - 17);
        twentieth = true;
    } else {
        twentieth = tens < (lateDecade ? '2' : '8');
    }
    std::string out = twentieth ? "20" : "19";
    out += tens;
    out += d[5];
    out.append(d, 4);
    return out;
}

std::string calendar_resultText(const QDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", date.month(), date.day(), date.year() % 100);
    return text;
}

// Only a start of eight characters that forms a real date moves the selection; otherwise the
// calendar stays on its own default, today.
CCalendarDlg::CCalendarDlg(QWidget* owner, const std::string& start, int x, int y)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("CCalendarDlg");
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName("16020");
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar_);
    if (start.size() == 8) {
        const QDate date(std::atoi(start.substr(0, 4).c_str()), std::atoi(start.substr(4, 2).c_str()),
                         std::atoi(start.substr(6, 2).c_str()));
        if (date.isValid())
            calendar_->setSelectedDate(date);
    }
    const QSize size = calendar_->minimumSizeHint().expandedTo(calendar_->sizeHint());
    setGeometry(x, y, size.width(), size.height());
    connect(calendar_, &QCalendarWidget::clicked, this, &CCalendarDlg::choose);
    connect(calendar_, &QCalendarWidget::activated, this, &CCalendarDlg::choose);
    calendar_->setFocus();
}

void CCalendarDlg::choose(const QDate& date) {
    result_ = calendar_resultText(date);
    accept();
}

extern "C" {

int _qorcalendar_setDate(const char* date, int lateDecade) {
    state().start = calendar_startDate(date, lateDecade);
    return static_cast<int>(state().start.size());
}

// The start date is cleared before the dialog runs, so a later showing without a new set-date
// opens on today. The result is an empty text when the user leaves without choosing or no
// application object exists.
const char* _qorcalendar_show(int x, int y) {
    CalendarState& s = state();
    s.result[0] = '\0';
    s.x = x;
    s.y = y;
    const std::string start = s.start;
    s.start.clear();
    if (!common_haveApplication())
        return s.result;
    CCalendarDlg dialog(QApplication::activeWindow(), start, x, y);
    if (dialog.exec() == QDialog::Accepted)
        std::snprintf(s.result, sizeof s.result, "%s", dialog.result().c_str());
    return s.result;
}

} // extern "C"
