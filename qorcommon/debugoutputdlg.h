#pragma once
// The debug output window: a modeless text window into which a program writes trace lines once
// a developer has switched it on.

#include <QDialog>

class QPlainTextEdit;

class CDebugOutputDlg : public QDialog {
    Q_OBJECT
public:
    CDebugOutputDlg();
    QPlainTextEdit* edit() const { return edit_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* edit_;
};

// The window while it exists; null when there is none.
CDebugOutputDlg* debugwindow_current();
bool debugwindow_enabled();
