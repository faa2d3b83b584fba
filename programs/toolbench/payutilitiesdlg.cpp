/*
 * Runs the settings window from start to close. The constructor starts the session, opens the
 * client files, builds the tree and creates the pages, after which selecting a tree item hides the
 * other pages and shows its own. A page is tied to its tree item, its creation branch and its save
 * step by its title text alone, so a title must be spelled the same in each place. Closing goes
 * through CloseSequence, which saves, deletes the pages and closes the files, in that order and
 * only once.
 */
#include "payutilitiesdlg.h"

#include "autodepositpage.h"
#include "codetablepages.h"
#include "companypages.h"
#include "toolpages.h"
#include "isam.h"
#include "micrsetuppage.h"
#include "msgseam.h"
#include "paymicr.h"
#include "provincialtaxpage.h"
#include "qorcommon.h"
#include "resources.h"
#include "session.h"
#include "sessionenvironment.h"
#include "sessionwindow.h"
#include "setupinf.h"
#include "t4efilepage.h"
#include "utilitypages.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kTreeWidth = 230;
constexpr const char* kNothingSaved = "None of the settings were saved";

// The save step of a page that edits the company record: it only changes the close's copy.
template <class Page> std::function<bool(CCompanyRecordEdit&)> companySave(Page* page) {
    // The page pointer is copied into the function, so it may be called only while the page lives;
    // CloseSequence saves before it deletes. The result is true because nothing is written yet:
    // SavePages writes the company record at the end.
    return [page](CCompanyRecordEdit& company) {
        page->Save(company);
        return true;
    };
}

} // namespace

CPayUtilitiesDlg::CPayUtilitiesDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Payroll Utilities");
    setFont(QFont("Tahoma", 10));
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setObjectName("tree");
    m_box = new QGroupBox("Settings", this);
    m_close = new QPushButton("Close Utilities", this);
    connect(m_close, &QPushButton::clicked, this, &CPayUtilitiesDlg::reject);

    qor_setResolution(this, 1, QOR_SWP_NOZORDER | QOR_SWP_NOREDRAW | QOR_SWP_NOACTIVATE);
    session_placeWindow(this, 0, 0, 0, 0);
    session_start("PAY", this, StartIcon | StartStatusBar | StartDeveloperAllowed);
    // Replaces the plain title set at the top, now that the session has been started and can
    // supply its own text.
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "Utilities")));
    ui_createPlainFont(&m_arial, "Arial", 11);
    ui_createPlainFont(&m_courier, "Courier", 11);
    // The files must be open before CreatePages, which hands them, or their settings store, to
    // several pages.
    m_files.Open();
    BuildTree();
    CreatePages();
    LayoutWindow();
    // Connected only once the pages exist, so that selecting the first item on the next line runs
    // OnSelectionChanged and shows its page.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

// Covers a window destroyed without reject; after a normal close the call returns at once. The
// pages must go here because some were given m_files, and members are destroyed before the base
// class deletes its child widgets.
CPayUtilitiesDlg::~CPayUtilitiesDlg() {
    CloseSequence();
}

void CPayUtilitiesDlg::BuildTree() {
    const bool payAlone = g_session.payAlone != 0;
    QTreeWidgetItem* tools = nullptr;
    for (const UtilityPageInfo& info : utilities_tree()) {
        if (!utilities_shown(info, payAlone))
            continue;
        // An item marked underTools is nested only if the Tools node has already been added;
        // otherwise it lands at the top level. The list must therefore name Tools before its
        // pages.
        QTreeWidgetItem* item = info.underTools && tools ? new QTreeWidgetItem(tools) : new QTreeWidgetItem(m_tree);
        item->setText(0, info.title);
        if (std::strcmp(info.title, kToolsNode) == 0)
            tools = item;
    }
    if (tools)
        tools->setExpanded(true);
}

void CPayUtilitiesDlg::CreatePages() {
    const bool payAlone = g_session.payAlone != 0;
    // One record of cheque-face settings per program: none until the MICR page reads them.
    std::memset(&g_micrSettings, 0, sizeof g_micrSettings);
    // The order comes from utilities_creationOrder, not from the branches below. A title that
    // matches no branch leaves the slot's window null and gets no page.
    for (const std::string& title : utilities_creationOrder(payAlone)) {
        PageSlot slot{title, nullptr, {}};
        if (title == "General Settings") {
            auto* page = new CGeneralSettingsPage(this);
            page->Initialize();
            slot.window = page;
            slot.save = companySave(page);
        } else if (title == "Cheques") {
            auto* page = new CChequeSettingsPage(this, m_files.store());
            page->Initialize();
            slot.window = page;
            slot.save = companySave(page);
        } else if (title == "Default Printers") {
            auto* page = new CDefaultPrintersPage(this);
            page->Initialize();
            slot.window = page;
            slot.save = companySave(page);
        } else if (title == "Password") {
            // No save step is set for this page, so SavePages passes over it; the same holds for
            // the other branches that leave slot.save empty.
            auto* page = new CPasswordPage(this);
            page->Initialize();
            slot.window = page;
        } else if (title == "Set TD1 Amounts") {
            auto* page = new CTd1AmountsPage(this);
            page->Initialize();
            slot.window = page;
        } else if (title == "Emailing") {
            // The store the frame opened: the page sets its own section before each use.
            auto* page = new CEmailingPage(this, m_files.store());
            page->Initialize();
            slot.window = page;
        } else if (title == "Auto Deposit") {
            m_autoDeposit = new CAutoDepositPage(this, setupinf_isEnabled("PAY", "HEADOFFICEADP") != 0,
                                                 setupinf_isEnabled("PAY", "HEADOFFICEADP_MASTER") != 0);
            m_autoDeposit->Initialize();
            slot.window = m_autoDeposit;
            // This step leaves the shared company copy alone and passes on the page's own result;
            // false stops the remaining saves and abandons the group.
            slot.save = [this](CCompanyRecordEdit&) { return m_autoDeposit->Save(); };
        } else if (title == "MICR Setup") {
            m_micrSetup = new CMicrSetupPage(this);
            m_micrSetup->Initialize();
            slot.window = m_micrSetup;
        } else if (title == "T4 E-File") {
            m_t4EFile = new CT4EFilePage(this);
            m_t4EFile->Initialize();
            slot.window = m_t4EFile;
            slot.save = [this](CCompanyRecordEdit&) { return m_t4EFile->Save(); };
        } else if (title == "Benefits & Deductions") {
            m_deductions = new CBenefitsDeductionsPage(this, m_files);
            m_deductions->Initialize();
            slot.window = m_deductions;
        } else if (title == "Payment Code Titles") {
            m_payCodes = new CPayCodeTitlesPage(this, m_files);
            m_payCodes->Initialize();
            slot.window = m_payCodes;
        } else if (title == "Department Titles") {
            m_departments = new CDepartmentTitlesPage(this);
            m_departments->Initialize();
            slot.window = m_departments;
            slot.save = [this](CCompanyRecordEdit&) { return m_departments->Save(); };
        } else if (title == "Job Titles") {
            m_jobs = new CJobTitlesPage(this);
            m_jobs->Initialize();
            slot.window = m_jobs;
        } else if (title == "GL Accounts") {
            m_glAccounts = new CGlAccountsPage(this, m_files);
            m_glAccounts->Initialize();
            slot.window = m_glAccounts;
        } else if (title == "Set Provincial Tax Table") {
            m_provincialTax = new CProvincialTaxPage(this, m_files.store());
            m_provincialTax->Initialize();
            slot.window = m_provincialTax;
        }
        if (!slot.window)
            continue;
        // Pages start hidden and OnSelectionChanged shows the chosen one, so two never lie over
        // each other in the box.
        slot.window->hide();
        utilities_notify("create " + title);
        m_pages.push_back(std::move(slot));
    }
}

QWidget* CPayUtilitiesDlg::page(const std::string& title) const {
    QWidget* found = nullptr;
    for (const PageSlot& slot : m_pages)
        if (slot.title == title)
            found = slot.window; // the last match wins
    return found;
}

QTreeWidgetItem* CPayUtilitiesDlg::treeItem(const std::string& title) const {
    // The search is recursive so that pages nested under Tools are found too.
    QList<QTreeWidgetItem*> items =
        m_tree->findItems(QString::fromStdString(title), Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

void CPayUtilitiesDlg::LayoutWindow() {
    // In a window of 800 by 600 the tree takes 230 by 577, the box starts at 240 and measures 550
    // by 500, and the close button sits at 360, 545.
    const int w = width(), h = height();
    m_tree->setGeometry(0, 0, kTreeWidth, h - 23);
    const int boxLeft = kTreeWidth + 10;
    m_box->setGeometry(boxLeft, 0, w - boxLeft - 10, h - 100);
    m_close->setGeometry(w / 2 - 40, h - 55, 120, 23);
    // Hidden pages are skipped, since OnSelectionChanged places a page each time it shows it.
    for (const PageSlot& slot : m_pages)
        if (slot.window && slot.window->isVisible())
            PlacePage(slot.window);
}

void CPayUtilitiesDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize may come before the constructor has made the widgets. The tree stands for the box
    // and the button too, which are made right after it.
    if (m_tree)
        LayoutWindow();
}

void CPayUtilitiesDlg::PlacePage(QWidget* window) {
    // The page is a child of the dialog, not of the box, so it is laid over the box in the
    // dialog's coordinates and raised above it. The 22 at the top keeps the box's title visible: a
    // box at 240, 0 of 550 by 500 gives a page at 242, 22 of 545 by 475.
    const QRect box = m_box->geometry();
    window->setGeometry(box.left() + 2, box.top() + 22, box.width() - 5, box.height() - 25);
    window->raise();
}

void CPayUtilitiesDlg::OnSelectionChanged() {
    for (const PageSlot& slot : m_pages)
        if (slot.window)
            slot.window->hide();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    const std::string text = item->text(0).toStdString();
    // Set even for an item without a page, which otherwise just leaves the box empty.
    session_setHelpTopic(utilities_helpTopic(text).c_str());
    if (QWidget* window = page(text)) {
        PlacePage(window);
        window->show();
        window->setFocus();
    }
}

void CPayUtilitiesDlg::CloseSequence() {
    if (m_closed)
        return;
    // Set before the saving starts, because a message box there lets events run, and a second
    // close arriving meanwhile must not start the sequence again.
    m_closed = true;
    SavePages();
    // Deleting a child widget also takes it off its parent's list, so the dialog will not delete
    // it a second time.
    for (PageSlot& slot : m_pages) {
        delete slot.window;
        slot.window = nullptr;
    }
    // These point at the pages just deleted; cleared, the accessors return null instead of a
    // dangling pointer.
    m_autoDeposit = nullptr;
    m_micrSetup = nullptr;
    m_t4EFile = nullptr;
    m_provincialTax = nullptr;
    m_deductions = nullptr;
    m_payCodes = nullptr;
    m_departments = nullptr;
    m_jobs = nullptr;
    m_glAccounts = nullptr;
    m_pages.clear();
    // Closed last, since the save steps and the pages still use the files until this point.
    m_files.Close();
}

void CPayUtilitiesDlg::SavePages() {
    // The pages share one copy of the company record, and their files and settings are written
    // in one group: a save ended part way, or refused by one file, leaves every setting as it was.
    CCompanyRecordEdit company;
    // The group opens before the first save step, so that whatever the pages write falls inside
    // it.
    isam_beginGroup();
    bool written = true;
    // The steps run in utilities_saveOrder, and the first one to return false keeps the later ones
    // from running.
    for (const std::string& title : utilities_saveOrder(g_session.payAlone != 0)) {
        if (!written)
            break;
        utilities_notify("save " + title);
        for (const PageSlot& slot : m_pages)
            if (written && slot.title == title && slot.save)
                written = slot.save(company);
    }
    // The company record is written after the pages have put their changes into the shared copy,
    // and not at all if a step has failed.
    written = written && company.Write();
    if (!written) {
        isam_abortGroup();
        msg_box(kNothingSaved);
        return;
    }
    // The commit can fail even though each step succeeded, so its error code is added to the
    // message.
    if (const int error = isam_commitGroup(); error != 0) {
        char text[256];
        std::snprintf(text, sizeof text, "%s\n\nError Code : %d", kNothingSaved, error);
        msg_box(text);
    }
}

// QDialog sends Esc and the window's close box here as well as the Close button. The window closes
// even when the settings could not be saved; the user has been told by then.
void CPayUtilitiesDlg::reject() {
    CloseSequence();
    QDialog::reject();
}
