/*
 * Marks cheques as cashed one number at a time and lets the last one be taken back. Enter hands
 * the typed number to the shared CChequeList, and on success the owner's callback redraws the
 * changed row while the label shows the cheque. Undo depends on that label: it reads the cheque
 * number back from its first line. The cheque list is held by reference, so it must outlive the
 * dialog.
 */
#include "quicksetdlg.h"

#include "chequelist.h"
#include "input.h"
#include "qorcommon.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

CQuickSetDlg::CQuickSetDlg(CChequeList& cheques, std::function<void(int)> changed, QWidget* parent)
    : QDialog(parent), m_cheques(cheques), m_changed(std::move(changed)) {
    setWindowTitle("Quick Set");
    resize(300, 250);
    auto* prompt = new QLabel("Type cheque number to set as Cashed\nand press Enter", this);
    prompt->setGeometry(15, 10, 270, 36);
    m_input = new CQOR_Input(this);
    m_input->setObjectName("chequeNumber");
    m_input->SetFormat('@', 7, 0);
    m_input->setGeometry(15, 52, 120, 24);
    auto* group = new QGroupBox("Last Cheque", this);
    group->setGeometry(15, 86, 270, 116);
    m_label = new QLabel(group);
    m_label->setObjectName("lastCheque");
    m_label->setGeometry(10, 20, 250, 60);
    m_undo = new QPushButton("Undo", group);
    m_undo->setGeometry(10, 84, 80, 24);
    m_undo->setEnabled(false);
    auto* close = new QPushButton("Close", this);
    close->setGeometry(205, 212, 80, 24);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_undo, &QPushButton::clicked, this, &CQuickSetDlg::OnUndo);
    m_input->SetEnterCallback(
        [this](CQOR_Input* input) {
            // The callback passes the text on to OnEnter, which ignores an empty input.
            OnEnter(input->GetValueStr());
            return 0;
        },
        0);
}

void CQuickSetDlg::OnEnter(const std::string& number) {
    if (number.empty())
        return;
    _messagewindow_settext("Please Wait...");
    std::string label;
    const bool set = m_cheques.QuickSet(number, &label);
    _messagewindow_settext("");
    // On failure the typed text stays in the input for correction, and the label and Undo still
    // refer to the previous cheque.
    if (!set) {
        QApplication::beep();
        return;
    }
    if (m_changed)
        m_changed(m_cheques.Find(number));
    m_label->setText(QString::fromLatin1(label.c_str()));
    m_undo->setEnabled(true);
    m_input->SetValue("");
}

void CQuickSetDlg::OnUndo() {
    // The label's first line is "#700" for cheque 700; dropping the first character leaves the
    // number to find. This must happen before the label is cleared below, and n stays 0 when there
    // is nothing to undo.
    const int n = m_cheques.CanUndo() ? m_cheques.Find(m_label->text().section('\n', 0, 0).mid(1).toStdString()) : 0;
    m_cheques.Undo();
    // The row is redrawn after Undo, so that it picks up the restored status.
    if (n != 0 && m_changed)
        m_changed(n);
    m_label->clear();
    m_undo->setEnabled(false);
    m_input->setFocus();
}
