/*
 * Edits one process header as a list of fields and writes it back on OK. The constructor attaches
 * the list to the caller's header file, reads the record at the given address and loads the
 * fields; OnOK reads that record again, puts the list's values over it and closes only if the
 * write succeeds.
 */
#include "recordeditdlg.h"

#include "depositprocess.h"
#include "fieldvaluelist.h"

#include <QPushButton>

#include <string>

CRecordEditDlg::CRecordEditDlg(CDepositProcessHeaderFile& head, long address, QWidget* parent)
    : QDialog(parent), m_head(head), m_address(address) {
    setWindowTitle("QOR Edit");
    resize(560, 560);
    m_list = new CFieldValueList(this);
    m_list->setObjectName("1090");
    m_list->SetRowHeight(22);
    m_list->SetGridLines(true);
    m_list->setGeometry(10, 10, 540, 500);
    m_list->Attach(&head, &kDepositProcessHeaderRecord);
    m_list->RemoveField(DPH_RESERVED);
    std::vector<std::pair<std::string, std::string>> statuses;
    for (int s = DepositNone; s <= DepositComplete; ++s)
        statuses.emplace_back(std::to_string(s), std::to_string(s) + " - " + depositProcessStatus_text(s));
    m_list->SetFieldChoices(DPH_STATUS, std::move(statuses));
    head.SetRecordAddress(address);
    head.ReadRecord();
    m_list->LoadFields();
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ok");
    ok->setGeometry(340, 522, 100, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(450, 522, 100, 26);
    connect(ok, &QPushButton::clicked, this, &CRecordEditDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CRecordEditDlg::OnOK() {
    m_list->EndEdit(true);
    // The shared file may stand on another record by now, and the reserved field, which the list
    // leaves out, keeps its stored value through this read.
    m_head.SetRecordAddress(m_address);
    m_head.ReadRecord();
    m_list->StoreFields();
    if (!m_head.WriteRecord(false))
        return;
    accept();
}
