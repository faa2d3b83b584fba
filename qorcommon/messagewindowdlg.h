#pragma once
// The message window: one process-wide modeless window of one or two lines, optionally over
// one or two progress bars, that a busy program shows without owning it.

#include <QDialog>
#include <QFont>
#include <QSize>

#include <string>

class QProgressBar;

// 440 pixels wide; 70 high without a bar, 80 with one, 130 with two.
QSize messagewindow_size(int barCount);

class CMessageWindowDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMessageWindowDlg(QWidget* owner);

    // Bar 1 or 2.
    QProgressBar* bar(int n) const;
    void setLines(const std::string& line1, const std::string& line2, int barCount);
    QString line(int n) const { return lines_[n == 2 ? 1 : 0]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QProgressBar* bars_[2];
    QString lines_[2];
    int barCount_ = 0;
};

// The window while it is shown, for the tests and the frame; null when there is none.
CMessageWindowDlg* messagewindow_current();
// The bar count of the message window's state (0 after the window was removed).
int messagewindow_barCount();
