/*
 * Asks for confirmation and then clears all time sheet entries. Cancel leaves through reject
 * without touching any data, while Ok runs the reset and closes the dialog.
 */
#include "timesheetresetdlg.h"

#include "modulelaunch.h"
#include "msgseam.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

CTimeSheetResetDlg::CTimeSheetResetDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TimeSheetReset");
    setWindowTitle("Time Sheet Reset");
    auto* layout = new QVBoxLayout(this);
    auto* warning = new QGroupBox("Warning!", this);
    auto* inner = new QVBoxLayout(warning);
    inner->addWidget(new QLabel("All time sheet entries will be cleared\nwith NO chance of recovery.", warning));
    layout->addWidget(warning);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
    // Ok goes to OnOK rather than straight to accept, so the reset has run before the dialog
    // closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &CTimeSheetResetDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CTimeSheetResetDlg::OnOK() {
    const int entries = timesheet_reset();
    // Zero is still a result and is reported as "Reset 0 entries, OK to continue"; only a negative
    // value skips the message.
    if (entries >= 0) {
        char text[80];
        std::snprintf(text, sizeof text, "Reset %d entries, OK to continue", entries);
        msg_box(text, "Reset");
    }
    accept();
}
