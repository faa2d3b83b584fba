/*
 * Builds the SQL for searching the catalog mirror and supplies the filters, columns and cell reads
 * that the search window needs. Each statement left-joins the items (t1) to their SKUs (t2), and
 * the filters decide which SKUs take part, so a result row is either an item with its SKU count or
 * one SKU of an item. CatalogStatement makes the join and FilterCondition the matching WHERE
 * parts; the two must agree on what a filter covers. RowCell and GetChosenIds then read the result
 * by list row.
 */
#include "catalogsqlsearch.h"

#include "combobox.h"
#include "input.h"
#include "mirrortables.h"
#include "reportctrl.h"
#include "sessionenvironment.h"
#include "sqlresultlist.h"
#include "text.h"
#include "themecolors.h"

#include <QSettings>

namespace {

constexpr ColorRef kBlue = rgbColor(1, 77, 225);
constexpr int kComboBase = 6050;
// Filter fields are numbered like the result columns. The Style filter is therefore 8, the colour
// column, while 6 belongs to the Description filter.
constexpr int kStyleField = 8, kItemSkuField = 4, kVendorField = 1;

} // namespace

std::string CCatalogSqlSearch::preferredVendor() {
    // A missing setting gives an empty string, which AfterInit takes as no preference.
    return QSettings("TessalyData", "Payroll").value("Inventory/CatalogVendor").toString().toStdString();
}

CCatalogSqlSearch::CCatalogSqlSearch(int resourceId, QWidget* parent) : CSqlSearchDlg(resourceId, parent) {
    moduleKind = SqlSearchInventory;
    filtersFromConfig = 0;
    columnsFromConfig = 0;
}

std::string CCatalogSqlSearch::MirrorTableName() {
    return mirror_clientTable("INV_CatalogItems_", g_session.invClient);
}

// itemId only selects the kind of join and does not enter the text; the caller adds the WHERE that
// names the item, as ExpandRow does.
std::string CCatalogSqlSearch::CatalogStatement(const std::string& itemId) {
    const std::string& c = g_session.invClient;
    std::string join;
    if (!itemId.empty()) {
        join = "t1.`VendorID` = t2.`VendorID` AND t1.`ItemID` = t2.`ItemID`";
    } else {
        // The filters sit in the ON part, so an item without a matching SKU still gives one row,
        // with null SKU columns. With Style "Oak", an item named "Plank" with colours "Oak Light"
        // and "Oak Dark" gives two SKU rows, while "Oak Plank" without such a colour stays one
        // item row. With neither filter set, 1 = 0 joins no SKU and each item is listed once.
        const std::string style = GetFilterText(SideMirror, kStyleField);
        const std::string item = GetFilterText(SideMirror, kItemSkuField);
        const std::string same = "t2.`VendorID` = t1.`VendorID` AND t2.`ItemID` = t1.`ItemID`";
        const std::string colour = "CONCAT_WS('|', t2.`Colour Name`, t2.`Colour Number`) LIKE ";
        if (!style.empty() && !item.empty())
            join = same + " AND " + colour + BindValue("%" + style + "%") + " AND t2.`Vendor SKU` LIKE " +
                   BindValue("%" + item + "%");
        else if (!style.empty())
            join = same + " AND " + colour + BindValue("%" + style + "%");
        else if (!item.empty()) {
            // A match on the item id brings in all SKUs of that item, not just those whose own
            // number matches. This holds only while the Style filter is empty.
            const std::string pattern = BindValue("%" + item + "%");
            join = same + " AND (t2.`Vendor SKU` LIKE " + pattern + " OR t2.`ItemID` LIKE " + pattern + ")";
        } else
            join = "1 = 0";
    }
    auto trimmedNumber = [](const char* column) { return "(" + std::string(column) + " + 0e0)"; };
    // The order of these ten expressions must follow ColId to ColSkus, as cells are read by
    // position. The last is the SKU count on item rows and empty on SKU rows, which is how
    // ExpandRow tells them apart.
    return "SELECT t1.`ID`, t1.`VendorID`, t1.`ItemID`, t2.`Vendor SKU`, "
           "CONCAT('<b>', t1.`ItemID`, '</b><br>', IFNULL(t2.`Vendor SKU`, '')), t1.`Manufacturer`, "
           "CONCAT('<b>', t1.`Style Name`, '</b><br>', t1.`Style Number`), "
           "IF(t1.`Length` = 0 AND t1.`Width` = 0, '', CONCAT(" +
           trimmedNumber("t1.`Length`") + ", ' x ', " + trimmedNumber("t1.`Width`") +
           ")), "
           "IF(t2.`Vendor SKU` IS NULL, '', CONCAT('<b>', IFNULL(t2.`Colour Name`, ''), '</b><br>', "
           "IFNULL(t2.`Colour Number`, ''))), "
           "IF(t2.`Vendor SKU` IS NULL, t1.`Style Count`, '') FROM " +
           mirror_clientTable("INV_CatalogItems_", c) + " t1 LEFT JOIN " +
           mirror_clientTable("INV_CatalogSKUs_", c) + " t2 ON " + join;
}

// Style and Item / SKU name no column because each searches several; FilterCondition writes their
// conditions.
void CCatalogSqlSearch::AddFilters() {
    AddFilter(SideMirror, kVendorField, "Vendor", 'A', 8, "t1.`VendorID`");
    AddFilter(SideMirror, 5, "Manufacturer", '@', 20, "t1.`Manufacturer`");
    AddFilter(SideMirror, 6, "Description", '@', 20, "t1.`Style Name`");
    AddFilter(SideMirror, kStyleField, "Style", '@', 15, nullptr);
    AddFilter(SideMirror, kItemSkuField, "Item / SKU", '@', 25, nullptr);
}

void CCatalogSqlSearch::FilterCreated(CQOR_Input* input, int side, int field) {
    if (side != SideMirror || field != kVendorField)
        return;
    CQOR_ComboBox* combo = input->CreateComboBox(1, kComboBase + 0, 0);
    combo->SetFormat('@', 8, 0);
    combo->SetVisibleItems(8);
    // Picking a vendor starts the search without a further key or button.
    combo->SetSelChangeCallback([this](CQOR_ComboBox*) { SearchOnChoice(); });
}

void CCatalogSqlSearch::AfterInit() {
    auto* input = qobject_cast<CQOR_Input*>(GetFilterWindow(SideMirror, kVendorField));
    CQOR_ComboBox* combo = input ? input->GetComboBox() : nullptr;
    if (!combo)
        return;
    // The empty entry comes first, so the user can go back to no particular vendor.
    combo->AddItem("", "");
    CMySqlAccess vendors;
    vendors.showMessages = 0;
    // If the query fails, the list keeps just the empty entry and initialisation goes on.
    if (vendors.Query(
            ("SELECT `VendorID` FROM " + mirror_clientTable("INV_Catalogs_", g_session.invClient)).c_str(),
            0)) {
        for (const auto& row : vendors.rows)
            if (!row.empty())
                combo->AddItem(row[0], row[0]);
    }
    vendors.Close();
    const std::string preferred = preferredVendor();
    // A preferred vendor that is not in the list leaves the selection as it was.
    if (!preferred.empty())
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemCode(i) == preferred)
                combo->setCurrentIndex(i);
}

// The details belong to a row of the old result, so they go before a new search replaces it.
void CCatalogSqlSearch::BeforeSearch() {
    if (detailsList())
        detailsList()->DeleteRows(RPT_ALL);
}

void CCatalogSqlSearch::AddColumns() {
    // Room for an eight-letter vendor id in capitals.
    AddColumn(SideMirror, ColVendor, "Vendor", '@', 12);
    // Item and SKU get width 0 because the combined column shows both. Their plain values, free of
    // the bold and line break tags, are what RowCell reads for lookups and for the chosen product.
    AddColumn(SideMirror, ColItem, "Item", '@', 0);
    AddColumn(SideMirror, ColSku, "SKU", '@', 0);
    AddColumn(SideMirror, ColItemSku, "Item / SKU", '@', 15);
    AddColumn(SideMirror, ColManufacturer, "Manufacturer", '@', 12);
    AddColumn(SideMirror, ColStyle, "Description", '@', 25);
    AddColumn(SideMirror, ColSize, "Size", '@', 10);
    AddColumn(SideMirror, ColColour, "Colour", '@', 12);
    AddColumn(SideMirror, ColSkus, "SKUs", '@', 3);
}

// Blue marks a count that can still be expanded. ExpandRow sets image 1 and turns the cell black,
// and the image test keeps later formatting from making it blue again.
void CCatalogSqlSearch::FormatCell(std::string&, CQOR_CtreeDB*, int side, int field, int row, int column) {
    if (side == SideMirror && field == ColSkus && list()->GetItemImage(row, column) != 1)
        list()->SetCellTextColor(row, column, kBlue, false);
}

// For the two combined filters the text is read again through GetFilterText, as in
// CatalogStatement, so join and WHERE use the same words. CONCAT_WS skips nulls, so an item row
// without a SKU can still match on its own columns, and the bar between the parts keeps "Oak" and
// "12" from matching "k1".
std::string CCatalogSqlSearch::FilterCondition(int side, int field, const FieldDef& entry, QWidget* input,
                                               const std::string& value, const std::string& second) {
    if (side == SideMirror && field == kStyleField)
        return "CONCAT_WS('|', t1.`Style Name`, t1.`Style Number`, t2.`Colour Name`, t2.`Colour Number`) LIKE " +
               BindValue("%" + GetFilterText(side, field) + "%");
    if (side == SideMirror && field == kItemSkuField)
        return "CONCAT_WS('|', t1.`ItemID`, t2.`Vendor SKU`) LIKE " + BindValue("%" + GetFilterText(side, field) + "%");
    return CSqlSearchDlg::FilterCondition(side, field, entry, input, value, second);
}

std::string CCatalogSqlSearch::RowCell(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(records.size()))
        return "";
    // The cell is found through the record's resultRow, as a row's place in the list need not be
    // its place in the result.
    return access.GetCell(records[static_cast<size_t>(row)].resultRow, column);
}

// A SKU row gives its SKU and an item row its item id: item "A1" with SKU "A1-RED" gives "A1-RED",
// the item row itself "A1".
std::string CCatalogSqlSearch::GetChosenIds(char* vendor) {
    const int row = list()->FindNextRow(RPT_SELECTED, -1);
    if (row < 0 || row >= static_cast<int>(records.size()))
        return "";
    std::string product = RowCell(row, ColSku);
    if (product.empty())
        product = RowCell(row, ColItem);
    // vendor may be null; otherwise it needs 9 bytes, and it stays unchanged when no product is
    // found.
    if (!product.empty() && vendor)
        text_copyBounded(vendor, RowCell(row, ColVendor).c_str(), 9);
    return product;
}
