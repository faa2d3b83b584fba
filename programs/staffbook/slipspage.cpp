/*
 * Fills two lists from the employee's folders under the pay path and opens the double-clicked row
 * as a PDF. Load empties both lists, keeps the number in m_employee and calls ListT4Slips and
 * ListPayStubs, which add to what their list holds and so count on that clearing. A double-click
 * rebuilds the path from m_employee and the row, using the year kept as row key or the stub's file
 * name in the cell, and Open tests the file before it calls the viewer.
 */
#include "slipspage.h"

#include "msgseam.h"
#include "reportctrl.h"
#include "reportdelivery.h"
#include "session.h"
#include "sessionenvironment.h"
#include "taxtable.h"

#include <QIcon>
#include <QResizeEvent>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFirstT4Year = 2011;

std::string payFolder() {
    std::string folder = g_session.payPath;
    // Leaves a lone "/" as it is; "/pay//" becomes "/pay".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Only a number of five letters or digits names a folder of the employee's.
bool namesFolder(const std::string& employee) {
    if (employee.size() != 5)
        return false;
    // With letters and digits alone, neither a slash nor ".." can get into the path built from the
    // number.
    for (char c : employee)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

bool isPdfName(const std::string& name) {
    // Five characters is the least that has a name before the ending: "a.pdf" passes, ".pdf" does
    // not.
    if (name.size() < 5)
        return false;
    std::string ending = name.substr(name.size() - 4);
    for (char& c : ending)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ending == ".pdf";
}

// The file opens and gives its first bytes (a folder or a file the user may not read does not).
bool readable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char byte;
    // Opening a folder for reading succeeds, and it is this read that fails on it. An empty file
    // gives 0 bytes and counts as readable.
    const ssize_t got = ::read(fd, &byte, 1);
    ::close(fd);
    return got >= 0;
}

int selectedRow(CReportCtrl* list) {
    if (list->CountRows(RPT_SELECTED) != 1)
        return -1;
    return list->FindNextRow(RPT_SELECTED, -1);
}

} // namespace

CSlipsPage::CSlipsPage(QWidget* parent)
    : QWidget(parent), m_t4(new CReportCtrl(this)), m_stubs(new CReportCtrl(this)) {
    m_t4->setObjectName("t4Slips");
    m_stubs->setObjectName("payStubs");
    const QIcon pdf("resource/pdf.ico");
    for (CReportCtrl* list : {m_t4, m_stubs}) {
        list->ModifyStyle(0, LVS_SINGLESEL | LVS_SHOWSELALWAYS);
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
        list->SetImageList({pdf});
    }
    m_t4->setIconSize(QSize(32, 32));
    m_t4->AddColumn({"Year", '@', 15, ""});
    m_stubs->AddColumn({"Stub", '@', 30, ""});
    connect(m_t4, &QAbstractItemView::doubleClicked, this, [this] { OnT4DoubleClick(); });
    connect(m_stubs, &QAbstractItemView::doubleClicked, this, [this] { OnStubDoubleClick(); });
}

void CSlipsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = event->size().width(), h = event->size().height();
    m_t4->setGeometry(10, 18, 200, std::max(0, h - 18 - 5));
    m_stubs->setGeometry(220, 18, std::max(0, w - 220 - 5), std::max(0, h - 18 - 5));
    m_stubs->FitColumnsToClient(1, 0);
}

std::string CSlipsPage::T4Folder(const std::string& employee) {
    if (!namesFolder(employee))
        return {};
    return payFolder() + "/PAYT4s." + g_session.payClient + "/" + employee;
}

std::string CSlipsPage::StubFolder(const std::string& employee) {
    if (!namesFolder(employee))
        return {};
    return payFolder() + "/PAYSTUBS." + g_session.payClient + "/" + employee;
}

void CSlipsPage::Load(const std::string& employee) {
    for (CReportCtrl* list : {m_t4, m_stubs})
        while (list->GetRowCount() > 0)
            list->DeleteRow(0, false);
    m_employee = employee;
    if (m_employee.empty())
        return;
    ListT4Slips();
    ListPayStubs();
}

void CSlipsPage::ListT4Slips() {
    const std::string folder = T4Folder(m_employee);
    // With an error_code the file system calls report a failure as a result instead of throwing,
    // so an unreachable folder leaves the list empty.
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return;
    // Looks one year past the tax year in force: with 2024 in force the loop tries 2025, 2024 and
    // so on down to 2011, so the newest slip stands first.
    const int newest = g_taxYear.taxYear + 1;
    for (int year = newest; year >= kFirstT4Year; --year) {
        const std::string name = std::to_string(year) + ".pdf";
        if (!fs::exists(folder + "/" + name, error))
            continue;
        const int row = m_t4->InsertRow(m_t4->GetRowCount(), std::to_string(year).c_str());
        // The double-click builds the file name again from this key.
        m_t4->SetRowKey(row, year);
        m_t4->SetItemImage(row, 0, 0);
    }
}

void CSlipsPage::ListPayStubs() {
    const std::string folder = StubFolder(m_employee);
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return;
    // A failure midway ends the loop and keeps the rows found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!isPdfName(name))
            continue;
        // Each name goes in at the top, so the rows reverse the order in which the directory gives
        // its entries, which is unspecified.
        const int row = m_stubs->InsertRow(0, name.c_str());
        m_stubs->SetItemImage(row, 0, 0);
    }
}

void CSlipsPage::Open(const std::string& path, const std::string& name) {
    if (!readable(path)) {
        msg_box("Unable to read PDF, check permissions", path);
        return;
    }
    pdfview_open(path.c_str(), name.c_str(), g_session.payAlone ? 0 : 2, 0, 0);
}

void CSlipsPage::OnT4DoubleClick() {
    const int row = selectedRow(m_t4);
    const std::string folder = T4Folder(m_employee);
    if (row < 0 || folder.empty())
        return;
    const std::string name = std::to_string(m_t4->GetRowKey(row)) + ".pdf";
    Open(folder + "/" + name, name);
}

void CSlipsPage::OnStubDoubleClick() {
    const int row = selectedRow(m_stubs);
    const std::string folder = StubFolder(m_employee);
    if (row < 0 || folder.empty())
        return;
    const std::string name = m_stubs->GetItemText(row, 0);
    Open(folder + "/" + name, name);
}
