/*
 * Lets a user find an employee by name and returns the chosen number to a C caller.
 * py_employeeSearch opens the employee master and its name index, runs the dialog and closes them
 * again; they must stay open while it runs, because each search reads them. OnSearch fills the
 * list from the index, and OnSelect keeps the number of the selected row and ends the dialog.
 */
#include "employeesearchdlg.h"

#include "exportframe.h"
#include "lookupedit.h"
#include "qorcommon.h"

#include "combobox.h"
#include "datapath.h"
#include "isam.h"
#include "msgseam.h"
#include "paymast.h"
#include "reportctrl.h"
#include "text.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kNameLength = 50;
// An index key is the name followed by 4 bytes of record address.
constexpr int kNameKeyLength = kNameLength + 4;

// Field numbers in the employee master record.
enum SearchField { kAddress = 2, kPhone = 5, kTermDate = 19 };

// Takes its text by value because it is lowered in place; the caller's string stays as it was.
std::string lowered(std::string text) {
    text_toLower(text.data());
    return text;
}

} // namespace

CEmployeeSearchDlg::CEmployeeSearchDlg(QWidget* owner) : QDialog(owner) {
    setObjectName("CEmployeeSearchDlg");
    setWindowTitle("Employee Search");
    auto* limits = new QGroupBox("Limits", this);
    name_ = new CLookupEdit(limits);
    name_->setObjectName("5028");
    name_->SetFormat('@', kNameLength, 0);
    active_ = new CQOR_ComboBox(limits, CQOR_ComboBox::KindDropList);
    active_->setObjectName("5030");
    search_ = new QPushButton("&Search", limits);
    search_->setObjectName("5033");
    search_->setAutoDefault(false);
    auto* limitsGrid = new QGridLayout(limits);
    limitsGrid->addWidget(new QLabel("Employee Name", limits), 0, 0);
    limitsGrid->addWidget(name_, 0, 1);
    limitsGrid->addWidget(new QLabel("Active Only", limits), 0, 2);
    limitsGrid->addWidget(active_, 0, 3);
    limitsGrid->addWidget(search_, 0, 4);

    list_ = new CReportCtrl(this);
    list_->setObjectName("5035");
    list_->ModifyStyle(0, LVS_SINGLESEL);
    select_ = new QPushButton("Select", this);
    select_->setObjectName("5037");
    select_->setAutoDefault(false);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    cancel->setAutoDefault(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(limits, 0, 0, 1, 3);
    grid->addWidget(list_, 1, 0, 1, 3);
    grid->addWidget(select_, 2, 1);
    grid->addWidget(cancel, 2, 2);
    grid->setColumnStretch(0, 1);
    resize(620, 420);

    // The order is fixed by use: OnSearch fills columns 0 to 3 by number, and OnSelect reads the
    // employee number from column 0.
    const struct {
        const char* title;
        int type;
        int width;
    } columns[] = {{"#", 'A', 5}, {"Name", '@', 18}, {"Address", '@', 18}, {"Phone", '@', 12}};
    for (const auto& c : columns) {
        CReportColumnDef definition;
        definition.title = c.title;
        definition.type = c.type;
        definition.width = c.width;
        list_->AddColumn(definition);
    }
    list_->SetGridLines(true);
    active_->AddItem("Y", "Yes");
    active_->AddItem("N", "No");
    active_->SetValue("Y");

    connect(search_, &QPushButton::clicked, this, &CEmployeeSearchDlg::OnSearch);
    connect(select_, &QPushButton::clicked, this, &CEmployeeSearchDlg::OnSelect);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { OnSelect(); });
    name_->setFocus();
}

// Walks the whole name index in key order and lists the employees that pass both limits. An empty
// name matches everyone, and a first character other than 'N' limits the list to active employees.
void CEmployeeSearchDlg::OnSearch() {
    const bool activeOnly = active_->GetValue()[0] != 'N';
    list_->DeleteRows(RPT_ALL);
    const std::string pattern = lowered(name_->GetValueStr());
    char key[kNameKeyLength + 1] = {};
    // Both calls fill the key and return the record's address; 0 ends the walk.
    for (long address = FRSKEY(EMPSEARCH_NAME_INDEX, key); address != 0;
         address = NXTKEY(EMPSEARCH_NAME_INDEX, key)) {
        // Only the name counts, never the record address the duplicates carry after it.
        const std::string name = lowered(std::string(key, kNameLength));
        // The name is tested on the key alone, before the master record is unpacked.
        if (!pattern.empty() && text_findPattern(pattern.c_str(), name.c_str(), 1) == 0)
            continue;
        CProceduralRecord& record = paymast_record();
        // The address must be set before unpacking, as it tells which employee the field calls
        // below refer to.
        record.address = address;
        paymast_unpackFields(1);
        // A termination date other than zero marks an employee as no longer active. Blank text
        // converts to 0 and so counts as active.
        if (activeOnly && std::atol(paymast_field(kTermDate)) != 0)
            continue;
        const int row = list_->InsertRow(-1, paymast_field(EMP_NUMBER));
        list_->SetCellText(row, 1, paymast_field(EMP_NAME));
        list_->SetCellText(row, 2, paymast_field(kAddress));
        list_->SetCellText(row, 3, paymast_field(kPhone));
    }
}

// Needs exactly one selected row; otherwise it asks for one and the dialog stays open. A double
// click in the list comes here too.
void CEmployeeSearchDlg::OnSelect() {
    if (list_->CountRows(RPT_SELECTED) != 1) {
        msg_box("Please select an Employee", "Employee", MsgOk);
        return;
    }
    const int row = list_->FindNextRow(RPT_SELECTED, -1);
    chosen_ = list_->GetCellValueBuf(row, 0);
    // Calls done directly because accept is overridden to do nothing, so that Enter cannot close
    // the dialog.
    QDialog::done(QDialog::Accepted);
}

extern "C" {

// The returned pointer stays valid, but the next call overwrites its text. It is empty after a
// cancel or without an application, and holds at most 7 characters.
const char* py_employeeSearch(const char* dataPath, const char* client, const char*) {
    // Owned by the employee search: the chosen number until the next call.
    static char result[8];
    result[0] = '\0';
    if (!common_haveApplication())
        return result;
    // Remembers whether this call started the kit, because only then is it shut down at the end.
    const bool started = common_startKit(CommonKitBracket::Tree, 8, 8, 4) == 0;
    MKN_SETUP(dataPath ? dataPath : "", client ? client : "");
    db_openFile("paymast", EMPSEARCH_DATA, 3);
    db_openFile("paynidx", EMPSEARCH_NAME_INDEX, 3);
    {
        // The inner block destroys the dialog before its files are closed.
        CEmployeeSearchDlg dialog(QApplication::activeWindow());
        if (dialog.exec() == QDialog::Accepted)
            std::snprintf(result, sizeof result, "%s", dialog.chosen().c_str());
    }
    CLSFIL(EMPSEARCH_DATA, 3);
    CLSFIL(EMPSEARCH_NAME_INDEX, 3);
    if (started)
        CLISAM();
    return result;
}

} // extern "C"
