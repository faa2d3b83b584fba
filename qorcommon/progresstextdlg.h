#pragma once
// The progress window: one process-wide modeless window holding the scrolling text log of a
// long job.

#include <QDialog>

class QPlainTextEdit;

class CProgressTextDlg : public QDialog {
    Q_OBJECT
public:
    CProgressTextDlg();
    QPlainTextEdit* edit() const { return edit_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* edit_;
};

// The window while it is shown; null when there is none.
CProgressTextDlg* progresswindow_current();
