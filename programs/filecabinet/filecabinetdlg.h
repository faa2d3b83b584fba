#pragma once
// The payroll documents window: the stored pay stubs and T4 slips of one employee or all, by
// time period, opened in the PDF viewer or mailed; and the "Select Email Option" dialog.

#include "cabinetdocuments.h"
#include "cabinetfiles.h"
#include "cabinetmail.h"
#include "emailoptions.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQOR_ComboBox;
class CReportCtrl;
class QLabel;
class QPushButton;
class QRadioButton;

// Places and shows the buttons in one row 8 units above the bottom edge with 4-unit gaps, the
// last one half the width; a single button is centred. Returns the count.
int dlg_layoutButtonRowEx(QWidget* dialog, int left, int top, int right, int bottom, int width, int height,
                          const std::vector<QWidget*>& buttons);

class CSelectEmailOptionDlg : public QDialog {
    Q_OBJECT
public:
    CSelectEmailOptionDlg(QWidget* parent, const EmailOptionState& state);

    bool combine() const { return m_combined; }
    bool ownProgram() const { return m_ownProgram; }
    QRadioButton* combineButton() const { return m_combine; }
    QRadioButton* separateButton() const { return m_separate; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* sendUsingButton() const { return m_sendUsing; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void Finish(bool ownProgram);

    QRadioButton* m_combine = nullptr;
    QRadioButton* m_separate = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_sendUsing = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_combined = false, m_ownProgram = false;
};

class CPayrollDocumentsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPayrollDocumentsDlg(QWidget* parent = nullptr);
    ~CPayrollDocumentsDlg() override;

    void OnTypeChange();
    void OnApply();
    void OnOpen();
    void OnEmailDocuments();

    // The option dialog's answer: false for Cancel. Tests replace it.
    struct EmailChoice {
        bool send = false, combine = false, ownProgram = false;
    };
    using OptionChooser = std::function<EmailChoice(const EmailOptionState&)>;
    void setOptionChooser(OptionChooser chooser) { m_chooser = std::move(chooser); }
    // The senders: by the server (false = own program). Tests replace them.
    using Sender = std::function<bool(const CabinetMail&, bool ownProgram)>;
    void setSender(Sender sender) { m_sender = std::move(sender); }

    CQOR_ComboBox* typeCombo() const { return m_type; }
    CQOR_ComboBox* employeeCombo() const { return m_employee; }
    CQOR_ComboBox* periodCombo() const { return m_period; }
    CReportCtrl* list() const { return m_list; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* emailButton() const { return m_email; }
    const std::vector<CabinetDocument>& documents() const { return m_documents; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();
    std::vector<int> SelectedDocuments() const;
    CabinetMail Message(const std::vector<int>& documents, const std::string& recipient, bool ownProgram);
    EmailChoice ChooseOption(const EmailOptionState& state);

    CCabinetFiles m_files;
    CQOR_ComboBox* m_type = nullptr;
    CQOR_ComboBox* m_employee = nullptr;
    CQOR_ComboBox* m_period = nullptr;
    QPushButton* m_apply = nullptr;
    CReportCtrl* m_list = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_email = nullptr;
    QPushButton* m_close = nullptr;
    std::vector<CabinetDocument> m_documents;
    OptionChooser m_chooser;
    Sender m_sender;
    bool m_askedMailProgram = false;
};
