#pragma once
// "Reports": the three deposit reports, previewed beside the dialog or printed.

#include "depositreport.h"

#include <QDialog>

#include <functional>
#include <string>

class CPrinterCombo;
class CReportPreviewWnd;
class QComboBox;
class QLabel;
class QPushButton;

class CDepositReportsDlg : public QDialog {
    Q_OBJECT
public:
    // Hands the finished print file to its destination; 1 when delivered.
    using Delivery = std::function<int(const std::string& file, const std::string& destination)>;

    explicit CDepositReportsDlg(QWidget* parent = nullptr);
    ~CDepositReportsDlg() override;

    void OnPreview();
    void OnPrint();
    void SetDelivery(Delivery delivery) { m_deliver = std::move(delivery); }

    QComboBox* reportCombo() const { return m_report; }
    CPrinterCombo* printerCombo() const { return m_printer; }
    QLabel* printerLabel() const { return m_printerLabel; }
    CReportPreviewWnd* preview() const { return m_preview; }
    QPushButton* previewButton() const { return m_previewButton; }
    QPushButton* printButton() const { return m_printButton; }
    const std::string& printFile() const { return m_printFile; }

protected:
    void done(int result) override;

private:
    // Writes the chosen report into a new print file; false (with the message) when it cannot.
    bool WriteReport();
    void RemovePrintFile();

    QComboBox* m_report = nullptr;
    CPrinterCombo* m_printer = nullptr;
    QLabel* m_printerLabel = nullptr;
    CReportPreviewWnd* m_preview = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_printButton = nullptr;
    Delivery m_deliver;
    std::string m_printFile;
};
