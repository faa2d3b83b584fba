/*
 * Fits the general SQL search window to service orders. The constructor names the files and
 * layouts, OpenTables sets up the tables, and the query built from the mirror yields CtreeDRN
 * values for the orders. FormatCell then turns stored codes into readable cells and looks the
 * customer up in a table of its own, while FindSecondRecord links an order to its package.
 */
#include "serviceordersqlsearch.h"

#include "mirrortables.h"
#include "otherfiles.h"
#include "otherlayouts.h"
#include "reportctrl.h"
#include "sessionenvironment.h"
#include "text.h"
#include "themecolors.h"
#include "typeformat.h"

#include <cstdio>

namespace {
constexpr ColorRef kBlue = rgbColor(1, 77, 225);
}

CServiceOrderSqlSearch::CServiceOrderSqlSearch(int resourceId, QWidget* parent)
    : CSqlSearchDlg(resourceId, parent) {
    moduleKind = SqlSearchInventory;
    mainFile = kOrderFile;
    mainIndex = kOrderIndex;
    secondFile = kPackageFile;
    secondIndex = kPackageIndex;
    thirdFile = kCustomerFile;
    thirdIndex = kCustomerIndex;
    mainFields = &kInvSvcHeaderRecord;
    secondFields = &kInvPkgHeaderRecord;
    keyField = 13;
}

CServiceOrderSqlSearch::~CServiceOrderSqlSearch() = default;

// The main table is not created here and only gets its key, if it is present. The package and
// customer tables are created here, each with its file set before the field table and the key.
void CServiceOrderSqlSearch::OpenTables() {
    if (mainTable)
        mainTable->AddKey(mainIndex, &kInvSvcHeaderRecord.keys[1], "Service Order Key");
    secondTable = std::make_unique<CQOR_CtreeDB>();
    secondTable->SetFile(secondFile, "");
    secondTable->SetFieldTable(&kInvPkgHeaderRecord);
    secondTable->AddKey(secondIndex, &kInvPkgHeaderRecord.keys[1], "Package Header Key");
    m_customers = std::make_unique<CQOR_CtreeDB>();
    m_customers->SetFile(thirdFile, "");
    m_customers->SetFieldTable(&kArMastRecord);
    m_customers->AddKey(thirdIndex, &kArMastRecord.keys[1], "Customer Number Key");
}

std::string CServiceOrderSqlSearch::MirrorTableName() {
    return mirror_clientTable("INV_ServiceHeader_", g_session.invClient);
}

// The t1 alias is used only when mirror is set; both forms select the same column from the same
// table.
std::string CServiceOrderSqlSearch::SelectClause() {
    const std::string orders = mirror_clientTable("INV_ServiceHeader_", g_session.invClient);
    return mirror ? "SELECT t1.CtreeDRN FROM " + orders + " t1" : "SELECT CtreeDRN FROM " + orders;
}

void CServiceOrderSqlSearch::AddFilters() {
    AddFilter(SideMain, 4, "Account", -1, -1, nullptr);
    if (mirror)
        AddFilter(SideMain, 6, "Date", -1, -1, nullptr);
}

void CServiceOrderSqlSearch::AddColumns() {
    AddColumn(SideMain, 13, "Number", '@', 7);
    // The account over its name: room for a name, not only the number.
    AddColumn(SideMain, 4, "Customer", 'A', 20);
    AddColumn(SideMain, 9, "Status", '@', 13);
    AddColumn(SideMain, 11, "Type", '@', 10);
    AddColumn(SideMain, 19, "SP", '@', 3);
    AddColumn(SideMain, 6, "Date", 'G', 10);
    AddColumn(SideMain, 16, "Invoice", '@', 10);
    AddColumn(SideSecond, 6, "Description", '@', 18);
}

std::string CServiceOrderSqlSearch::FilterCondition(int side, int field, const FieldDef& entry, QWidget* input,
                                                    const std::string& value, const std::string& second) {
    if (side == SideMain && field == 4)
        return ColumnRef(side, entry.name) + " = " + value;
    return CSqlSearchDlg::FilterCondition(side, field, entry, input, value, second);
}

// Changes only cells of the main side; package cells and fields without a case keep the text they
// came with.
void CServiceOrderSqlSearch::FormatCell(std::string& text, CQOR_CtreeDB* table, int side, int field, int row,
                                        int column) {
    if (side != SideMain || !table)
        return;
    switch (field) {
    case 9:
        text = serviceOrder_statusName(serviceOrder_statusIndex(table->GetField(9)[0]));
        break;
    case 11:
        text = serviceOrder_typeName(serviceOrder_typeIndex(table->GetField(11)[0]));
        break;
    // The customer key has five digits, so account "42" is looked up as "00042" and shown in bold
    // as 42, followed by the customer's fields 1 and 2. If no customer is found, the cell keeps
    // the plain account.
    case 4: {
        if (!m_customers)
            break;
        char number[16];
        std::snprintf(number, sizeof number, "%.5s", table->GetField(4));
        text_zeroPad5(number);
        const long address = m_customers->FindKey(thirdIndex, number);
        if (address == 0)
            break;
        // FindKey gives only the address; the record has to be read before GetField can return
        // this customer's data.
        m_customers->ReadRecord(1);
        text = "<b>" + type_dropLeadingZeros(number) + "</b> " + m_customers->GetField(1) + "<br>" +
               m_customers->GetField(2);
        break;
    }
    // Only the colour changes here; the invoice text stays as it is.
    case 16:
        list()->SetCellTextColor(row, column, kBlue, false);
        break;
    default:
        break;
    }
}

// Field 1 of the order is the package key. A return of 0 means there is no second record.
long CServiceOrderSqlSearch::FindSecondRecord(int indexNumber, CQOR_CtreeDB* table) {
    // An order without a package has none: an empty key would find the first.
    if (!secondTable || !table || table->IsFieldEmpty(1))
        return 0;
    return secondTable->FindKey(indexNumber, table->GetField(1));
}
