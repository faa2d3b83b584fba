/*
 * Lets the user choose a report definition, a sort order and a few limits, and runs the definition
 * into the open print job or into a spreadsheet. A change of report type is the central event: it
 * collects the definitions of that type, refills the names and drops the limits. m_limits is the
 * real list and the table is redrawn from it after each change, so row i is limit i. The limit
 * dialog edits its own copy, which the page takes over after OK alone. Export opens its job and
 * then goes through the same Generate as the other outputs.
 */
#include "userdefinedpage.h"

#include "ansitext.h"
#include "combobox.h"
#include "datapath.h"
#include "input.h"
#include "msgseam.h"
#include "pagehelpers.h"
#include "report.h"
#include "numtext.h"
#include "text.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Strips spaces at both ends, not tabs or other white space. For two spaces, NET PAY and one more
// space, the first letter is at 2 and the last at 8, so 8 - 2 + 1 = 7 characters are kept.
std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    // Text of nothing but spaces has no first position, and substr would throw on npos.
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Moves a file, copying it when the folders lie on different file systems.
bool moveFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // On POSIX a rename silently replaces an existing target, so the caller has to check for one
    // beforehand.
    fs::rename(from, to, ec);
    if (!ec)
        return true;
    // Reached when the rename failed, for instance across file systems. Without an overwrite
    // option an existing target makes the copy fail, and the source is then kept.
    if (!fs::copy_file(from, to, fs::copy_options::none, ec))
        return false;
    // The copy already stands at the target, so a source that cannot be removed does not turn the
    // move into a failure.
    fs::remove(from, ec);
    return true;
}

} // namespace

CReportLimitDlg::CReportLimitDlg(int type, const ReportLimit& limit, QWidget* parent)
    : QDialog(parent), m_type(type), m_limit(limit) {
    setWindowTitle(QStringLiteral("Report Limit"));
    auto* form = new QFormLayout(this);
    m_field = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    // Field numbers start at 1, as 0 stands for no field chosen. The number is stored as the code
    // of the entry, so leaving out a blank title does not shift the others: if 2 is blank, the
    // codes are 1 and 3.
    for (int n = 1; n < reportcat_size(type); ++n) {
        const std::string title = trimmed(reportcat_title(type, n));
        if (!title.empty())
            m_field->AddItem(std::to_string(n), title);
    }
    form->addRow(QStringLiteral("Field"), m_field);
    m_min = new CQOR_Input(this);
    m_max = new CQOR_Input(this);
    form->addRow(QStringLiteral("Minimum"), m_min);
    form->addRow(QStringLiteral("Maximum"), m_max);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &CReportLimitDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A new limit starts with no field, so OnOK can tell that none was chosen.
    m_field->setCurrentIndex(-1);
    if (limit.field > 0)
        page_selectCode(m_field, std::to_string(limit.field));
    // The inputs get the format of the field before they get the values, so the old limits are
    // shown in the right format.
    OnFieldChange();
    m_min->SetValue(limit.minimum);
    m_max->SetValue(limit.maximum);
    // Connected last, so the selection made above does not run the handler a second time.
    connect(m_field, &QComboBox::currentIndexChanged, this, [this](int) { OnFieldChange(); });
}

// Gives both inputs the format of the chosen field. With no field the code is empty, atoi gives 0,
// and the format @ is used without asking the catalogue. Type A gets a length of 5, the others 15.
void CReportLimitDlg::OnFieldChange() {
    const int n = std::atoi(page_code(m_field).c_str());
    const char type = n > 0 ? reportcat_fieldType(m_type, n) : '@';
    for (CQOR_Input* input : {m_min, m_max})
        input->SetFormat(type, type == 'A' ? 5 : 15, 0);
}

void CReportLimitDlg::OnOK() {
    if (m_field->currentIndex() < 0) {
        msg_box("Please select a field", "Field");
        return;
    }
    const std::string low = page_value(m_min), high = page_value(m_max);
    // One end may stay empty, which leaves that side of the range open; both empty would limit
    // nothing.
    if (low.empty() && high.empty()) {
        msg_box("Please specify an minimum or maximum value", "Value Missing");
        return;
    }
    // Written after both checks, so a refused OK leaves m_limit as it was. Each value is cut to at
    // most 40 characters.
    m_limit.field = std::atoi(page_code(m_field).c_str());
    m_limit.minimum = low.substr(0, 40);
    m_limit.maximum = high.substr(0, 40);
    accept();
}

CUserDefinedPage::CUserDefinedPage(QWidget* parent) : CReportPage(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_type = page_addList(this, form, "Report Type",
                          {{"1", "Monthly Summary"}, {"2", "Yearly Summary"}, {"3", "Employee"}, {"4", "Year to Date"}},
                          "1");
    m_name = page_addList(this, form, "Report Name", {}, "");
    m_sort = page_addList(this, form, "Sort Order", {{"A", "Alphabetic"}, {"N", "Numeric"}}, "A");
    m_list = new QTableWidget(0, 3, this);
    m_list->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Lower"), QStringLiteral("Upper")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_edit = new QPushButton(QStringLiteral("Edit"), this);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    for (QPushButton* b : {m_add, m_edit, m_remove})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(m_add, &QPushButton::clicked, this, &CUserDefinedPage::OnAddLimit);
    connect(m_edit, &QPushButton::clicked, this, &CUserDefinedPage::OnEditLimit);
    connect(m_remove, &QPushButton::clicked, this, &CUserDefinedPage::OnRemoveLimit);
    // Connected after the type list was filled, so building the page does not read any folder. The
    // first run comes from Init, once m_folder is known.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int) { OnTypeChange(); });
    // The default shows the dialog modally. It is a replaceable member, so a caller can drive the
    // dialog without a user; true means that the limit is to be taken over.
    runLimit = [](CReportLimitDlg& dialog) { return dialog.exec() == QDialog::Accepted; };
}

void CUserDefinedPage::Init(const PayReportContext& context) {
    m_folder = db_dataDirectory();
    m_payAlone = context.payAlone;
    // Must follow the two assignments, since it reads both the folder and the flag.
    OnTypeChange();
}

int CUserDefinedPage::type() const {
    return std::atoi(page_code(m_type).c_str());
}

void CUserDefinedPage::OnTypeChange() {
    const int t = type();
    const std::string extension = std::string(".") + reportdef_extension(t);
    std::error_code ec;
    // Both folders are brought to canonical form before they are compared, so a link or a relative
    // path to the same place is not taken for another folder.
    const fs::path data = fs::weakly_canonical(m_folder, ec);
    const fs::path here = fs::current_path(ec);
    if (m_payAlone && !m_folder.empty() && fs::weakly_canonical(here, ec) != data) {
        for (const auto& e : fs::directory_iterator(here, ec)) {
            if (!e.is_regular_file() || e.path().extension() != extension)
                continue;
            const fs::path target = data / e.path().filename();
            // The definition in the data folder wins. The other file stays where it is, the user
            // is told, and the loop goes on with the next file.
            if (fs::exists(target)) {
                msg_box(num_printf("%s already exists in the data folder, not moved", e.path().filename().c_str()));
                continue;
            }
            moveFile(e.path(), target);
        }
    }
    m_name->ClearItems(1);
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& e : fs::directory_iterator(data, ec)) {
        if (!e.is_regular_file() || e.path().extension() != extension)
            continue;
        ReportDefinition d;
        // A definition that cannot be read for this type is left out of the list without a
        // message.
        if (reportdef_read(t, e.path().c_str(), &d))
            found.emplace_back(e.path().filename().string(), d.name);
    }
    // A folder is read in no particular order. Sorting the pairs orders them by file name, which
    // also is the code of the entry.
    std::sort(found.begin(), found.end());
    for (const auto& [file, name] : found)
        m_name->AddItem(file, name);
    // No name is preselected, so HasReport is false until the user picks one.
    m_name->setCurrentIndex(-1);
    // A limit refers to a field by its number in the catalogue of one type; under another type the
    // same number can mean a different field.
    m_limits.clear();
    FillLimitList();
}

// Makes the table match m_limits. Placing an item in a filled cell deletes the old one, and
// lowering the row count drops the surplus rows.
void CUserDefinedPage::FillLimitList() {
    m_list->setRowCount(static_cast<int>(m_limits.size()));
    for (size_t i = 0; i < m_limits.size(); ++i) {
        const ReportLimit& l = m_limits[i];
        const int row = static_cast<int>(i);
        m_list->setItem(row, 0, new QTableWidgetItem(ui_fromAnsi(trimmed(reportcat_title(type(), l.field)))));
        // Leading zeros are dropped for display alone: 00002 is shown as 2, while m_limits keeps
        // the full text for the report.
        m_list->setItem(row, 1, new QTableWidgetItem(ui_fromAnsi(text_skipLeadingZeros(l.minimum.c_str()))));
        m_list->setItem(row, 2, new QTableWidgetItem(ui_fromAnsi(text_skipLeadingZeros(l.maximum.c_str()))));
    }
}

int CUserDefinedPage::SelectedRow() const {
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // Several selected rows count as none, because edit and remove work on exactly one.
    return rows.size() == 1 ? rows.first().row() : -1;
}

void CUserDefinedPage::OnAddLimit() {
    // Checked before the dialog opens, so the user does not fill in a limit that could not be
    // added.
    if (m_limits.size() >= kReportLimits) {
        msg_box("Maximum number of limits reached", "Maximum");
        return;
    }
    CReportLimitDlg dialog(type(), ReportLimit{}, this);
    if (!runLimit(dialog))
        return;
    m_limits.push_back(dialog.limit());
    FillLimitList();
}

void CUserDefinedPage::OnEditLimit() {
    const int row = SelectedRow();
    if (row < 0 || row >= static_cast<int>(m_limits.size())) {
        msg_box("Please select limit to edit", "Edit");
        return;
    }
    // The dialog gets a copy of the limit, so cancelling leaves the list untouched, and an
    // accepted edit keeps its place in it.
    CReportLimitDlg dialog(type(), m_limits[static_cast<size_t>(row)], this);
    if (!runLimit(dialog))
        return;
    m_limits[static_cast<size_t>(row)] = dialog.limit();
    FillLimitList();
}

void CUserDefinedPage::OnRemoveLimit() {
    const int row = SelectedRow();
    if (m_limits.empty() || row < 0 || row >= static_cast<int>(m_limits.size())) {
        msg_box("Please select limit to Remove", "Delete");
        return;
    }
    // The limits behind this one move up, and the redraw brings the row numbers back in step with
    // them.
    m_limits.erase(m_limits.begin() + row);
    FillLimitList();
}

bool CUserDefinedPage::HasReport() const {
    return m_name->currentIndex() >= 0;
}

void CUserDefinedPage::Generate(const PayReportContext& context) {
    if (!HasReport())
        return;
    // The code of the name is the file name without its folder, and the sort order goes along as
    // the single letter A or N.
    userreport_run(context, type(), m_name->itemCode(m_name->currentIndex()), page_code(m_sort).c_str()[0],
                   m_limits);
}

void CUserDefinedPage::Export(const PayReportContext& context, const std::string& path) {
    // The file name has to be in place before the job is started, because the start takes no path
    // of its own.
    g_reportOutput.spreadsheet.fileName = path;
    // If the job does not start, nothing is generated, and the job is not ended either, since none
    // is open.
    if (report_startJob(ReportToSpreadsheet) != ReportStarted)
        return;
    Generate(context);
    report_endJob();
}
