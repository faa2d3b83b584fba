/*
 * Supplies the customer-specific parts of the SQL search that CSqlSearchDlg runs: tables,
 * statement, filters, columns, cell texts and menu. The statement yields record numbers of the
 * extra file, and FormatCell builds the cell texts from the records of both files. The mirror flag
 * decides how far SQL can reach: with it the customer master is joined as t2, without it only the
 * extra table is queried. Fields are named by side and number throughout, so a number changed in
 * one method has to be changed in the others that test it.
 */
#include "customersqlsearch.h"

#include "daterange.h"
#include "input.h"
#include "mirrortables.h"
#include "numtext.h"
#include "otherlayouts.h"
#include "reportctrl.h"
#include "sessionenvironment.h"
#include "sqlsearchcells.h"
#include "themecolors.h"
#include "typeformat.h"

#include <cstdlib>

namespace {

constexpr ColorRef kRed = rgbColor(255, 0, 0);
constexpr ColorRef kBlue = rgbColor(1, 77, 225);

// Fields of the extra record that hold the on-line log-in and the card: never a column or filter.
bool secretExtraField(int side, int field) {
    // The side is part of the test: the same numbers in the customer master are other fields and
    // pass.
    return side == CSqlSearchDlg::SideMain && (field == 14 || field == 15 || field == 46 || field == 47);
}

} // namespace

// This body only sets numbers and field tables; OpenTables later relies on mainIndex, secondFile
// and secondIndex as set here.
CCustomerSqlSearch::CCustomerSqlSearch(int resourceId, QWidget* parent) : CSqlSearchDlg(resourceId, parent) {
    moduleKind = SqlSearchReceivables;
    mainFile = kExtraFile;
    mainIndex = kExtraIndex;
    secondFile = kMasterFile;
    secondIndex = kMasterIndex;
    mainFields = &kArExtraRecord;
    secondFields = &kArMastRecord;
    keyField = 1;
}

void CCustomerSqlSearch::OpenTables() {
    // Without a main table only its key is skipped; the customer master is still set up.
    if (mainTable)
        mainTable->AddKey(mainIndex, &kArExtraRecord.keys[1], "Extra Cust Key");
    secondTable = std::make_unique<CQOR_CtreeDB>();
    secondTable->SetFile(secondFile, "");
    secondTable->SetFieldTable(&kArMastRecord);
    secondTable->AddKey(secondIndex, &kArMastRecord.keys[1], "Customer Key");
}

std::string CCustomerSqlSearch::MirrorTableName() {
    return mirror_clientTable("AR_CustExtra_", g_session.arClient);
}

std::string CCustomerSqlSearch::SelectClause() {
    const std::string extras = mirror_clientTable("AR_CustExtra_", g_session.arClient);
    if (!mirror)
        return "SELECT CtreeDRN FROM " + extras;
    // The inner join drops an extra record that has no customer master. The record number is taken
    // from t1, so it belongs to the extra file, just as in the statement without the join.
    return "SELECT t1.CtreeDRN FROM " + extras + " t1 INNER JOIN " +
           mirror_clientTable("AR_Customers_", g_session.arClient) +
           " t2 ON t1.`Customer Number` = t2.`Customer Number`";
}

std::string CCustomerSqlSearch::OrderBy() {
    // Without the mirror the master is not joined, so the order has to come from a column of the
    // extra table.
    return mirror ? " ORDER BY `Name 1`" : " ORDER BY `Name search key`";
}

// The base reads the search configuration once the provider's own filters stand.
void CCustomerSqlSearch::AddFilters() {
    AddFilter(SideMain, 1, "ID", -1, -1, nullptr);
    AddFilter(SideMain, 41, "Name", -1, -1, nullptr);
    AddFilter(SideMain, 42, "Phone", -1, -1, nullptr);
    // These filters test master columns, which the statement can reach only through the mirror's
    // join.
    if (mirror) {
        AddFilter(SideSecond, 3, "Address", -1, -1, nullptr);
        AddFilter(SideSecond, 5, "City", -1, -1, nullptr);
        if (!lookupMode)
            AddFilter(SideSecond, 10, "Salesperson", -1, -1, nullptr);
    }
    AddFilter(SideMain, 53, "Customer Status", -1, -1, nullptr);
    AddFilter(SideSecond, 20, "Last Activity", -1, -1, nullptr);
    AddFilter(SideSecond, 18, "Account Balance", -1, -1, nullptr);
}

// A field not named here keeps the length the caller passed in.
void CCustomerSqlSearch::AdjustFilterFormat(int side, int field, int& length, int&) {
    if (side == SideMain && field == 41)
        length = 20;
    else if (side == SideMain && field == 42)
        length = 12;
}

// Turns the status, salesperson and balance filters into drop-down lists; other filters keep their
// plain edit.
void CCustomerSqlSearch::FilterCreated(CQOR_Input* input, int side, int field) {
    auto choices = [&](std::initializer_list<std::pair<const char*, const char*>> items, const char* chosen) {
        CQOR_ComboBox* combo = input->CreateComboBox(1, 0, 0);
        // Codes are letters whatever the field's type.
        combo->SetFormat('@', 1, 0);
        for (const auto& [code, text] : items)
            input->AddComboItem(code, text);
        if (chosen)
            SelectCode(combo, chosen);
        // Set after the starting choice, so SelectCode cannot start a search through this callback
        // while the filters are still being built.
        combo->SetSelChangeCallback([this](CQOR_ComboBox*) { SearchOnChoice(); });
        return combo;
    };
    if (side == SideMain && field == 53) {
        // The filter starts on "A", which FilterCondition turns into a flag other than 'N'; rows
        // flagged L or Q therefore pass as well.
        CQOR_ComboBox* combo = choices({{"A", "Active Only"}, {"L", "Leads"}, {"Q", "Quoted"}}, "A");
        if (!lookupMode)
            combo->AddItem("", "Include De-activated");
    } else if (side == SideSecond && field == 10) {
        choices({}, nullptr);
    } else if (side == SideSecond && field == 18) {
        choices({{"", "All"}, {"B", "Balance Due"}, {"C", "Credit"}}, nullptr);
    }
}

// Every column here belongs to the master side; FormatCell adds values of the extra record to the
// customer, phone and activity cells.
void CCustomerSqlSearch::AddColumns() {
    AddColumn(SideSecond, 22, "ID", 'A', 6);
    AddColumn(SideSecond, 1, "Customer", '@', 25);
    AddColumn(SideSecond, 3, "Address", '@', 20);
    AddColumn(SideSecond, 5, "City", '@', 15);
    AddColumn(SideSecond, 7, "Phone", '@', 16);
    AddColumn(SideSecond, 10, "SP", '@', 5);
    if (!lookupMode) {
        AddColumn(SideSecond, 18, "Balance", -1, -1);
        AddColumn(SideSecond, 20, "Active", -1, -1);
    }
}

bool CCustomerSqlSearch::AllowConfigFilter(int side, int field) {
    if (secretExtraField(side, field))
        return false;
    // These fields are on screen already: 1, 3, 5, 7 and 22 as columns, 2 and 4 as second lines in
    // the cells of 1 and 3.
    return !(side == SideSecond && ((field >= 1 && field <= 5) || field == 7 || field == 22));
}

bool CCustomerSqlSearch::AllowConfigColumn(int side, int field) {
    if (secretExtraField(side, field))
        return false;
    // Field 10 is refused here because it has a fixed column, while AllowConfigFilter still lets
    // it be a configured filter.
    return !(side == SideSecond && ((field >= 1 && field <= 5) || field == 7 || field == 10 || field == 22));
}

// The order of the tests matters. Number, phone and the "A" status use columns of the extra table
// and work with either statement; the conditions built after the mirror test may name master
// columns and would fail without the join.
std::string CCustomerSqlSearch::FilterCondition(int side, int field, const FieldDef& entry, QWidget* input,
                                                const std::string& value, const std::string& second) {
    const std::string column = ColumnRef(side, entry.name);
    if (side == SideMain && field == 1) {
        // A customer's number names one customer: the other filters do not narrow it.
        singleCondition = 1;
        return column + " = " + value;
    }
    // The column is searched for what sqlcell_digits leaves of the typed text, at any position.
    if (side == SideMain && field == 42)
        return column + " LIKE " + BindValue("%" + sqlcell_digits(GetFilterText(side, field)) + "%");
    if (side == SideMain && field == 53 && GetFilterText(side, field) == "A")
        return ColumnRef(SideMain, "Active Flag") + " <> 'N'";
    if (!mirror) {
        // The server's statement has no customer master to join: its filters stand only with
        // the mirror.
        return side == SideSecond ? "1 = 1" : "";
    }
    // A match in the second name line finds the customer too.
    if (side == SideMain && field == 41) {
        const std::string pattern = BindValue("%" + GetFilterText(side, field) + "%");
        return "(" + column + " LIKE " + pattern + " OR " + ColumnRef(SideSecond, "Name 2") + " LIKE " + pattern + ")";
    }
    if (side == SideSecond && field == 3) {
        const std::string pattern = BindValue("%" + GetFilterText(side, field) + "%");
        return "(" + column + " LIKE " + pattern + " OR " + ColumnRef(SideSecond, "Address 2") + " LIKE " + pattern +
               " OR " + ColumnRef(SideSecond, "City & Province") + " LIKE " + pattern + ")";
    }
    if (side == SideSecond && field == 20) {
        auto dated = [&](int s, const char* name) { return "COALESCE(" + ColumnRef(s, name) + ", '1000-01-01')"; };
        return "GREATEST(" + dated(SideMain, "Account Creation Date") + ", " + dated(SideSecond, "Last Sales Date") +
               ", " + dated(SideSecond, "Last Payment Date") + ") BETWEEN " + value + " AND " + second;
    }
    if (side == SideSecond && field == 18) {
        const std::string choice = GetFilterText(side, field);
        const std::string balance = ColumnRef(SideSecond, "Balance Due");
        // A balance of exactly zero appears only under "All", where the condition is neutral.
        return choice == "B" ? balance + " > 0" : choice == "C" ? balance + " < 0" : "1 = 1";
    }
    return CSqlSearchDlg::FilterCondition(side, field, entry, input, value, second);
}

// Extra values come from the record mainTable currently holds, so it must stand on the same
// customer as the row being drawn. A missing main table counts as empty values.
void CCustomerSqlSearch::FormatCell(std::string& text, CQOR_CtreeDB* table, int side, int field, int row,
                                    int column) {
    if (side != SideSecond || !table)
        return;
    CQOR_CtreeDB* extra = mainTable.get();
    switch (field) {
    case 1: {
        const std::string status = extra ? extra->GetField(53) : "";
        std::string form = "<b>" + std::string(table->GetField(1)) + "</b><br>" + table->GetField(2);
        if (status == "L")
            form += " <font color=#EF6C00>(Lead)</font>";
        else if (status == "Q")
            form += " <font color=#FAA037>(Quote)</font>";
        else if (status == "N")
            form += " <font color=#FF0000>(De-Activated)</font>";
        text = form;
        break;
    }
    case 3:
        text = std::string(table->GetField(3)) + "<br>" + table->GetField(4);
        break;
    case 7:
        text = sqlcell_phones({table->GetField(7), extra ? extra->GetField(5) : "", extra ? extra->GetField(7) : "",
                               extra ? extra->GetField(9) : ""});
        break;
    case 18: {
        bool negative = false;
        text = sqlcell_balance(num_parse(table->GetField(18)), &negative);
        if (negative)
            list()->SetCellTextColor(row, column, kRed, false);
        break;
    }
    case 20: {
        // The extra record's field 29 steps in only when the two master dates give nothing, so a
        // customer without any activity can still show a date.
        std::string date = sqlcell_laterDate(table->GetField(20), table->GetField(21));
        if (date.empty() && extra)
            date = extra->GetField(29);
        text = type_dateDisplay(date);
        if (!lookupMode)
            list()->SetCellTextColor(row, column, kBlue, false);
        break;
    }
    default:
        break;
    }
}

// Goes back to the choice FilterCreated starts with, so de-activated customers are left out again
// after a reset.
void CCustomerSqlSearch::ResetFilter(int side, int field, QWidget*) {
    if (side == SideMain && field == 53)
        SetFilterText(side, field, "A");
}

void CCustomerSqlSearch::AddMenuItems(int) {
    AddMenuItem("Leads");
    AddMenuItem("Balance Owing");
    AddMenuItem("Recently Active");
}

// Items are numbered from 1 in the order AddMenuItems adds them, so both lists must change
// together. The codes set here must be among those FilterCreated offers; each choice sets one
// filter and leaves the others as they are.
void CCustomerSqlSearch::MenuChosen(int item) {
    switch (item) {
    case 1:
        SetFilterText(SideMain, 53, "L");
        break;
    case 2:
        SetFilterText(SideSecond, 18, "B");
        break;
    case 3:
        SetFilterPreset(SideSecond, 20, DateRangeDates::RangeLast7Days);
        break;
    default:
        break;
    }
}
