#pragma once
// The "Email" dialog: address, subject, an optional attachment name and the format, before a
// report goes out by e-mail. The addresses of the client's address book are offered.

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QRadioButton;

// The address lines of the address book "<path>/email.<client>", else "<path>/email.qor": the
// second line of each pair, when it has at least 3 characters.
std::vector<std::string> email_readAddressBook(const std::string& path, const std::string& client);

class CEmailDlg : public QDialog {
    Q_OBJECT
public:
    CEmailDlg(QWidget* owner, const std::string& address, const std::string& subject,
              const std::string& attachment, const std::vector<std::string>& book);

    QComboBox* addressCombo() const { return address_; }
    QLineEdit* subjectEdit() const { return subject_; }
    QLineEdit* attachmentEdit() const { return attachment_; }
    QRadioButton* textButton() const { return text_; }
    QRadioButton* pdfButton() const { return pdf_; }

    std::string address() const;
    std::string subject() const;
    std::string attachment() const;
    std::string format() const { return format_; }

    void onOk();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QComboBox* address_;
    QLineEdit* subject_;
    QLineEdit* attachment_;
    QRadioButton* text_;
    QRadioButton* pdf_;
    std::string format_;
};
