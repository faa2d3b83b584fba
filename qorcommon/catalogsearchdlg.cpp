/*
 * Shows the catalog search as a window with a details list and runs it for the two C exports at
 * the end. catalog_run prepares the session and the database kit, opens the window and copies out
 * the product and vendor that Choose stored before accepting. Inside the window the list's
 * notifications drive the work: a click on an item's SKU count inserts its SKU rows, a change of
 * selection refills the details, and a double click or Enter chooses. Searching and reading a
 * row's cells come from the base class.
 */
#include "catalogsearchdlg.h"

#include "exportframe.h"
#include "isam.h"
#include "mirrortables.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "resources.h"
#include "sessionenvironment.h"
#include "sqlresultlist.h"
#include "sqlsearchquery.h"
#include "text.h"
#include "themecolors.h"

#include <QApplication>
#include <QItemSelectionModel>

#include <cstring>

namespace {

constexpr int kResourceId = 4023;
constexpr ColorRef kWhite = rgbColor(255, 255, 255);
constexpr ColorRef kBlack = rgbColor(0, 0, 0);

// Adding a floating-point zero makes MySQL return a double, which prints without a decimal's
// trailing zeros: 12.5000 comes out as 12.5.
std::string trimmedNumber(const char* column) {
    return "(" + std::string(column) + " + 0e0)";
}

} // namespace

CCatalogSearchDlg::CCatalogSearchDlg(QWidget* parent) : CCatalogSqlSearch(kResourceId, parent) {
    // A double click starts this timer instead of choosing at once, so the window ends after the
    // list's notification has returned. Starting it again only restarts the wait, so a single
    // choice follows.
    m_choose.setSingleShot(true);
    connect(&m_choose, &QTimer::timeout, this, [this] { Choose(); });
}

bool CCatalogSearchDlg::OnInitDialog() {
    qor_setResolution(this, 5, 0);
    res_setWindowIcon(this);
    // These inherited settings are in place before the base initialisation runs. If that fails,
    // the window is not shown here and no list signal is connected.
    lookupMode = 1;
    SearchId = 5109;
    ListId = 5110;
    DetailsListId = 5111;
    FilterId = 0;
    MenuId = 0;
    if (!CCatalogSqlSearch::OnInitDialog())
        return false;
    // The catalog lives in the mirror alone.
    mirror = 1;
    setWindowTitle("Catalog Search");
    show();
    LayoutControls();
    MarkColumn(SideMirror, ColSkus);
    // wParam is the row for a cell click but the mouse message for a mouse button, so it is read
    // according to the message. lParam is the clicked column's position in the list, which is why
    // ColSkus goes through FindColumn first.
    connect(list(), &CReportCtrl::notifyParent, this, [this](int message, long long wParam, long long lParam) {
        if (message == RPT_CELL_CLICKED && static_cast<int>(lParam) == FindColumn(SideMirror, ColSkus))
            ExpandRow(static_cast<int>(wParam));
        else if (message == RPT_MOUSE_BUTTON && wParam == WM_LBUTTONDBLCLK)
            m_choose.start(kChooseTimerMs);
        else if (message == RPT_ENTER)
            Choose();
    });
    // GetChosenIds looks for the selected row in the same way, so the details shown belong to the
    // row that Choose would take.
    connect(list()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        ShowDetails(list()->FindNextRow(RPT_SELECTED, -1));
    });
    return true;
}

void CCatalogSearchDlg::ExpandRow(int row) {
    const int column = FindColumn(SideMirror, ColSkus);
    if (row < 0 || row >= static_cast<int>(records.size()) || column < 0)
        return;
    // SKU rows carry an empty count, so they do not expand, nor does an item with a count of 0.
    // Image 1 marks a row already expanded; without that test a second click would insert the same
    // SKUs again.
    const std::string count = RowCell(row, ColSkus);
    if (count.empty() || std::atoi(count.c_str()) == 0 || list()->GetItemImage(row, column) == 1)
        return;
    // A non-empty id makes CatalogStatement join all SKUs of an item, whatever the filters hold.
    // The WHERE then picks the item, by vendor as well because the join pairs the tables on both.
    const std::string item = RowCell(row, ColItem);
    const std::string text = CatalogStatement(item) + " WHERE t1.`ItemID` = " + sqlsearch_literal(item) +
                             " AND t1.`VendorID` = " + sqlsearch_literal(RowCell(row, ColVendor));
    // The SKUs go in below the item, so row still means the item in the two calls that follow. For
    // row 4 they start at row 5.
    SearchWithStatement(text.c_str(), 0, row + 1);
    list()->SetItemImage(row, column, 1);
    list()->SetCellTextColor(row, column, kBlack, true);
}

void CCatalogSearchDlg::ShowDetails(int row) {
    CSqlResultList* details = detailsList();
    if (!details)
        return;
    // Emptied before the checks below, so a row out of range or an unusable client number leaves
    // no details of the previous row behind.
    details->DeleteRows(RPT_ALL);
    if (row < 0 || row >= static_cast<int>(records.size()))
        return;
    // The client number becomes part of the table names, where a quoted literal cannot stand, so
    // it is checked before any statement is built.
    const std::string& c = g_session.invClient;
    if (!mirror_isClientNumber(c))
        return;
    const std::string item = sqlsearch_literal(RowCell(row, ColItem));
    const std::string vendor = sqlsearch_literal(RowCell(row, ColVendor));
    const std::string skuText = RowCell(row, ColSku);
    // An item row has no SKU; its prices and sizes are looked up with the item id as the vendor
    // SKU.
    const std::string sku = sqlsearch_literal(skuText.empty() ? RowCell(row, ColItem) : skuText);
    const std::string ofRow = " WHERE `ItemID` = " + item + " AND `VendorID` = " + vendor;
    const ColorRef header = ui_themeColor("listHeaderBG");
    details->showMessages = 0;
    // A section: its caption row, then its statement's rows; false when it brought none.
    auto section = [&](const char* caption, const std::string& statement, bool keyValue) {
        const int captionRow = details->AddNameValueRow(caption, "");
        for (int column = 0; column < details->GetColumnCount(); ++column) {
            details->SetCellTextColor(captionRow, column, kWhite, false);
            details->SetCellBackColor(captionRow, column, header, false);
        }
        details->keyValueMode = keyValue ? 1 : 0;
        // Counted after the caption went in, so only rows brought by the statement make the result
        // true.
        const int before = details->GetRowCount();
        details->FillFromQuery(statement.c_str(), 1);
        if (details->GetRowCount() > before)
            return true;
        return false;
    };
    // Valid only straight after a section that returned false, when the caption is still the last
    // row. After one with rows it would delete data.
    auto dropLastCaption = [&] { details->DeleteRow(details->GetRowCount() - 1, false); };
    section("Item",
            "SELECT `VendorID`, `ItemID`, `Manufacturer`, `MAC`, `Material`, `Style Name`, `Style Number`, "
            "CAST(`Price` AS DECIMAL(14,2)) AS `Price`, CAST(`Carton Price` AS DECIMAL(14,2)) AS `Carton Price`, "
            "CONCAT(" + trimmedNumber("`Length`") + ", ' ', `Length Unit`) AS `Length`, CONCAT(" +
                trimmedNumber("`Width`") + ", ' ', `Width Unit`) AS `Width` FROM INV_CatalogItems_" + c + ofRow +
                " LIMIT 1",
            true);
    if (!skuText.empty())
        section("SKU",
                "SELECT `ItemID`, `Vendor SKU`, `UPC Code`, `Colour Name`, `Colour Number` FROM INV_CatalogSKUs_" +
                    c + ofRow + " AND `Vendor SKU` = " + sqlsearch_literal(skuText),
                true);
    const std::string ofSku = ofRow + " AND `Vendor SKU` = " + sku;
    if (!section("Pricing",
                 "SELECT `Price Type Meaning` AS `Type`, CAST(`Price` AS DECIMAL(14,2)) AS `Price`, "
                 "CONCAT(`MinQty`, ' ', `Unit Meaning`) AS `Min Quantity`, `Container Unit Meaning` AS `Container` "
                 "FROM INV_CatalogPricing_" + c + ofSku,
                 true))
        dropLastCaption();
    const bool sized = section("Sizing",
                               "SELECT CONCAT('<b>', `Qualifier Meaning`, '</b>'), CONCAT(" +
                                   trimmedNumber("`Value`") + ", ' ', `Unit Meaning`) AS `Size` FROM "
                                   "INV_CatalogSizing_" + c + ofSku,
                               false);
    // The sizing caption is dropped only for an item row; for a SKU it stays even with nothing
    // under it.
    if (!sized && skuText.empty())
        dropLastCaption();
    // An item row lists the colours of all its SKUs, while a SKU row has its own colour in the SKU
    // section.
    if (skuText.empty())
        section("Colours",
                "SELECT CONCAT('<b>', `Vendor SKU`, '</b>'), CONCAT(`Colour Number`, ' ', `Colour Name`) AS `Colour` "
                "FROM INV_CatalogSKUs_" + c + ofRow,
                false);
    // Sizing and Colours switch the mode to 0, so it is set back before the list is used again.
    details->keyValueMode = 1;
}

void CCatalogSearchDlg::Choose() {
    // Enter can arrive while a double click's timer is still running; stopping it keeps a second
    // choice from following.
    m_choose.stop();
    char vendor[16] = "";
    const std::string chosen = GetChosenIds(vendor);
    if (chosen.empty())
        return;
    // Both values are stored before accept, because catalog_run reads them once exec returns.
    product = chosen;
    text_copyBounded(chosenVendor, vendor, sizeof chosenVendor);
    accept();
}

// vendor may be null. Otherwise it must hold a terminated string on entry and have room for 9
// bytes, 8 characters and the terminator. The returned pointer is never null, but the next call
// through either export changes the text behind it, so callers copy what they keep.
const char* catalog_run(char* vendor) {
    // Owned by the catalog exports: the chosen product until the next call.
    static std::string result;
    result.clear();
    common_sessionSetUp(SetUpControlFile | SetUpInstallFacts | SetUpTheme);
    if (!common_haveApplication())
        return result.c_str();
    const bool started = common_startKit(CommonKitBracket::Isam, 12, 12, 4) == 0;
    {
        // The inner block destroys the window before CLISAM closes the database files. The product
        // is copied to result first, as it is a member of the window.
        CCatalogSearchDlg window(QApplication::activeWindow());
        text_copyBounded(window.startVendor, vendor ? vendor : "", sizeof window.startVendor);
        if (window.exec() == QDialog::Accepted) {
            result = window.product;
            if (vendor)
                text_copyBounded(vendor, window.chosenVendor, 9);
        }
    }
    if (started)
        CLISAM();
    return result.c_str();
}

extern "C" {

const char* inv_catalogSearchEx(char* vendor, void*) {
    return catalog_run(vendor);
}

// The argument is ignored. The run gets an empty local buffer, and the chosen vendor written there
// is dropped on return; inv_catalogSearchEx hands it to the caller.
const char* inv_catalogSearch(const char*) {
    char vendor[16] = "";
    return catalog_run(vendor);
}

} // extern "C"
