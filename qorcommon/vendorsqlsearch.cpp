/*
 * Supplies the vendor-specific parts of a search dialog whose general course lies in the base
 * class CSqlSearchDlg. The constructor names the table, index and record layout, and the overrides
 * then provide the statement, filters, columns, conditions and cell texts. The flag mirror runs
 * through all of this: the mirror gets an aliased statement and the full set of filters, the
 * server a plain statement with two. The statement selects just CtreeDRN, and FormatCell takes its
 * texts from the table passed to it. Field numbers tie the parts together, so a filter, its
 * condition and its column must agree on them.
 */
#include "vendorsqlsearch.h"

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

namespace {

constexpr ColorRef kBlue = rgbColor(1, 77, 225);

// The vendor's web-site log-in: never a column or a filter.
bool secretField(int side, int field) {
    return side == CSqlSearchDlg::SideMain && (field == 33 || field == 34);
}

} // namespace

CVendorSqlSearch::CVendorSqlSearch(int resourceId, QWidget* parent) : CSqlSearchDlg(resourceId, parent) {
    moduleKind = SqlSearchPayables;
    mainFile = kVendorFile;
    mainIndex = kVendorIndex;
    mainFields = &kApVendorRecord;
    // Field 53 is the one shown as "ID" in both the filters and the columns.
    keyField = 53;
}

void CVendorSqlSearch::OpenTables() {
    if (mainTable)
        mainTable->AddKey(mainIndex, &kApVendorRecord.keys[1], "Vendor Key");
}

std::string CVendorSqlSearch::MirrorTableName() {
    return mirror_clientTable("AP_Vendors_", g_session.apClient);
}

// The alias t1 must stay on the mirror's table, since column references for the main side carry
// that prefix there. The server's statement has no alias and so needs bare column names.
std::string CVendorSqlSearch::SelectClause() {
    const std::string vendors = mirror_clientTable("AP_Vendors_", g_session.apClient);
    return mirror ? "SELECT t1.CtreeDRN FROM " + vendors + " t1" : "SELECT CtreeDRN FROM " + vendors;
}

// Rows with status D are left out of a mirror search whatever the filters say. Status N is a
// separate matter, handled by the Vendor Status filter.
std::string CVendorSqlSearch::BaseWhere() {
    return mirror ? " WHERE `Active Status` <> 'D'" : "";
}

// The base reads the search configuration once the provider's own filters stand.
void CVendorSqlSearch::AddFilters() {
    AddFilter(SideMain, 53, "ID", -1, -1, nullptr);
    AddFilter(SideMain, 1, "Name", -1, -1, nullptr);
    // Off the mirror the search offers just ID and Name of its own filters; FilterCondition builds
    // the conditions for several of the ones below for the mirror alone.
    if (!mirror)
        return;
    AddFilter(SideMain, 3, "Address", -1, -1, nullptr);
    AddFilter(SideMain, 5, "City", -1, -1, nullptr);
    AddFilter(SideMain, 7, "Phone", -1, -1, nullptr);
    AddFilter(SideMain, 49, "Vendor Status", -1, -1, nullptr);
    AddFilter(SideMain, 15, "Account Balance", -1, -1, nullptr);
    AddFilter(SideMain, 17, "Last Purchase", -1, -1, nullptr);
    AddFilter(SideMain, 18, "Last Payment", -1, -1, nullptr);
}

// Turns two filters into drop-down lists: balance (15) and vendor status (49). Each item pairs a
// code with its caption, and it is the code that FilterCondition compares, so B, C and A must be
// the same in both places.
void CVendorSqlSearch::FilterCreated(CQOR_Input* input, int side, int field) {
    if (side != SideMain || (field != 15 && field != 49))
        return;
    CQOR_ComboBox* combo = input->CreateComboBox(1, 0, 0);
    combo->SetFormat('@', 1, 0);
    if (field == 15) {
        combo->AddItem("", "All");
        combo->AddItem("B", "Balance Due");
        combo->AddItem("C", "Credit");
    } else {
        combo->AddItem("A", "Active Only");
        combo->AddItem("", "Include De-activated");
        SelectCode(combo, "A");
    }
    // Set last, after the default status has been selected, so that selecting it here cannot
    // already start a search through this callback.
    combo->SetSelChangeCallback([this](CQOR_ComboBox*) { SearchOnChoice(); });
}

void CVendorSqlSearch::AddColumns() {
    AddColumn(SideMain, 53, "ID", 'A', 6);
    AddColumn(SideMain, 1, "Vendor", '@', 25);
    AddColumn(SideMain, 3, "Address", '@', 20);
    AddColumn(SideMain, 5, "City", '@', 12);
    AddColumn(SideMain, 7, "Phone", '@', 18);
    AddColumn(SideMain, 9, "Contact", '@', 12);
    // A lookup leaves out the balance and the two dates and keeps the columns that identify a
    // vendor.
    if (!lookupMode) {
        AddColumn(SideMain, 15, "Balance", -1, -1);
        AddColumn(SideMain, 17, "Last Purchase", -1, -1);
        AddColumn(SideMain, 18, "Last Payment", -1, -1);
    }
}

bool CVendorSqlSearch::AllowConfigFilter(int side, int field) {
    return !secretField(side, field);
}

bool CVendorSqlSearch::AllowConfigColumn(int side, int field) {
    return !secretField(side, field);
}

// Builds the conditions that differ from the base's and passes the rest on to it. A name search,
// for example, gives one bracketed group in which the same pattern is tried on Name 1, Name 2,
// Contact Person and Purchasing Contact. The brackets keep the OR terms together beside other
// conditions joined with AND.
std::string CVendorSqlSearch::FilterCondition(int side, int field, const FieldDef& entry, QWidget* input,
                                              const std::string& value, const std::string& second) {
    const std::string column = ColumnRef(side, entry.name);
    auto anyOf = [&](std::initializer_list<const char*> others, const std::string& pattern) {
        std::string condition = "(" + column + " LIKE " + pattern;
        for (const char* other : others)
            condition += " OR " + ColumnRef(SideMain, other) + " LIKE " + pattern;
        return condition + ")";
    };
    // Phone comes before the mirror test because it has a condition on both sides: three columns
    // on the mirror, its own column alone on the server. The input goes through sqlcell_digits
    // first.
    if (field == 7) {
        const std::string pattern = BindValue("%" + sqlcell_digits(GetFilterText(side, field)) + "%");
        return mirror ? anyOf({"Fax Number", "Purchasing Phone"}, pattern) : column + " LIKE " + pattern;
    }
    if (!mirror)
        return "";
    // Kept as plain text at this point and bound only in the name and address cases, so the two
    // choice filters add no value that their conditions do not use.
    const std::string pattern = "%" + GetFilterText(side, field) + "%";
    switch (field) {
    case 1:
        return anyOf({"Name 2", "Contact Person", "Purchasing Contact"}, BindValue(pattern));
    case 3:
        return anyOf({"Address 2", "City and Province"}, BindValue(pattern));
    // B asks for a balance above zero and C for one below zero. Any other choice gives 1 = 1,
    // which holds for each row.
    case 15: {
        const std::string choice = GetFilterText(side, field);
        const std::string balance = ColumnRef(SideMain, "Balance Due");
        return choice == "B" ? balance + " > 0" : choice == "C" ? balance + " < 0" : "1 = 1";
    }
    case 49:
        if (GetFilterText(side, field) == "A")
            return ColumnRef(SideMain, "Active Status") + " <> 'N'";
        break;
    default:
        break;
    }
    return CSqlSearchDlg::FilterCondition(side, field, entry, input, value, second);
}

// Replaces the text for the fields listed here; for other fields, another side or a missing table,
// the text passed in stays as it was.
void CVendorSqlSearch::FormatCell(std::string& text, CQOR_CtreeDB* table, int side, int field, int row, int column) {
    if (side != SideMain || !table)
        return;
    switch (field) {
    case 1:
        text = "<b>" + std::string(table->GetField(1)) + "</b><br>" + table->GetField(2);
        // Such rows turn up on the mirror once the status filter is set to include them, and the
        // red note tells them apart.
        if (std::string(table->GetField(49)) == "N")
            text += " <font color=#FF0000>(De-Activated)</font>";
        break;
    case 3:
        text = std::string(table->GetField(3)) + "<br>" + table->GetField(4);
        break;
    case 7:
        text = sqlcell_phones({table->GetField(7), table->GetField(8), table->GetField(27)});
        break;
    case 9:
        text = std::string(table->GetField(9)) + "<br>" + table->GetField(26);
        break;
    case 15:
        text = sqlcell_balance(num_parse(table->GetField(15)), nullptr);
        break;
    case 17:
        text = type_dateDisplay(sqlcell_laterDate(table->GetField(17), table->GetField(18)));
        list()->SetCellTextColor(row, column, kBlue, false);
        break;
    default:
        break;
    }
}

// Status goes back to A, the same default that FilterCreated selects; the two must be changed
// together.
void CVendorSqlSearch::ResetFilter(int side, int field, QWidget*) {
    if (side == SideMain && field == 49)
        SetFilterText(side, field, "A");
}

void CVendorSqlSearch::AddMenuItems(int) {
    AddMenuItem("Balance Owing");
    AddMenuItem("Recently Purchased");
    AddMenuItem("Recently Paid");
}

// The numbers 1 to 3 follow the order of the AddMenuItem calls above, so a new entry in the middle
// shifts those after it. A choice does no more than fill in a filter; "B" is the code of the
// Balance Due item.
void CVendorSqlSearch::MenuChosen(int item) {
    if (item == 1)
        SetFilterText(SideMain, 15, "B");
    else if (item == 2)
        SetFilterPreset(SideMain, 17, DateRangeDates::RangeLast30Days);
    else if (item == 3)
        SetFilterPreset(SideMain, 18, DateRangeDates::RangeLast30Days);
}
