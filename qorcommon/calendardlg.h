#pragma once
// The month calendar that drops down under a date field: it opens on the field's date and
// hands back the date the user clicks.

#include <QDate>
#include <QDialog>

#include <string>

class QCalendarWidget;

// The start date "YYYYMMDD" of a date text MMDDYY whose year-tens character may be a decade
// letter. A letter is always in the 2000s; digits are in the 2000s below '8' (lateDecade 0) or
// below '2' (lateDecade 1), otherwise in the 1900s.
std::string calendar_startDate(const char* date, int lateDecade);
// "MMDDYY" with plain digits.
std::string calendar_resultText(const QDate& date);

class CCalendarDlg : public QDialog {
    Q_OBJECT
public:
    // start: "YYYYMMDD" or empty for the current month.
    CCalendarDlg(QWidget* owner, const std::string& start, int x, int y);
    QCalendarWidget* calendar() const { return calendar_; }
    const std::string& result() const { return result_; }

private:
    void choose(const QDate& date);

    QCalendarWidget* calendar_;
    std::string result_;
};
