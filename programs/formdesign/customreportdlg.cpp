/*
 * Lets the user compose a report from catalogue fields and calculated columns and keeps it as a
 * definition file. Start must run first: it opens the session, loads the code tables, asks for the
 * report type and fills the field list, which the other steps rely on. The two lists and the table
 * are the working state; saving collects a definition from them, loading clears and refills them.
 * The running width is kept beside the chosen columns, so each path that adds or removes a column
 * must adjust it.
 */
#include "customreportdlg.h"

#include "ansitext.h"
#include "datapath.h"
#include "deductionfile.h"
#include "deductiontable.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "paycodefile.h"
#include "paycodetable.h"
#include "payname.h"
#include "session.h"
#include "sessionenvironment.h"
#include "setupdialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// Start hands these to the two code files, which are open just while their tables are loaded.
constexpr int kPayCodeFile = 31, kPayCodeKey = 32;
constexpr int kDeductionFile = 30, kDeductionKey = 33;

// The default branch takes the yearly type and any unknown value, so the caller always gets a text
// to print.
const char* typeTitle(int type) {
    switch (type) {
    case ReportYearToDate:
        return "Year-to-Date Report";
    case ReportEmployee:
        return "Employee Report";
    case ReportMonthly:
        return "Monthly Summary";
    default:
        return "Yearly Summary";
    }
}

} // namespace

// Builds the widgets and their connections without touching data; the field list stays empty until
// Start knows the type.
CCustomReportDlg::CCustomReportDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Custom Report Setup"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("All Fields"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("On Custom"), this), 0, 2);
    m_all = new QListWidget(this);
    // Extended selection lets Add and Del work on several fields in one click.
    m_all->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_custom = new QListWidget(this);
    m_custom->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(m_all, 1, 0);
    auto* middle = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral("&Add"), this);
    auto* del = new QPushButton(QStringLiteral("&Del"), this);
    middle->addStretch();
    middle->addWidget(add);
    middle->addWidget(del);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_custom, 1, 2);
    m_widthLabel = new QLabel(QStringLiteral("Width:"), this);
    grid->addWidget(m_widthLabel, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Calculations"), this), 3, 0);
    m_calculations = new QTableWidget(0, 2, this);
    m_calculations->setHorizontalHeaderLabels({QStringLiteral("Calculation"), QStringLiteral("Title")});
    m_calculations->setColumnWidth(0, 200);
    m_calculations->setColumnWidth(1, 70);
    m_calculations->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_calculations->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells are not editable because OnSave reads the calculation back from their text.
    m_calculations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_calculations->verticalHeader()->hide();
    grid->addWidget(m_calculations, 4, 0, 1, 3);
    auto* calcButtons = new QHBoxLayout;
    m_addCalculation = new QPushButton(QStringLiteral("Add"), this);
    m_delCalculation = new QPushButton(QStringLiteral("Del"), this);
    calcButtons->addWidget(m_addCalculation);
    calcButtons->addWidget(m_delCalculation);
    calcButtons->addStretch();
    grid->addLayout(calcButtons, 5, 0, 1, 3);
    m_byDepartment = new QCheckBox(QStringLiteral("Report by Department"), this);
    m_pagePer = new QCheckBox(QStringLiteral("One Department / Page"), this);
    // Shown again by Start for monthly reports. For the other types they stay hidden and
    // unchecked, which makes OnSave store grouping 0.
    m_byDepartment->hide();
    m_pagePer->hide();
    grid->addWidget(m_byDepartment, 6, 0);
    grid->addWidget(m_pagePer, 6, 2);
    auto* bottom = new QHBoxLayout;
    auto* load = new QPushButton(QStringLiteral("&Load"), this);
    auto* save = new QPushButton(QStringLiteral("&Save"), this);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    bottom->addStretch();
    bottom->addWidget(load);
    bottom->addWidget(save);
    bottom->addWidget(close);
    grid->addLayout(bottom, 7, 0, 1, 3);
    connect(add, &QPushButton::clicked, this, &CCustomReportDlg::OnAddFields);
    connect(del, &QPushButton::clicked, this, &CCustomReportDlg::OnDelFields);
    // A double click has already selected its row, so the handler for the button can be used as it
    // is.
    connect(m_all, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OnAddFields(); });
    connect(m_custom, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OnDelFields(); });
    connect(m_addCalculation, &QPushButton::clicked, this, &CCustomReportDlg::OnAddCalculation);
    connect(m_delCalculation, &QPushButton::clicked, this, &CCustomReportDlg::OnDelCalculation);
    // The signal also comes when LoadFile sets the box, so the second box follows there too.
    connect(m_byDepartment, &QCheckBox::toggled, this, [this](bool) { OnByDepartment(); });
    connect(load, &QPushButton::clicked, this, &CCustomReportDlg::OnLoad);
    connect(save, &QPushButton::clicked, this, &CCustomReportDlg::OnSave);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // By default each runner shows its dialog and waits. They are set here so that a test can
    // replace them before it calls Start.
    runType = [](CSelectReportTypeDlg& d) { return d.exec() == QDialog::Accepted; };
    runCalculation = [](CEnterCalculationDlg& d) { return d.exec() == QDialog::Accepted; };
    runSave = [](CSaveCustomDlg& d) { return d.exec() == QDialog::Accepted; };
    runLoad = [](CLoadReportFileDlg& d) { return d.exec() == QDialog::Accepted; };
}

CCustomReportDlg::~CCustomReportDlg() {
    // A dialog that was never started has opened nothing and must not close the files.
    if (m_filesOpen)
        CLISAM();
}

// The order matters: the session supplies the path and client that the following calls use. False
// means the type was not chosen; the field list is then empty and the dialog is not ready for use.
bool CCustomReportDlg::Start() {
    session_start("PAY", this, 0x11);
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    INTISAM(12, 40, 4);
    // Noted at once, so that the destructor closes the files even when the type chooser is
    // cancelled.
    m_filesOpen = true;
    payname_loadHeader();
    {
        CPayCodeFile payCodes(kPayCodeFile, kPayCodeKey);
        payCodes.OpenFiles(g_session.payPath.c_str(), g_session.payClient.c_str());
        paycode_loadTable(payCodes);
        payCodes.CloseFiles();
        CDeductionFile deductions(kDeductionFile, kDeductionKey);
        deductions.OpenFiles(g_session.payPath.c_str(), g_session.payClient.c_str());
        deduct_loadTable(deductions);
        deductions.CloseFiles();
    }
    CSelectReportTypeDlg chooser(this);
    if (!runType(chooser))
        return false;
    m_type = reportdef_typeOfMode(chooser.mode());
    // The format %2.2s gives exactly two places for the client: a longer text is cut and a shorter
    // one is padded.
    setWindowTitle(ui_fromAnsi(num_printf("Custom Report Setup - %s - Client %2.2s - %s", typeTitle(m_type),
                                          g_session.payClient.c_str(), g_companyHeader.companyName)));
    if (m_type == ReportMonthly) {
        m_byDepartment->show();
        m_pagePer->show();
        // One department per page needs the report by department, so this box waits until
        // OnByDepartment enables it.
        m_pagePer->setEnabled(false);
    }
    if (m_type == ReportEmployee)
        m_addCalculation->setEnabled(false);
    // Numbers start at 1, as 0 marks an unused place in a definition. Undefined numbers are
    // skipped, so a row's position does not tell its field; the number is kept with the item
    // instead.
    for (int n = 1; n < reportcat_size(m_type); ++n) {
        if (!reportcat_isDefined(m_type, n))
            continue;
        auto* item = new QListWidgetItem(ui_fromAnsi(reportcat_setupText(m_type, n)), m_all);
        item->setData(Qt::UserRole, n);
    }
    ShowWidth();
    return true;
}

// Takes the number before the first full stop, so "12. Name" gives 12. Text without a number there
// gives 0. OnAddFields and OnDelFields depend on the catalogue texts having this form.
int CCustomReportDlg::FieldOf(const QString& text) {
    return text.section('.', 0, 0).trimmed().toInt();
}

// Adds to the present selection without clearing it, so several calls select several fields. False
// means the type has no such field.
bool CCustomReportDlg::SelectField(int field) {
    for (int i = 0; i < m_all->count(); ++i) {
        if (m_all->item(i)->data(Qt::UserRole).toInt() == field) {
            m_all->item(i)->setSelected(true);
            return true;
        }
    }
    return false;
}

// Copies the entry and leaves it in the full list, so a field can be added twice and its width
// then counts twice. A number not in the list changes neither columns nor width.
void CCustomReportDlg::AddField(int field) {
    for (int i = 0; i < m_all->count(); ++i) {
        if (m_all->item(i)->data(Qt::UserRole).toInt() != field)
            continue;
        auto* item = new QListWidgetItem(m_all->item(i)->text(), m_custom);
        item->setData(Qt::UserRole, field);
        m_width += reportcat_width(m_type, field);
        return;
    }
}

void CCustomReportDlg::OnAddFields() {
    for (int i = 0; i < m_all->count(); ++i) {
        if (!m_all->item(i)->isSelected())
            continue;
        // Fifteen columns are the limit, checked before each one. With 13 present and four
        // selected, two are added and then the message comes. The check is here and not in
        // AddField, which LoadFile calls directly.
        if (m_custom->count() > 14) {
            msg_box("Maximum fields reached", "Maximum Fields");
            break;
        }
        AddField(FieldOf(m_all->item(i)->text()));
    }
    m_all->clearSelection();
    ShowWidth();
}

void CCustomReportDlg::OnDelFields() {
    // Goes backwards so that removing a row does not shift those still to be visited.
    for (int i = m_custom->count() - 1; i >= 0; --i) {
        if (!m_custom->item(i)->isSelected())
            continue;
        // Takes off what AddField put on, and must read the text before the item is deleted. The
        // list gives up ownership in takeItem, hence the delete.
        m_width -= reportcat_width(m_type, FieldOf(m_custom->item(i)->text()));
        delete m_custom->takeItem(i);
    }
    ShowWidth();
}

void CCustomReportDlg::ShowWidth() {
    m_widthLabel->setText(ui_fromAnsi(num_printf("Width: %d chars", m_width)));
}

void CCustomReportDlg::OnByDepartment() {
    if (m_byDepartment->isChecked()) {
        m_pagePer->setEnabled(true);
        return;
    }
    // Unchecked as well as disabled, so the box does not come back ticked when departments are
    // chosen again.
    m_pagePer->setChecked(false);
    m_pagePer->setEnabled(false);
}

void CCustomReportDlg::OnAddCalculation() {
    // Checked before the dialog opens, so nobody enters a calculation that cannot be kept.
    if (m_calculations->rowCount() >= kReportCalculations) {
        msg_box("Maximum calculations reached", "Max Calculations");
        return;
    }
    CEnterCalculationDlg dialog(m_type, this);
    if (!runCalculation(dialog))
        return;
    const int row = m_calculations->rowCount();
    m_calculations->insertRow(row);
    // Both cells are always created, because OnSave reads them without testing for a missing item.
    m_calculations->setItem(row, 0, new QTableWidgetItem(ui_fromAnsi(dialog.calculationText())));
    m_calculations->setItem(row, 1, new QTableWidgetItem(ui_fromAnsi(dialog.titleText())));
}

void CCustomReportDlg::OnDelCalculation() {
    const QModelIndexList rows = m_calculations->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        msg_box("Please make a selection");
        return;
    }
    // The table allows one selected row, so the first is the whole selection.
    m_calculations->removeRow(rows.first().row());
}

// Nothing is written until the definition has passed its check. A cancel, a problem or a failed
// write returns with the dialog open and the lists unchanged, so the user can correct and save
// again.
void CCustomReportDlg::OnSave() {
    CSaveCustomDlg dialog(this);
    if (!runSave(dialog))
        return;
    std::vector<int> fields;
    for (int i = 0; i < m_custom->count(); ++i)
        fields.push_back(m_custom->item(i)->data(Qt::UserRole).toInt());
    std::vector<SetupCalculation> rows;
    for (int r = 0; r < m_calculations->rowCount(); ++r)
        rows.push_back({ui_toAnsi(m_calculations->item(r, 0)->text()), ui_toAnsi(m_calculations->item(r, 1)->text())});
    // Grouping is 0 for none, 1 by department and 2 by department with a page for each.
    const int grouping = m_byDepartment->isChecked() ? (m_pagePer->isChecked() ? 2 : 1) : 0;
    ReportDefinition d;
    // An empty text means the definition was built; otherwise the text says what is wrong.
    const std::string problem = reportdef_fromSetup(m_type, dialog.nameText(), grouping, fields, rows, &d);
    if (!problem.empty()) {
        msg_box(problem, "Incorrect");
        return;
    }
    // Nothing is put between directory and name, so the directory must end with its separator. The
    // extension depends on the report type, which is how OnLoad finds files of the same type.
    const std::string path = db_dataDirectory() + dialog.fileText() + "." + reportdef_extension(m_type);
    if (!reportdef_write(m_type, path.c_str(), d)) {
        msg_box("Could not write " + path);
        return;
    }
    msg_box("Report Saved, OK to continue", "Saved");
    accept();
}

void CCustomReportDlg::OnLoad() {
    CLoadReportFileDlg dialog(db_dataDirectory(), reportdef_extension(m_type), this);
    if (!runLoad(dialog))
        return;
    LoadFile(dialog.chosen());
}

// Empties the lists before it looks at the file, so after a failed load the dialog shows an empty
// report and not the former one. The name must include its extension.
void CCustomReportDlg::LoadFile(const std::string& fileName) {
    m_custom->clear();
    m_calculations->setRowCount(0);
    // AddField only adds to the width, so it has to start again from zero.
    m_width = 0;
    const std::string path = db_dataDirectory() + fileName;
    if (!std::filesystem::exists(path)) {
        msg_box("File does not exist", "No File");
        ShowWidth();
        return;
    }
    ReportDefinition d;
    if (!reportdef_read(m_type, path.c_str(), &d)) {
        msg_box("Could not load report");
        ShowWidth();
        return;
    }
    if (m_type == ReportMonthly) {
        // Setting the first box runs OnByDepartment when its state changes, which enables or
        // clears the second. Grouping 2 ticks both, 1 just the first, 0 neither.
        m_byDepartment->setChecked(d.grouping >= 1);
        m_pagePer->setChecked(d.grouping == 2);
    }
    // Unused places hold 0 and are passed over; the others keep their order as columns.
    for (int n : d.fields)
        if (n != 0)
            AddField(n);
    for (int c = 0; c < d.calculationCount; ++c) {
        const ReportCalculation& calc = d.calculations[static_cast<size_t>(c)];
        const int row = m_calculations->rowCount();
        m_calculations->insertRow(row);
        // Shown as text, the form in which OnSave hands calculations back to be checked.
        m_calculations->setItem(row, 0, new QTableWidgetItem(ui_fromAnsi(reportcalc_text(calc))));
        std::string title = calc.title;
        // Removes leading blanks, so "  Net" becomes "Net". A title of blanks alone has no first
        // other character and is erased whole.
        title.erase(0, title.find_first_not_of(' ') == std::string::npos ? title.size() : title.find_first_not_of(' '));
        m_calculations->setItem(row, 1, new QTableWidgetItem(ui_fromAnsi(title)));
    }
    ShowWidth();
}
