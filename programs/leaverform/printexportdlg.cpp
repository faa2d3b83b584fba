/*
 * Builds a dialog that offers three kinds of output and hands the chosen kind to a callback. The
 * output buttons call it directly and do not close the dialog, so several outputs can be made in
 * one visit. Only Continue and Cancel end it, and exec() then returns Accepted or Rejected for the
 * caller to act on.
 */
#include "printexportdlg.h"

#include "resources.h"
#include "roeoutput.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* bigButton(const char* caption, const char* icon, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setIcon(res_loadIcon(icon, 32));
    b->setIconSize(QSize(32, 32));
    b->setMinimumHeight(52);
    b->setStyleSheet("text-align: left; padding-left: 10px;");
    // Push buttons in a QDialog are auto-default unless told otherwise; turning this off keeps
    // Enter from producing an output by accident.
    b->setAutoDefault(false);
    return b;
}

} // namespace

CPrintExportDlg::CPrintExportDlg(Output output, QWidget* parent)
    : QDialog(parent), m_output(std::move(output)) {
    setWindowTitle("Print / Export");
    auto* layout = new QVBoxLayout(this);
    m_manual = bigButton("Manual Printout", "sched_order.ico", this);
    m_form = bigButton("Print to serialized pre-printed form\nprovided by Service Canada",
                       "sched_sidebar.ico", this);
    m_xml = bigButton("Generate XML file for submission online to\nService Canada", "exportdoc.ico", this);
    for (QPushButton* b : {m_manual, m_form, m_xml})
        layout->addWidget(b);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_continue = new QPushButton("Continue", this);
    m_cancel = new QPushButton("Cancel", this);
    row->addWidget(m_continue);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    // The callback runs inside the click, without a test for an empty function, so the creator
    // must pass a callable one that stays valid while the dialog is open.
    connect(m_manual, &QPushButton::clicked, this, [this] { m_output(RoeOutputManual); });
    connect(m_form, &QPushButton::clicked, this, [this] { m_output(RoeOutputForm); });
    connect(m_xml, &QPushButton::clicked, this, [this] { m_output(RoeOutputXml); });
    connect(m_continue, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 260);
}
