#pragma once
// "Optometry - Enter Charges": one charge line of a patient (a procedure, an item or a remark),
// or the quick entry of up to five procedures with their diagnostic codes.

#include <QDialog>

#include <string>
#include <vector>

class CChargeSession;
class CQOR_ComboBox;
class CQOR_Input;
class QLabel;
class QPushButton;

class CEnterChargesDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFields = 20;
    static constexpr int kQuickRows = 5;

    // The full entry for the charge at the address (0 a new procedure), or the quick entry.
    CEnterChargesDlg(QWidget* owner, CChargeSession& session, long chargeAddress, bool quick);

    CQOR_ComboBox* entryType() const { return entryType_; }
    // Full entry: the input of charge field 1 to 20 (none for 16, the doctor combo).
    CQOR_Input* input(int field) const;
    QLabel* description(int field) const;
    CQOR_ComboBox* doctorCombo() const { return doctor_; }
    // Quick entry: row 0 to 4, column 0 procedure, 1 diagnostic code.
    CQOR_Input* quickInput(int row, int column) const;
    QLabel* quickDescription(int row, int column) const;
    int type() const { return type_; }

public slots:
    void accept() override;

private:
    void buildFull(long chargeAddress);
    void buildQuick();
    void layOutFull();
    void onFieldChanged(int field);
    void onQuickChanged(int row, int column);
    void loadCharge();

    CChargeSession& session_;
    bool quick_;
    bool isNew_ = true;
    bool loading_ = false;
    int type_ = 2;
    CQOR_ComboBox* entryType_ = nullptr;
    CQOR_ComboBox* doctor_ = nullptr;
    CQOR_Input* inputs_[kFields + 1] = {};
    QLabel* labels_[kFields + 1] = {};
    QLabel* descriptions_[kFields + 1] = {};
    CQOR_Input* quickInputs_[kQuickRows][2] = {};
    QLabel* quickDescriptions_[kQuickRows][2] = {};
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
