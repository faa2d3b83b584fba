#pragma once
// "Blank Cheques": the number of cheques, the starting number and the printer; Print prints
// the run and the dialog stays open.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CPrinterCombo;
class CQOR_Input;
class QPushButton;

class CBlankChequesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBlankChequesDlg(QWidget* parent = nullptr);
    ~CBlankChequesDlg() override;

    // The session, the company header, the printers and the cheque print settings.
    void Start();

    // Hands the print file to its destination, for tests; empty delivers to the combo's.
    using Delivery = std::function<int(const std::string& printFile)>;
    void SetDelivery(Delivery delivery) { m_deliver = std::move(delivery); }

    void OnPrint();

    CQOR_Input* countInput() const { return m_count; }
    CQOR_Input* startInput() const { return m_start; }
    CPrinterCombo* destination() const { return m_printer; }
    QPushButton* printButton() const { return m_print; }

private:
    CQOR_Input* m_count = nullptr;
    CQOR_Input* m_start = nullptr;
    CPrinterCombo* m_printer = nullptr;
    QPushButton* m_print = nullptr;
    Delivery m_deliver;
    std::vector<std::string> m_printFiles; // removed when the dialog goes
};
