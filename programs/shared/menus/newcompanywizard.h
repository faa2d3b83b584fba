#pragma once
// "Create Company": the wizard that gathers a new company's name, address, province, client
// number and password, then creates the client's files.

#include "payname.h"

#include <QWizard>
#include <QWizardPage>

#include <string>

class CQOR_ComboBox;
class CQOR_Input;
class QLabel;

class CWizWelcome : public QWizardPage {
    Q_OBJECT
public:
    explicit CWizWelcome(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

class CWizCompany : public QWizardPage {
    Q_OBJECT
public:
    explicit CWizCompany(CompanyHeader* header, QWidget* parent = nullptr);
    bool validatePage() override;
    int province() const { return m_province; }
    const char* provinceCode() const;

    CQOR_Input* name = nullptr;
    CQOR_Input* address = nullptr;
    CQOR_Input* city = nullptr;
    CQOR_ComboBox* provinceCombo = nullptr;
    CQOR_Input* postalCode = nullptr;
    CQOR_Input* phone = nullptr;
    CQOR_Input* contact = nullptr;
    CQOR_Input* businessNumber = nullptr;

private:
    CompanyHeader* m_header;
    int m_province = 0;
};

class CWizCompanyID : public QWizardPage {
    Q_OBJECT
public:
    CWizCompanyID(std::string folder, std::string* number, QWidget* parent = nullptr);
    void initializePage() override;
    bool validatePage() override;

    CQOR_Input* clientNumber = nullptr;

private:
    std::string m_folder;
    std::string* m_number;
};

class CWizPassword : public QWizardPage {
    Q_OBJECT
public:
    explicit CWizPassword(std::string* password, QWidget* parent = nullptr);
    bool validatePage() override;

    CQOR_Input* password = nullptr;
    CQOR_Input* confirm = nullptr;

private:
    std::string* m_password;
};

class CNewCompanyWizard : public QWizard {
    Q_OBJECT
public:
    explicit CNewCompanyWizard(const std::string& folder, QWidget* parent = nullptr);

    CWizWelcome* welcome = nullptr;
    CWizCompany* company = nullptr;
    CWizCompanyID* companyId = nullptr; // null when the folder holds no client yet
    CWizPassword* passwordPage = nullptr;

    const std::string& clientNumber() const { return m_number; }
    // After Finish: completes the header and creates the client; true when it was created.
    bool createClient();

private:
    std::string m_folder;
    CompanyHeader m_header{};
    std::string m_number = "01";
    std::string m_password;
};

// Runs the wizard over the data folder; true when a client was created.
bool newcompany_run(QWidget* parent, const std::string& folder);
