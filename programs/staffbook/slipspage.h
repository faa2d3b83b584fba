#pragma once
// The Slips tab: the employee's stored T4 slips (one PDF per tax year) and pay-stub copies, each
// opened in the PDF viewer by a double-click.

#include <QWidget>

#include <string>

class CReportCtrl;

class CSlipsPage : public QWidget {
public:
    explicit CSlipsPage(QWidget* parent = nullptr);

    void Load(const std::string& employee);
    void ListT4Slips();
    void ListPayStubs();
    void OnT4DoubleClick();
    void OnStubDoubleClick();

    // The folders of the employee's slips and stubs; empty for a number that cannot name one.
    static std::string T4Folder(const std::string& employee);
    static std::string StubFolder(const std::string& employee);

    CReportCtrl* t4List() const { return m_t4; }
    CReportCtrl* stubList() const { return m_stubs; }
    const std::string& employee() const { return m_employee; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Open(const std::string& path, const std::string& name);

    CReportCtrl* m_t4;
    CReportCtrl* m_stubs;
    std::string m_employee;
};
