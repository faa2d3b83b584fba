/*
 * Fits the inventory items into the general search dialog CSqlSearchDlg by overriding its hooks
 * for filters, conditions, columns and cells. The statement yields record addresses, and the hooks
 * around the query add superseding and alternate items to the same records list. The mirror flag
 * decides whether the extra record can take part in the statement, and lookupMode leaves out
 * margins, sale prices and the mark for alternates. Some hooks pass state to later ones: BeforeRow
 * sets saleLine for FormatCell, and AllowConfigColumn sets priceMode for it. The supersede lookups
 * share one current record, so its fields are read before the next lookup.
 */
#include "itemsqlsearch.h"

#include "daterange.h"
#include "fieldlayout.h"
#include "hostconnection.h"
#include "input.h"
#include "isam.h"
#include "messagewindowdlg.h"
#include "mirrortables.h"
#include "numtext.h"
#include "otherlayouts.h"
#include "prefs.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "security.h"
#include "sessionenvironment.h"
#include "sqlsearchcells.h"
#include "taskstatusbar.h"
#include "text.h"
#include "themecolors.h"
#include "typeformat.h"
#include "textcase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr ColorRef kBlue = rgbColor(1, 77, 225);
constexpr ColorRef kLightGrey = rgbColor(192, 192, 192);
// Numbers of fields in the item master record. The quantity field holds the stock on hand; the
// available quantity is worked out from it by taking off field 10.
constexpr int kPartField = 33, kDescriptionField = 2, kGroupField = 4, kQuantityField = 8;

// Looks at the two ends only: "AB%" and "?AB" count as wildcards, "A%B" does not. The empty test
// has to come first, because front() and back() need at least one character.
bool wildcard(const std::string& text) {
    return !text.empty() && (text.front() == '?' || text.front() == '%' || text.back() == '?' || text.back() == '%');
}

std::string upper(std::string text) {
    for (char& c : text)
        c = text_upperAscii(c);
    return text;
}

// The part number as the item key holds it: upper case, right-aligned, zero-filled to 15.
std::string partKey(const std::string& text) {
    // At most 40 characters are copied, so that long input fits the buffer before it is padded.
    // For example, ab12 becomes 00000000000AB12.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.40s", text.c_str());
    text_zeroPadUpper(buffer, 15);
    return buffer;
}

} // namespace

// Tells the base which files, indexes and record layouts to work with. Nothing is opened here; the
// second and third tables are created in OpenTables.
CItemSqlSearch::CItemSqlSearch(int resourceId, QWidget* parent) : CSqlSearchDlg(resourceId, parent) {
    moduleKind = SqlSearchInventory;
    mainFile = kItemFile;
    mainIndex = kItemIndex;
    secondFile = kExtraFile;
    secondIndex = kExtraIndex;
    thirdFile = kLinesFile;
    thirdIndex = kLinesIndex;
    extraIndex = kLinesCustomerIndex;
    mainFields = &kInvMastRecord;
    secondFields = &kInvExtraRecord;
    keyField = kPartField;
}

bool CItemSqlSearch::flooring() const {
    return g_session.flooringEdition != 0;
}

void CItemSqlSearch::OpenTables() {
    if (mainTable)
        mainTable->AddKey(mainIndex, &kInvMastRecord.keys[1], "Item Key");
    secondTable = std::make_unique<CQOR_CtreeDB>();
    secondTable->SetFile(secondFile, "");
    secondTable->SetFieldTable(&kInvExtraRecord);
    secondTable->AddKey(secondIndex, &kInvExtraRecord.keys[1], "Extra Item Key");
    thirdTable = std::make_unique<CQOR_CtreeDB>();
    thirdTable->SetFile(thirdFile, "");
    thirdTable->SetFieldTable(&kInvSMastRecord);
    thirdTable->AddKey(thirdIndex, &kInvSMastRecord.keys[1], "Supersede Key");
    thirdTable->AddKey(extraIndex, &kInvSMastRecord.keys[2], "Supersede Cust Key");
    // AllowConfigColumn turns this on again if the configuration asks for it, so a setting from an
    // earlier opening does not linger.
    priceMode = 0;
}

std::string CItemSqlSearch::MirrorTableName() {
    return mirror_clientTable("INV_Items_", g_session.invClient);
}

std::string CItemSqlSearch::SelectClause() {
    const std::string items = mirror_clientTable("INV_Items_", g_session.invClient);
    // Without the mirror only the item table is read, so a condition on the extra record would
    // have no table to refer to. With it, the inner join also drops items that have no extra
    // record.
    if (!mirror)
        return "SELECT CtreeDRN FROM " + items;
    return "SELECT t1.CtreeDRN FROM " + items + " t1 INNER JOIN " +
           mirror_clientTable("INV_ItemExtra_", g_session.invClient) +
           " t2 ON t1.`Part Number` = t2.`Item Number`";
}

std::string CItemSqlSearch::BaseWhere() {
    return mirror ? " WHERE `Stock Counted Flag` <> 'D'" : "";
}

// The base reads the search configuration once the provider's own filters stand.
void CItemSqlSearch::AddFilters() {
    // The filters up to Quantity are the ones TopBarFilterCount counts: four, or five with the
    // flooring edition's Colour. A filter added or removed before the mirror test needs that count
    // changed too.
    AddFilter(SideMain, kPartField, nullptr, -1, -1, nullptr);
    AddFilter(SideMain, kDescriptionField, nullptr, -1, -1, nullptr);
    if (flooring())
        AddFilter(SideMain, 3, kFlooringCaption, -1, -1, nullptr);
    AddFilter(SideMain, kGroupField, nullptr, -1, -1, nullptr);
    AddFilter(SideMain, kQuantityField, "Quantity", -1, -1, nullptr);
    if (!mirror)
        return;
    AddFilter(SideSecond, 29, "Active Items", -1, -1, nullptr);
    if (flooring())
        AddFilter(SideSecond, 24, nullptr, -1, -1, nullptr);
    AddFilter(SideMain, 27, "Vendor", -1, -1, nullptr);
    AddFilter(SideMain, 21, nullptr, -1, -1, nullptr);
    AddFilter(SideMain, 22, nullptr, -1, -1, nullptr);
    AddFilter(SideSecond, 3, nullptr, -1, -1, nullptr);
    if (g_session.optometryEdition) {
        AddFilter(SideSecond, 56, nullptr, -1, -1, nullptr);
        AddFilter(SideSecond, 20, nullptr, -1, -1, nullptr);
        AddFilter(SideSecond, 21, nullptr, -1, -1, nullptr);
    }
}

// Sets the input lengths of three item master filters. The part number keeps its length and gets
// one more flag, added to those already set.
void CItemSqlSearch::AdjustFilterFormat(int side, int field, int& length, int& flags) {
    if (side != SideMain)
        return;
    if (field == kDescriptionField)
        length = 25;
    else if (field == 3)
        length = 15;
    else if (field == kGroupField)
        length = 20;
    else if (field == kPartField)
        flags |= 8;
}

void CItemSqlSearch::FilterCreated(CQOR_Input* input, int side, int field) {
    if (side == SideMain && field == kGroupField) {
        // The list is still empty here; AfterInit fills it with the groups received from the
        // server.
        CQOR_ComboBox* combo = input->CreateComboBox(0, 0, 0);
        combo->SetVisibleItems(8);
        combo->SetSelChangeCallback([this](CQOR_ComboBox*) { SearchOnChoice(); });
        combo->SetEnterCallback([this](CQOR_ComboBox*) {
            SearchOnChoice();
            return 1;
        });
    } else if (side == SideMain && field == kQuantityField) {
        CQOR_ComboBox* combo = input->CreateComboBox(1, 0, 0);
        // "Show All" (0) sets no condition.
        combo->SetFormat('C', 1, 0);
        combo->AddItem("0", "Show All");
        combo->AddItem("1", "On Hand");
        combo->AddItem("2", "Available");
        // A stored value outside the three codes is pulled into range: 7 becomes 2, and text that
        // is not a number becomes 0.
        zeroOption = std::clamp(std::atoi(prefs_getValue("ITEM_SEARCH_ZEROES")), 0, 2);
        SelectCode(combo, std::to_string(zeroOption));
        // Set after the saved choice has been selected, so that this first selection cannot start
        // a search through the callback.
        combo->SetSelChangeCallback([this](CQOR_ComboBox*) { SearchOnChoice(); });
    } else if (side == SideMain && field == kPartField) {
        if (statusbar_get())
            input->SetRememberKey("Item Number", "LAST_ITEM");
    } else if (side == SideSecond && field == 29) {
        CQOR_ComboBox* combo = input->CreateComboBox(1, 0, 0);
        combo->SetFormat('@', 1, 0);
        combo->AddItem("A", "Active Only");
        combo->AddItem("", "Include De-activated");
        SelectCode(combo, "A");
        combo->SetSelChangeCallback([this](CQOR_ComboBox*) { SearchOnChoice(); });
    }
}

// Fills the group list from the keys of the client's item index on the server. If the request
// fails, the dialog goes on with no groups in the list.
void CItemSqlSearch::AfterInit() {
    auto* input = qobject_cast<CQOR_Input*>(GetFilterWindow(SideMain, kGroupField));
    CQOR_ComboBox* combo = input ? input->GetComboBox() : nullptr;
    if (!combo)
        return;
    CHostConnection server;
    const std::string index = "invpidx." + g_session.invClient;
    if (server.RequestSearchIndex("inv", index.c_str(), "", 128) != 0)
        return;
    std::vector<std::string> groups;
    std::string errors;
    char line[CHostConnection::kLineSize];
    while (server.ReadLine(line, 0) > 0) {
        if (std::strncmp(line, "END[QOR]", 8) == 0)
            break;
        // An error line does not end the reading. The lines are gathered and shown in one timed
        // message after the list has been filled.
        if (std::strncmp(line, "Error:", 6) == 0) {
            errors += std::string(errors.empty() ? "" : "\n") + line;
            continue;
        }
        const char* tab = std::strchr(line, '\t');
        if (!tab)
            continue;
        // The group is the key's first ten characters.
        std::string group = text_trimmedRight(std::string(tab + 1).substr(0, 10));
        // Many items share a group, so a name is taken only the first time it comes. The list
        // keeps the order in which the server sent them.
        if (!group.empty() && std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    }
    server.OpenSession(1);
    for (const std::string& g : groups)
        combo->AddItem(g, g);
    // The list offers the groups; the filter starts empty.
    SelectCode(combo, "");
    if (!errors.empty())
        _messagewindow_showTimed(4, "%s", errors.c_str());
}

long CItemSqlSearch::FindItem(const std::string& part) {
    const std::string key = partKey(part);
    return EQLKEY(kItemIndex, key.c_str());
}

bool CItemSqlSearch::HasRecord(long address) const {
    return std::any_of(records.begin(), records.end(), [address](const RecordEntry& e) { return e.address == address; });
}

// Runs ahead of the query and puts the item that supersedes the typed part number into records, so
// that it is shown first. The quantity choice is saved here too, for the next opening and for
// ResetFilter.
void CItemSqlSearch::BeforeSearch() {
    const std::string part = GetFilterText(SideMain, kPartField);
    if (!part.empty() && thirdTable) {
        // The supersede key is the 15-character part number, two blanks and a U: AB12 gives
        // "00000000000AB12  U".
        const std::string key = partKey(part) + "  U";
        if (const long line = EQLKEY(kLinesIndex, key.c_str()); line != 0) {
            otherFile_setAddress(OtherInvSMast, line);
            otherFile_read(OtherInvSMast, false);
            // The -1 marks a record that did not come from the statement. AfterQuery looks for it
            // in the first entry.
            if (const long item = FindItem(otherFile_field(OtherInvSMast, 1)); item != 0)
                records.push_back({item, 0, -1});
        }
    }
    zeroOption = std::clamp(std::atoi(GetFilterText(SideMain, kQuantityField).c_str()), 0, 2);
    prefs_setValue("ITEM_SEARCH_ZEROES", std::to_string(zeroOption).c_str());
}

void CItemSqlSearch::AfterQuery() {
    // The superseding item stands first; the statement may find it again.
    if (!records.empty() && records[0].resultRow == -1) {
        const long first = records[0].address;
        records.erase(std::remove_if(records.begin() + 1, records.end(),
                                     [first](const RecordEntry& e) { return e.address == first; }),
                      records.end());
    }
    // Alternates are added only when a typed part number has led to exactly one item; a longer
    // result stays as it is.
    if (records.size() != 1 || GetFilterText(SideMain, kPartField).empty() || !thirdTable)
        return;
    std::vector<char> record(static_cast<size_t>(kInvMastLength) + 1);
    if (READREC(kItemFile, records[0].address, record.data()) != 0)
        return;
    // The record is raw fixed-width data with no terminator after the field, so the text is cut
    // out by offset and length.
    const std::string part(record.data() + layout_fieldOffset(kInvMastRecord, kPartField),
                           static_cast<size_t>(kInvMastRecord.fields[kPartField].length));
    if (invsmast_findFirstAlternate(part.c_str()) == 0)
        return;
    const std::string group = otherFile_field(OtherInvSMast, 7);
    char wanted[8];
    // The group is padded with blanks to the five characters that start the key, so AB becomes "AB
    // " and cannot match the keys of group ABC.
    std::snprintf(wanted, sizeof wanted, "%-5.5s", group.c_str());
    char key[64] = {};
    std::vector<std::string> replacements;
    for (long line = GTEKEY(kLinesCustomerIndex, wanted, key); line != 0; line = NXTKEY(kLinesCustomerIndex, key)) {
        if (std::memcmp(key, wanted, 5) != 0)
            break;
        otherFile_setAddress(OtherInvSMast, line);
        otherFile_read(OtherInvSMast, false);
        replacements.push_back(otherFile_field(OtherInvSMast, 8));
    }
    // The item lookups start only after the walk over the group's keys is over. The group can
    // contain the item already found, and HasRecord keeps it from being listed twice.
    for (const std::string& other : replacements) {
        const long item = FindItem(other);
        if (item != 0 && !HasRecord(item))
            records.push_back({item, 0, -1});
    }
}

void CItemSqlSearch::AddColumns() {
    AddColumn(SideMain, kPartField, "Part", '@', 30);
    AddColumn(SideMain, kGroupField, "Group", '@', 12);
    // Price and quantity cells hold markup, which a number column would not keep.
    AddColumn(SideMain, 11, "Price", '@', 10);
    // A computed column with no field behind it: FormatCell works out its text from price and
    // cost. It is shown only outside lookup mode and to users with this inventory right.
    if (!lookupMode && security_invAllowed(16))
        AddColumn(SideComputed, 101, "Margin", '@', 0);
    AddColumn(SideMain, kQuantityField, "Available", '@', 10);
    AddColumn(SideMain, 6, " ", -1, -1);
    if (flooring())
        AddColumn(SideMain, 3, kFlooringCaption, '@', 15);
}

void CItemSqlSearch::AfterColumns() {
    if (lookupMode)
        return;
    // The configuration may already have added this column, so it is looked for first. Vendor
    // needs no such test, because AllowConfigColumn refuses it.
    if (FindColumn(SideMain, 21) < 0)
        AddColumn(SideMain, 21, "Last Sold", -1, -1);
    AddColumn(SideMain, 27, "Vendor", -1, -1);
}

bool CItemSqlSearch::AllowConfigFilter(int side, int field) {
    return !(side == SideSecond && field == 23);
}

bool CItemSqlSearch::AllowConfigColumn(int side, int field) {
    // Fields 99 and 199 act as switches, not columns. They set priceMode and are then refused; if
    // both are configured, the one offered last wins.
    if (side == SideMain && (field == 99 || field == 199)) {
        priceMode = field == 99 ? 1 : 2;
        return false;
    }
    // These are already on show: the description stands inside the part cell, and the others have
    // columns of their own from AddColumns and AfterColumns.
    if (side == SideMain && (field == 2 || field == 4 || field == 6 || field == 8 || field == 27 || field == 33))
        return false;
    if (flooring() && ((side == SideSecond && field == 23) || (side == SideMain && field == 3)))
        return false;
    return true;
}

// Stage 0 tests the master record for the deleted mark, any other stage the extra record for the
// de-activated one. If the table for a stage is missing, nothing is rejected.
bool CItemSqlSearch::RejectRecord(int stage) {
    if (stage == 0)
        return mainTable && std::string(mainTable->GetField(32)) == "D";
    return secondTable && std::string(secondTable->GetField(29)) == "N";
}

std::string CItemSqlSearch::FilterCondition(int side, int field, const FieldDef& entry, QWidget* input,
                                            const std::string& value, const std::string& second) {
    const std::string column = ColumnRef(side, entry.name);
    if (side == SideMain && (field == kPartField || field == kDescriptionField)) {
        std::string typed = GetFilterText(side, field);
        // A question mark at either end is taken as a percent sign, so ?OAK searches for LIKE
        // %OAK. One inside the text stays as typed.
        if (!typed.empty() && typed.front() == '?')
            typed.front() = '%';
        if (!typed.empty() && typed.back() == '?')
            typed.back() = '%';
        const bool pattern = !typed.empty() && (typed.front() == '%' || typed.back() == '%');
        if (pattern)
            return column + " LIKE " + BindValue(typed);
        if (field == kDescriptionField)
            return CSqlSearchDlg::FilterCondition(side, field, entry, input, value, second);
        // An equals sign in front asks for the exact number: =AB12 searches for AB12, and the
        // input is rewritten without the sign.
        if (!typed.empty() && typed.front() == '=') {
            const std::string exact = typed.substr(1);
            SetFilterText(side, field, exact.c_str());
            singleCondition = 1;
            return column + " = " + BindValue(sqlsearch_filterValue(exact, 'A'));
        }
        const std::string number = sqlsearch_filterValue(typed, 'A');
        // With no percent sign added, LIKE matches the whole number only. NoResultsText therefore
        // suggests a wildcard in this mode.
        if (!lookupMode)
            return column + " LIKE " + BindValue(number);
        // A large file is searched by the start of the number, a smaller one by any part of it: 12
        // becomes 12% or %12%.
        return column + " LIKE " + BindValue(largeFile ? number + "%" : "%" + number + "%");
    }
    if (side == SideMain && field == kQuantityField) {
        const std::string onHand = ColumnRef(SideMain, "Qty On Hand");
        switch (std::atoi(GetFilterText(side, field).c_str())) {
        case 1:
            // Remainders of up to 0.1 count as no stock. With 5 on hand and 4.95 committed, the
            // item is not listed as available.
            return onHand + " > 0.1";
        case 2:
            return "(" + onHand + " - " + ColumnRef(SideMain, "Qty Committed") + ") > 0.1";
        default:
            return "1 = 1";
        }
    }
    if (side == SideMain && field == kGroupField)
        return column + " = " + value;
    // Must come before the tests of single extra fields below: without the mirror the statement
    // has no extra table, so the condition has to be one that is true for every row.
    if (side == SideSecond && !mirror)
        return "1 = 1";
    if (side == SideSecond && field == 29)
        return ColumnRef(SideSecond, "Active Item") + " <> 'N'";
    // The typed colour may stand in either record, so both are searched. This needs the joined
    // extra table; without the mirror the base builds the condition from the master field alone.
    if (mirror && flooring() && side == SideMain && field == 3) {
        const std::string pattern = BindValue("%" + GetFilterText(side, field) + "%");
        return "(" + column + " LIKE " + pattern + " OR " + ColumnRef(SideSecond, "Colour Name") + " LIKE " + pattern +
               ")";
    }
    return CSqlSearchDlg::FilterCondition(side, field, entry, input, value, second);
}

// Rewrites the cell text in place, as markup where a cell has two lines. Fields not handled here
// keep the text they came with.
void CItemSqlSearch::FormatCell(std::string& text, CQOR_CtreeDB* table, int side, int field, int row, int column) {
    CQOR_CtreeDB* item = mainTable.get();
    CQOR_CtreeDB* extra = secondTable.get();
    if (side == SideComputed && field == 101) {
        const double price = item ? num_parse(item->GetField(11)) : 0;
        const double cost = item ? num_parse(item->GetField(16)) : 0;
        // The margin is a share of the price: price 20 and cost 15 give 25.00. If either is zero
        // the cell stays blank, which also avoids dividing by zero.
        text = price != 0 && cost != 0 ? num_printf("<font color=#C0C0C0>%.2f</font>", (price - cost) / price * 100)
                                       : "";
        return;
    }
    if (side != SideMain || !table)
        return;
    switch (field) {
    case kPartField: {
        const std::string part = type_dropLeadingZeros(table->GetField(kPartField));
        if (extra && std::string(extra->GetField(29)) == "N")
            text = "<b>" + part + "</b><br>" + table->GetField(2) + " <font color=#FF0000>(De-Activated)</font>";
        else
            text = "<b>" + part + "</b><br><b>  </b>" + table->GetField(2);
        break;
    }
    case 3:
        if (flooring())
            text = "<b>" + std::string(table->GetField(3)) + "</b><br>" + (extra ? extra->GetField(23) : "");
        break;
    case 6:
        list()->SetCellTextColor(row, column, kLightGrey, false);
        break;
    case kQuantityField: {
        const double onHand = num_parse(table->GetField(8));
        // Never below zero: 5 on hand with 8 committed shows 0, with the 5 struck through beneath
        // it. When both figures agree, only one is shown.
        const double available = std::max(0.0, onHand - num_parse(table->GetField(10)));
        const std::string unit = upper(table->GetField(6));
        const std::string rollUnit = upper(searchConfig.unit).substr(0, 2);
        // Feet and inches need priceMode 2 and a unit that starts with the first two letters of
        // the configured one. With no unit configured, the plain number is shown.
        const bool feet = priceMode == 2 && !rollUnit.empty() && unit.compare(0, rollUnit.size(), rollUnit) == 0;
        auto shown = [feet](double v) { return feet ? sqlcell_feetInches(v) : sqlcell_trimmed(v); };
        if (available != onHand)
            text = shown(available) + "<br><s><font color=#C0C0C0>" + shown(onHand) + "</font></s>";
        else
            text = shown(onHand);
        break;
    }
    case 11: {
        // Without a discount or a sale price the cell keeps the plain price. The small tolerance
        // stands in for a comparison with zero.
        if (std::fabs(saleLine.discountPercent) <= 0.00001 && std::fabs(saleLine.salePrice) <= 0.00001)
            break;
        const double price = num_parse(table->GetField(11));
        // A percentage takes precedence over a fixed sale price: 40 less 25 percent gives 30.00.
        const double sale = std::fabs(saleLine.discountPercent) > 0.00001
                                ? price * (100 - saleLine.discountPercent) * 0.01
                                : saleLine.salePrice;
        // In state 1 the regular price is struck through and the sale price stands below it. In
        // the other states the sale price is the one struck through, in orange for state 2 and red
        // for the rest.
        const char* form = saleLine.state == 1   ? "<s>%.2f</s><br><font color=#58A959>%.2f</font>"
                           : saleLine.state == 2 ? "%.2f<br><s><font color=#FAA037>%.2f</font></s>"
                                                 : "%.2f<br><s><font color=#FF0000>%.2f</font></s>";
        text = num_printf(form, price, sale);
        break;
    }
    case 21:
        if (!lookupMode)
            list()->SetCellTextColor(row, column, kBlue, false);
        break;
    default:
        break;
    }
}

void CItemSqlSearch::BeforeRow(int, bool) {
    // Cleared before the early return, so that a row without a sale never shows the previous row's
    // price.
    saleLine = InvSaleLine{};
    if (lookupMode || !mainTable || !thirdTable)
        return;
    invsmast_findSalePrice(mainTable->GetField(kPartField), "", true);
    saleLine = invsmast_saleLine();
}

void CItemSqlSearch::AfterRow(int row, bool existing) {
    if (lookupMode || !mainTable || !thirdTable)
        return;
    // The mark for alternates goes into the last column, whichever that is, so it moves if a
    // column is added after Vendor.
    const int last = list()->GetColumnCount() - 1;
    // A row that is filled again may still carry the mark of its earlier item, so the image is
    // taken off before the test.
    if (existing)
        list()->SetItemImage(row, last, -1);
    if (invsmast_findFirstAlternate(mainTable->GetField(kPartField)) != 0)
        list()->SetItemImage(row, last, 1);
}

std::string CItemSqlSearch::NoResultsText() {
    const std::string part = GetFilterText(SideMain, kPartField);
    if (part.empty() || wildcard(part))
        return CSqlSearchDlg::NoResultsText();
    if (!lookupMode)
        return num_printf("<b>* Part %s was not found<br>* to try a wildcard search use percent signs eg: %s%%</b>",
                          part.c_str(), part.c_str());
    // Lookup in a large file already matches the start of a number, so the hint puts percent signs
    // on both sides. In a smaller file any part already matches, and the base text is enough.
    if (largeFile)
        return num_printf("<b>* No parts were found<br>* to try a wildcard search use percent signs eg: %%%s%%</b>",
                          part.c_str());
    return CSqlSearchDlg::NoResultsText();
}

void CItemSqlSearch::ResetFilter(int side, int field, QWidget*) {
    if (side == SideSecond && field == 29)
        SetFilterText(side, field, "A");
    else if (side == SideMain && field == kQuantityField)
        SetFilterText(side, field, std::to_string(std::clamp(std::atoi(prefs_getValue("ITEM_SEARCH_ZEROES")), 0, 2)).c_str());
}

void CItemSqlSearch::AddMenuItems(int) {
    AddMenuItem("Items Recently Received");
    AddMenuItem("Items Recently Sold");
}

// Items are numbered from 1 in the order AddMenuItems adds them, so the two methods have to change
// together. Each choice presets a date filter to the last seven days.
void CItemSqlSearch::MenuChosen(int item) {
    if (item == 1)
        SetFilterPreset(SideSecond, 3, DateRangeDates::RangeLast7Days);
    else if (item == 2)
        SetFilterPreset(SideMain, 21, DateRangeDates::RangeLast7Days);
}
