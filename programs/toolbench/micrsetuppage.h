#pragma once
// The "MICR Setup" page: the cheque-face settings paymicr, viewed, and edited after "Modify"
// until "Save" writes them.

#include <QWidget>

#include <array>

class CQOR_ComboBox;
class CQOR_Input;
class QPushButton;

class CMicrSetupPage : public QWidget {
    Q_OBJECT
public:
    // The inputs in the order of the settings: company name, name 2, address, address 2,
    // phone, fax, then bank name, branch, address, address 2, postal code, transit, on-us code.
    static constexpr int kInputs = 13;

    explicit CMicrSetupPage(QWidget* parent);
    // Reads the file and shows its values, every control disabled.
    void Initialize();

    CQOR_Input* input(int n) const { return m_inputs[static_cast<size_t>(n)]; }
    CQOR_ComboBox* bordersList() const { return m_borders; }
    CQOR_ComboBox* signaturesList() const { return m_signatures; }
    QPushButton* modifyButton() const { return m_modify; }
    bool editing() const { return m_editing; }

private:
    void OnModify();
    void ShowValues();
    void EnableControls(bool on);

    std::array<CQOR_Input*, kInputs> m_inputs{};
    CQOR_ComboBox* m_borders = nullptr;
    CQOR_ComboBox* m_signatures = nullptr;
    QPushButton* m_modify = nullptr;
    bool m_editing = false;
};
