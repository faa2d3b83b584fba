#pragma once
// "QOR Edit": one process header edited field by field, for support in test mode.

#include <QDialog>

class CDepositProcessHeaderFile;
class CFieldValueList;

class CRecordEditDlg : public QDialog {
    Q_OBJECT
public:
    // The header at the record address.
    CRecordEditDlg(CDepositProcessHeaderFile& head, long address, QWidget* parent = nullptr);

    // OK: the header read again, the values copied back in stored form and rewritten.
    void OnOK();
    CFieldValueList* list() const { return m_list; }

private:
    CDepositProcessHeaderFile& m_head;
    long m_address;
    CFieldValueList* m_list;
};
