/*
 * Lets the user pick one customer, vendor, item or service order and returns its number as text.
 * The exports pass a module kind and product to mastersearch_run, which sets up the session,
 * checks the clients, opens the files and runs one window through runWindow. The window, a
 * template over its search provider, fills in the provider's settings, may start a search from the
 * caller's text, and keeps the chosen key in result. The files must stay open as long as the
 * window lives. The answer lies in a static buffer, which the next run overwrites.
 */
#include "mastersearchdlg.h"

#include "datapath.h"
#include "exportframe.h"
#include "isam.h"
#include "onscreenkeyboard.h"
#include "otherfiles.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "resources.h"
#include "sessionwindow.h"
#include "text.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kResourceId = 4021;
constexpr int kPopupFirst = 32771, kPopupLast = 32781;

// Declared without a general body, so a provider needs its own specialization here. Items and
// service orders share the inventory kind; options.product tells them apart.
template <class W> int moduleKindOf();
template <> int moduleKindOf<CCustomerSqlSearch>() { return SqlSearchReceivables; }
template <> int moduleKindOf<CVendorSqlSearch>() { return SqlSearchPayables; }
template <> int moduleKindOf<CItemSqlSearch>() { return SqlSearchInventory; }
template <> int moduleKindOf<CServiceOrderSqlSearch>() { return SqlSearchInventory; }

} // namespace

template <class Provider>
CMasterSearchWindow<Provider>::CMasterSearchWindow(int product, int keyField, const char* title, QWidget* parent)
    : Provider(kResourceId, parent) {
    options.moduleKind = moduleKindOf<Provider>();
    options.product = product;
    options.keyField = keyField;
    text_copyBounded(options.title, title, sizeof options.title);
    m_choose.setSingleShot(true);
    QObject::connect(&m_choose, &QTimer::timeout, this, [this] { TakeChosenKey(); });
}

template <class Provider> CMasterSearchWindow<Provider>::~CMasterSearchWindow() {
    if (options.touch)
        osk_close();
}

template <class Provider> bool CMasterSearchWindow<Provider>::OnInitDialog() {
    qor_setResolutionExact(this, 1350, 800, QOR_SWP_NOACTIVATE | QOR_SWP_NOREDRAW | QOR_SWP_NOZORDER);
    res_setWindowIcon(this);
    // Set before the provider's OnInitDialog runs, so that it finds the control ids and the module
    // kind in place.
    this->lookupMode = 1;
    this->ListId = 5105;
    this->SearchId = 5106;
    this->FilterId = 5107;
    this->MenuId = 5108;
    this->PopupFirst = kPopupFirst;
    this->PopupLast = kPopupLast;
    this->moduleKind = options.moduleKind;
    if (!Provider::OnInitDialog())
        return false;
    this->setWindowTitle(options.title);
    QObject::connect(this->list(), &CReportCtrl::notifyParent, this, [this](int message, long long wParam, long long) {
        if (message == RPT_MOUSE_BUTTON && wParam == WM_LBUTTONDBLCLK)
            m_choose.start(kChooseTimerMs);
        else if (message == RPT_ENTER)
            TakeChosenKey();
    });
    if (std::getenv("QOR_TOUCHOSK")) {
        options.touch = 1;
        QRect work = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                      : QRect(0, 0, 1350, 1150);
        if (QScreen* screen = QGuiApplication::screenAt(this->geometry().center()))
            work = screen->availableGeometry();
        // Gives up 350 pixels of the work area's height, as the keyboard is opened next, but keeps
        // at least 800: a height of 1200 gives 850, one of 1040 gives 690 and so 800.
        this->resize(1350, std::max(800, work.height() - 350));
        session_placeWindow(this, 0, 1, 0, 0);
        osk_open(this, 0);
    }
    this->show();
    this->LayoutControls();
    // Without a start text, or with key field -1 as for service orders, the filter is left alone;
    // a search then runs at once only for a small file.
    if (options.startText[0] && options.keyField != -1) {
        this->SetFilterText(options.filterSide, options.keyField, options.startText);
        this->RunSearch(1, -1);
        if (QWidget* filter = this->GetFilterWindow(options.filterSide, options.keyField))
            filter->setFocus();
    } else if (this->smallFile) {
        this->RunSearch(1, -1);
    }
    return true;
}

template <class Provider> void CMasterSearchWindow<Provider>::TakeChosenKey() {
    // Enter may come while a double click's timer still runs; stopping it keeps the key from being
    // taken twice. With no key chosen the window stays open.
    m_choose.stop();
    const std::string key = this->GetChosenKey();
    if (key.empty())
        return;
    result = key;
    this->accept();
}

// The member bodies are in this source file, so other sources can link only the four windows
// instantiated here.
template class CMasterSearchWindow<CCustomerSqlSearch>;
template class CMasterSearchWindow<CVendorSqlSearch>;
template class CMasterSearchWindow<CItemSqlSearch>;
template class CMasterSearchWindow<CServiceOrderSqlSearch>;

namespace {

// A null start text counts as none, and any end other than accept gives an empty key.
template <class W> std::string runWindow(W& window, const char* start) {
    text_copyBounded(window.options.startText, start ? start : "", sizeof window.options.startText);
    if (window.exec() == QDialog::Accepted)
        return window.result;
    return "";
}

} // namespace

const char* mastersearch_run(const char* start, int moduleKind, int product) {
    // Owned by the master searches: the chosen number until the next master search.
    static char result[16];
    result[0] = '\0';
    common_sessionSetUp(SetUpControlFile | SetUpInstallFacts | SetUpTheme);
    if (!common_haveApplication())
        return result;
    const CommonModuleRow& ar = *common_moduleRow(2);
    const CommonModuleRow& ap = *common_moduleRow(3);
    const CommonModuleRow& inv = *common_moduleRow(4);
    // Refused before any file of the client is opened by its number.
    const bool clientsAccepted =
        moduleKind == SqlSearchReceivables ? sqlsearch_clientAccepted(ar.client)
        : moduleKind == SqlSearchPayables  ? sqlsearch_clientAccepted(ap.client)
        : product == 12 ? sqlsearch_clientAccepted(ar.client) && sqlsearch_clientAccepted(inv.client)
                        : sqlsearch_clientAccepted(inv.client);
    // Service orders need both clients accepted, because their files come from receivables and
    // inventory.
    if (!clientsAccepted)
        return result;
    // Only a start that returned 0 is matched by CLISAM at the end.
    const bool started = common_startKit(CommonKitBracket::Isam, 12, 12, 4) == 0;
    QWidget* parent = QApplication::activeWindow();
    std::string chosen;
    switch (moduleKind) {
    case SqlSearchReceivables: {
        MKN_SETUP(ar.path.c_str(), ar.client.c_str());
        arCustomer_open();
        arExtra_open();
        {
            // The inner block destroys the window before the files it searches are closed.
            CCustomerSearchDlg window(1, 1, "Customer Search", parent);
            chosen = runWindow(window, start);
        }
        arCustomer_close();
        arExtra_close();
        break;
    }
    case SqlSearchPayables: {
        MKN_SETUP(ap.path.c_str(), ap.client.c_str());
        otherFile_open(OtherApVendor);
        {
            CVendorSearchDlg window(2, 53, "Vendor Search", parent);
            chosen = runWindow(window, start);
        }
        otherFile_close(OtherApVendor);
        break;
    }
    case SqlSearchInventory:
        if (product == 3) {
            MKN_SETUP(inv.path.c_str(), inv.client.c_str());
            otherFile_open(OtherInvMast);
            otherFile_open(OtherInvExtra);
            otherFile_open(OtherInvSMast);
            {
                CItemSearchDlg window(3, 33, "Item Search", parent);
                chosen = runWindow(window, start);
            }
            otherFile_close(OtherInvMast);
            otherFile_close(OtherInvExtra);
            otherFile_close(OtherInvSMast);
        } else if (product == 12) {
            // MKN_SETUP is called again between the opens: the first file is opened under the
            // receivables path and client, the next two under those of inventory, so this order
            // must be kept.
            MKN_SETUP(ar.path.c_str(), ar.client.c_str());
            otherFile_open(OtherArMast);
            MKN_SETUP(inv.path.c_str(), inv.client.c_str());
            otherFile_open(OtherInvSvcHeader);
            otherFile_open(OtherInvPkgHeader);
            {
                CServiceOrderSearchDlg window(12, -1, "Service Order Search", parent);
                chosen = runWindow(window, start);
            }
            otherFile_close(OtherArMast);
            otherFile_close(OtherInvSvcHeader);
            otherFile_close(OtherInvPkgHeader);
        }
        break;
    default:
        break;
    }
    if (started)
        CLISAM();
    // The local string ends with this call, so the key is copied to the static buffer; skipping
    // zeros turns 000123 into 123.
    text_copyBounded(result, chosen.c_str(), sizeof result);
    return text_skipLeadingZeros(result);
}

extern "C" {

const char* ar_customerMasterSearch(const char* start) {
    return mastersearch_run(start, SqlSearchReceivables, 1);
}

const char* ap_vendorMasterSearch(const char* start) {
    return mastersearch_run(start, SqlSearchPayables, 2);
}

const char* inv_itemMasterSearch(const char* start) {
    return mastersearch_run(start, SqlSearchInventory, 3);
}

const char* inv_genericMasterSearch(int kind, const char* start) {
    // These are the products of the item and service-order windows; other kinds are answered
    // before any session set-up.
    if (kind != 3 && kind != 12) {
        // Owned here: the empty answer of a kind without a window.
        static char none[1] = "";
        return none;
    }
    return mastersearch_run(start, SqlSearchInventory, kind);
}

} // extern "C"
