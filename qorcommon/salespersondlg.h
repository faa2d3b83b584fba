#pragma once
// "Salesperson": which salesperson serves this sale, with that salesperson's password when one
// is set.

#include <QDialog>

#include <string>

class CQOR_ComboBox;
class CQOR_Input;
class CSalespersonList;

// Options word of the window: offer "<All>" first (inactive salespersons listed too), and never
// ask for a password.
enum SalespersonOptions { SalespersonOfferAll = 1, SalespersonNoPassword = 2 };

class CSalespersonDlg : public QDialog {
    Q_OBJECT
public:
    CSalespersonDlg(QWidget* owner, const std::string& folder, const std::string& client, int options);
    ~CSalespersonDlg() override;

    CQOR_ComboBox* combo() const { return combo_; }
    CQOR_Input* passwordInput() const { return password_; }
    // After OK: the chosen number, or "All".
    const std::string& result() const { return result_; }

public slots:
    void accept() override;

private:
    void onSelection();

    int options_;
    CSalespersonList* list_;
    CQOR_ComboBox* combo_;
    CQOR_Input* password_;
    std::string chosen_;
    std::string expected_;
    std::string result_;
};
