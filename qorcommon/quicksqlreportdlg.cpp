/*
 * Shows query results in a modal window that fits itself to what was found: a detail list, and
 * above it up to two header lists for the document views. The statements come from the caller or
 * are built from a view number, a document number and the client numbers. After construction,
 * start() must run before exec(), because it shows the window, fills the lists, measures them and
 * places the window. The header area's height is worked out there and then reused by layoutLists()
 * at each later resize.
 */
#include "quicksqlreportdlg.h"

#include "exportframe.h"
#include "mirrortables.h"
#include "mysqlaccess.h"
#include "qorcommon.h"
#include "sqlresultlist.h"

#include "resources.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

// Gives a quoted SQL text with its content escaped; null becomes the empty text ''.
std::string literal(MYSQL* connection, const char* value) {
    return "'" + sqldb_escape(connection, value ? value : "") + "'";
}

// A price of zero or NULL gives an empty text instead of 0.00. Quantity 3 at price 2.5 gives
// '2.50' and '7.50'.
const char* kPrice = "IF(`Price`<>0, FORMAT(`Price`,2), '') AS Price, "
                     "IF(`Quantity`*`Price`<>0, FORMAT(`Quantity`*`Price`,2), '') AS Total";

std::string limited(std::string text, std::size_t limit) {
    // A statement cut short would be another statement: too long is none at all.
    return text.size() > limit ? std::string() : text;
}

} // namespace

QuickSqlStatements quicksql_builtInStatements(int view, const char* documentNumber, const char* packageKey,
                                              MYSQL* connection, const QuickSqlClients& clients) {
    QuickSqlStatements s;
    // Without a connection the values can't be escaped, so no statement is built. The client
    // number becomes part of table names, where escaping a value would not help, so it has to pass
    // its own check first.
    if (connection == nullptr || !mirror_isClientNumber(clients.inventory))
        return s;
    const std::string inv = clients.inventory;
    const std::string doc = literal(connection, documentNumber);
    if (view == 1 || view == 2) {
        // Work orders and quotes share both statements and differ only in table names and number
        // column. View 2 with client "01" reads `INV_QuoteHeaders_01` by `Quote Number`.
        const std::string kind = view == 1 ? "WorkOrder" : "Quote";
        const std::string number = view == 1 ? "`Work Order Number`" : "`Quote Number`";
        s.headerA = "SELECT '<b>Customer</b>', `Soldto Name 1`, `Soldto Address 1`, `Soldto City`, "
                    "`Soldto Home Phone`, `Soldto Work Phone` FROM `INV_" +
                    kind + "Headers_" + inv + "` WHERE " + number + "=" + doc;
        // Entry type 6 shows the installer where the others show the part number. Type 3 or a
        // quantity of zero shows a blank instead of quantity and unit.
        s.detail = "SELECT CONCAT('<b>', IF(`Entry Type`=6, `Installer`, `Part Number`), '</b> ', `Description`) "
                   "AS Description, IF(`Entry Type`<>3 AND `Quantity`<>0, CONCAT(`Quantity`, ' ', `Unit of Sale`), "
                   "' ') AS Quantity, " +
                   std::string(kPrice) + " FROM `INV_" + kind + "Details_" + inv + "` WHERE " + number + "=" + doc +
                   " AND `Entry Type` IN (1,2,3,6,7,9,11) ORDER BY `Line Sort`";
    } else if (view == 3) {
        // Only this view needs the payables client, so a bad one leaves the other views working.
        // The early return hands back three empty statements.
        if (!mirror_isClientNumber(clients.payables))
            return s;
        s.headerA = "SELECT '<b>Vendor</b>', v.`Vendor Number`, v.`Name 1`, v.`Name 2` FROM `INV_POHeaders_" + inv +
                    "` h JOIN `AP_Vendors_" + clients.payables +
                    "` v ON v.`Vendor Number`=h.`Vendor Number` WHERE h.`Purchase Order Number`=" + doc;
        // The colour's name is added only where it differs from the colour: 'BK' with 'Black'
        // gives 'BK  Black', while 'Black' with 'Black' is shown once.
        s.detail = "SELECT `Part Number`, `Vendor Part`, `Description`, IF(`Colour Name`<>`Colour`, "
                   "CONCAT(`Colour`, '  ', `Colour Name`), `Colour`) AS Colour, CONCAT(`Quantity`, ' ', "
                   "`Unit of Order`) AS Quantity FROM `INV_PODetails_" +
                   inv + "` WHERE `Purchase Order Number`=" + doc + " ORDER BY `Line Number`";
    } else if (view == 4) {
        if (!mirror_isClientNumber(clients.receivables))
            return s;
        s.headerA = "SELECT '<b>Customer</b>', c.`Customer Number`, c.`Name 1`, c.`Name 2`, c.`Address 1`, "
                    "c.`City & Province`, c.`Phone Number` FROM `INV_ServiceHeader_" +
                    inv + "` h JOIN `AR_Customers_" + clients.receivables +
                    "` c ON c.`Customer Number`=h.`Customer Number` WHERE h.`Service Order Number`=" + doc;
        // The left join keeps the package's description even when no detail row matches its
        // primary component; the item type is then NULL.
        s.headerB = "SELECT '<b>Package</b>', p.`Description`, d.`Item Type` FROM `INV_PackageHeader_" + inv +
                    "` p LEFT JOIN `INV_PackageDetail_" + inv +
                    "` d ON p.`Primary Component ID`=d.`Component ID` WHERE p.`Package ID`=" +
                    literal(connection, packageKey);
        s.detail = "SELECT CONCAT('<b>', `Part Number`, '</b> ', `Comments`) AS Description, "
                   "IF(`Entry Type` IN (1,3,4,5) AND `Quantity`<>0, `Quantity`, ' ') AS Quantity, " +
                   std::string(kPrice) + " FROM `INV_ServiceDetail_" + inv + "` WHERE `Service Order Number`=" +
                   doc + " AND `Entry Type` IN (1,2,3,6,7,9,11) ORDER BY `Line Number`";
    }
    // A statement over its limit becomes empty, and start() then leaves that list unfilled.
    s.headerA = limited(s.headerA, 1023);
    s.headerB = limited(s.headerB, 1023);
    s.detail = limited(s.detail, 4095);
    return s;
}

// With a 1920 by 1040 work area, 600 column pixels, frame 4, caption 24, ten rows of 24 and no
// header area, the width is 600 + 8 + 50 = 658 and the height 24 * 11 + 24 + 8 + 5 = 301. Both lie
// below the caps of 80 and 90 percent.
QSize quicksql_windowSize(const QuickSqlSizing& z) {
    const int work = z.workArea.width();
    const int wanted = z.columnPixels + 2 * z.frame + 50;
    int width = std::max(std::min(wanted, work * 80 / 100), 200);
    // An empty result is sized like a single row, and one more row height is added on top of the
    // rows.
    int height = z.rowHeight * (std::max(z.rows, 1) + 1) + z.caption + 2 * z.frame +
                 (work < wanted ? z.scrollBar : 0) + z.headerArea + 5;
    // The lower bounds of 200 and 90 are applied last, so they hold even when the work area is
    // empty.
    height = std::max(std::min(height, z.workArea.height() * 90 / 100), 90);
    return {width, height};
}

// Only builds the widgets and keeps the statements; no query runs before start().
CQuickSqlReportDlg::CQuickSqlReportDlg(QWidget* owner, const std::string& title,
                                       const QuickSqlStatements& statements, int view, int flags)
    : QDialog(owner), title_(title.substr(0, 127)), statements_(statements), view_(view), flags_(flags),
      headerA_(new CSqlResultList(this)), headerB_(new CSqlResultList(this)), detail_(new CSqlResultList(this)),
      loading_(new QLabel(QStringLiteral("Loading... please wait"), this)) {
    statements_.detail = statements_.detail.substr(0, 4095);
    statements_.headerA = statements_.headerA.substr(0, 1023);
    statements_.headerB = statements_.headerB.substr(0, 1023);
    setObjectName(QStringLiteral("Report"));
    setFont(QFont(QStringLiteral("Tahoma"), 10));
    setSizeGripEnabled(true);
    headerA_->setObjectName(QStringLiteral("5101"));
    headerB_->setObjectName(QStringLiteral("5102"));
    detail_->setObjectName(QStringLiteral("5103"));
    loading_->setObjectName(QStringLiteral("5104"));
    loading_->setGeometry(10, 10, 300, 24);
    // The views' cells carry bold markup; the header lists are label and value lines without
    // column titles, so that the header area holds exactly their rows.
    for (CSqlResultList* list : {headerA_, headerB_, detail_})
        list->setOwnerDrawnCells(1);
    for (CSqlResultList* list : {headerA_, headerB_})
        list->horizontalHeader()->hide();
}

// Must run before exec(). The window is shown and painted first, because the queries run on this
// thread and would otherwise hold back the "Loading..." text until they are done.
void CQuickSqlReportDlg::start() {
    res_setWindowIcon(this);
    setWindowTitle(QStringLiteral("Loading..."));
    headerA_->hide();
    headerB_->hide();
    show();
    common_paintNow(this);

    if (headersUsed()) {
        CSqlResultList* lists[] = {headerA_, headerB_};
        const std::string* texts[] = {&statements_.headerA, &statements_.headerB};
        // A header list without a statement stays hidden, as set above.
        for (int i = 0; i < 2; ++i) {
            if (texts[i]->empty())
                continue;
            CSqlResultList* list = lists[i];
            list->SetRowHeight(20);
            list_setExplorerStyle(list);
            list->setCharWidth(10);
            list->keyValueMode = 1;
            list->FillFromQuery(texts[i]->c_str(), 0);
            list->SetColumnWidthChars(0, 30);
            list->show();
        }
    }
    detail_->SetRowHeight(24);
    list_setExplorerStyle(detail_);
    detail_->SetAlternateRowColor(true, rgbColor(246, 249, 255));
    detail_->setCharWidth(10);
    // Bit 0 of the flags switches the detail list to key and value mode. The built-in views pass
    // 0.
    detail_->keyValueMode = flags_ & 1;
    if (!statements_.detail.empty())
        detail_->FillFromQuery(statements_.detail.c_str(), 0);
    loading_->hide();
    // Both views select Description, Quantity, Price and Total, so columns 1 to 3 are the figures
    // and are aligned right.
    if (view_ == 1 || view_ == 2) {
        detail_->SetColumnWidthChars(0, 50);
        for (int c = 1; c <= 3; ++c) {
            detail_->SetColumnWidthChars(c, 12);
            detail_->SetColumnAlignLetter(c, 'R');
        }
    }

    QorRect work{};
    qor_getResolution(&work, this);
    QuickSqlSizing sizing;
    for (int c = 0; c < detail_->GetColumnCount(); ++c)
        sizing.columnPixels += detail_->columnWidth(c);
    sizing.rowHeight = 24;
    sizing.rows = detail_->GetRowCount();
    // The 20 is the row height given to the header lists above, so six rows in headerA_ make 125
    // pixels. headerA_ alone sets the height, and headerB_ shares it.
    headerArea_ = headersUsed() ? 20 * headerA_->GetRowCount() + 5 : 0;
    sizing.headerArea = headerArea_;
    sizing.frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    sizing.caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    sizing.scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // QorRect's right and bottom lie one past the area, while QRect's corners belong to it, hence
    // the -1: 0 to 1920 becomes 0 to 1919, still 1920 wide. Without a screen the rectangle is
    // invalid, the window gets its smallest size and is not moved.
    sizing.workArea = QRect(QPoint(work.left, work.top), QPoint(work.right - 1, work.bottom - 1));
    QSize size = quicksql_windowSize(sizing);
    resize(size);
    if (sizing.workArea.isValid())
        move(sizing.workArea.center() - QPoint(size.width() / 2, size.height() / 2));
    // Called directly because a resize to the size the window already has sends no resize event,
    // while headerArea_ has just changed.
    layoutLists();
    setWindowTitle(QString::fromLatin1(title_.c_str()));
}

// Also runs from the resize event while start() first shows the window, when headerArea_ is still
// 0; start() lays the lists out again once the height is known.
void CQuickSqlReportDlg::layoutLists() {
    const QRect client = rect();
    int top = 0;
    if (headersUsed()) {
        // The first header list is always 350 wide, followed by a gap of 5. In a client 658 wide
        // the second one gets the remaining 303.
        headerA_->setGeometry(client.left(), client.top(), 350, headerArea_);
        if (!statements_.headerB.empty())
            headerB_->setGeometry(client.left() + 355, client.top(), std::max(0, client.width() - 355), headerArea_);
        headerA_->FitColumnsToClient(0, 1);
        headerB_->FitColumnsToClient(0, 1);
        top = headerArea_;
    }
    detail_->setGeometry(client.left(), client.top() + top, client.width(), std::max(0, client.height() - top));
    detail_->FitColumnsToClient(0, 1);
}

// Enter is consumed here and never reaches QDialog's own handling. Other keys pass on, so Escape
// still closes the report.
void CQuickSqlReportDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CQuickSqlReportDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutLists();
}

extern "C" {

void qor_quickSQLReport(const char* title, const char* statement, int flags) {
    if (!common_haveApplication())
        return;
    common_sessionSetUp(SetUpControlFile | SetUpInstallFacts | SetUpTheme);
    QuickSqlStatements statements;
    statements.detail = statement ? statement : "";
    // View 0 is none of the built-in ones, so the detail columns keep the widths and alignment the
    // list gave them.
    CQuickSqlReportDlg dialog(QApplication::activeWindow(), title ? title : "", statements, 0, flags);
    dialog.start();
    dialog.exec();
}

void qor_quickSQLReportBuiltIn(int view, const char* title, const char* documentNumber, const char* packageKey) {
    if (!common_haveApplication())
        return;
    common_sessionSetUp(SetUpControlFile | SetUpInstallFacts | SetUpTheme);
    QuickSqlClients clients;
    // Ties each client to its module number. A module without a row leaves its client empty, and
    // the views that need that client then get no statements.
    for (auto [module, client] : {std::pair{4, &clients.inventory}, std::pair{2, &clients.receivables},
                                  std::pair{3, &clients.payables}}) {
        if (CommonModuleRow* row = common_moduleRow(module))
            *client = row->client;
    }
    // The values are escaped as the live connection's character set and mode require.
    CMySqlAccess access;
    QuickSqlStatements statements;
    // The connection serves only the escaping and is closed before the dialog opens; the lists are
    // handed just the statement text. If connecting fails, the report still opens, with nothing in
    // it.
    if (access.Connect(0)) {
        statements = quicksql_builtInStatements(view, documentNumber, packageKey, access.connection, clients);
        access.Close();
    }
    CQuickSqlReportDlg dialog(QApplication::activeWindow(), title ? title : "", statements, view, 0);
    dialog.start();
    dialog.exec();
}

} // extern "C"
