/*
 * Runs the cheque reconcile window over a client's cheque list. The constructor starts the
 * session, opens the payroll master with its two indexes, then the cheque list, and only after
 * that builds the grid and buttons, so a list held elsewhere leaves a window without controls.
 * Each grid row carries its record number as a key, and commands go from row to record through
 * that key, change the record through m_cheques and then rewrite the row's status cell. Closing
 * releases the cheque list at once, while the ISAM session lasts until the window object is
 * destroyed.
 */
#include "chequematchdlg.h"

#include "addchequedlg.h"
#include "datapath.h"
#include "dberror.h"
#include "isam.h"
#include "msgseam.h"
#include "paymast.h"
#include "qorcommon.h"
#include "qorservices.h"
#include "quicksetdlg.h"
#include "reportctrl.h"
#include "session.h"
#include "sessionenvironment.h"
#include "text.h"

#include <QFont>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include <cstdio>

namespace {

constexpr int kButtonWidth = 100, kButtonHeight = 24, kButtonGap = 4;

void addColumn(CReportCtrl* list, const char* title, int type, int width) {
    CReportColumnDef c;
    c.title = title;
    c.type = type;
    c.width = width;
    list->AddColumn(c);
}

std::string nameOf(const std::string& employee) {
    // A key address of 0 means that the employee isn't in the account index, and the caller gets
    // an empty name.
    const long address = EQLKEY(PAYMAST_ACCOUNT_KEY, employee.c_str());
    if (address == 0)
        return std::string();
    // The unpack call is given no key, so the address must already be in the shared paymast
    // record. Each lookup overwrites that record.
    paymast_record().address = address;
    paymast_unpackFields(1);
    return paymast_field(EMP_NAME);
}

} // namespace

CChequeMatchDlg::CChequeMatchDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("AP Cheque Reconcile");
    // The window is 800 wide, centred, and as tall as the work area: on one 1920 wide starting at
    // 0 it sits at x = 560. Without a screen, 800 by 600 is assumed.
    const QRect work = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 800, 600);
    resize(800, work.height());
    move(work.x() + (work.width() - 800) / 2, work.y());
    session_start("PAY", this, 9);
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "Cheque Reconcile")));
    m_ask = [](const std::string& prompt, const std::string& caption) {
        const QorServices& services = qor_services();
        // With no question box bound the answer is an empty string, which OnFindCheque treats as
        // nothing to look for.
        if (!services.questionBox)
            return std::string();
        return std::string(svc_text(services.questionBox(prompt.c_str(), caption.c_str(), '@', 7, 0, 0)));
    };
    m_run = [](QDialog& dialog) { return dialog.exec(); };

    INTISAM(12, 12, 4);
    // The folder and client must be set before the opens below, which pass bare file names.
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    db_openFile("paynidx", PAYMAST_NAME_KEY, 3);
    paymast_checkRecordSize(1);
    // Any result but Opened ends the constructor here, with m_list null and no buttons. Callers
    // must therefore test ended() before using the window; the destructor still runs and closes
    // ISAM.
    if (m_cheques.Open(db_makeFileName("paychl.")) != CChequeList::Opened) {
        msg_box("Another user is processing payments");
        m_ended = true;
        return;
    }
    // Must be set before Fill, whose rows show the employee's name beside the number.
    m_cheques.SetNameLookup(nameOf);

    m_list = new CReportCtrl(this);
    m_list->setObjectName("cheques");
    m_list->setFont(QFont("Courier New", 11));
    m_list->SetGridLines(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The columns follow the order of the strings CChequeList::Cells returns. Refresh writes
    // Status by its index, 4, so moving a column means changing both places.
    addColumn(m_list, "Number", '@', 10);
    addColumn(m_list, "Employee", '@', 28);
    addColumn(m_list, "Date", 'G', 10);
    addColumn(m_list, "Amount", 'C', 10);
    addColumn(m_list, "Status", '@', 12);
    Fill();

    m_statusMenu = new QMenu(this);
    m_statusMenu->addAction("Outstanding", this, [this] { OnSetSelected('0'); });
    m_statusMenu->addAction("Cashed", this, [this] { OnSetSelected('1'); });
    m_statusMenu->addAction("Canceled", this, [this] { OnSetSelected('2'); });
    // A null slot marks the button that opens the status menu instead of calling a method
    // directly.
    const std::pair<const char*, void (CChequeMatchDlg::*)()> buttons[] = {
        {"&Quick Set", &CChequeMatchDlg::OnQuickSet},
        {"&Set Selected", nullptr},
        {"&Find Cheque", &CChequeMatchDlg::OnFindCheque},
        {"&Add Cheque", &CChequeMatchDlg::OnAddCheque},
        {"&Close", &CChequeMatchDlg::OnClose}};
    for (const auto& [text, slot] : buttons) {
        auto* b = new QPushButton(text, this);
        m_buttons.push_back(b);
        if (slot)
            connect(b, &QPushButton::clicked, this, slot);
        else
            connect(b, &QPushButton::clicked, this, [this, b] {
                // The point (0, height) is the button's lower left corner, so the menu drops down
                // right below it.
                m_statusMenu->popup(b->mapToGlobal(QPoint(0, b->height())));
            });
    }
    LayoutControls();
}

CChequeMatchDlg::~CChequeMatchDlg() {
    m_cheques.Close();
    CLISAM();
}

void CChequeMatchDlg::Fill() {
    char text[64];
    std::snprintf(text, sizeof text, "Reading %d Cheques...", m_cheques.Count());
    _messagewindow_settext(text);
    _messagewindow_settext("");
    std::snprintf(text, sizeof text, "Displaying %d Cheques...", m_cheques.Count());
    _messagewindow_settext(text);
    // Repainting is held back while the rows go in, since a list can run to tens of thousands of
    // cheques.
    m_list->setUpdatesEnabled(false);
    for (int n : m_cheques.ListOrder()) {
        const std::vector<std::string> cells = m_cheques.Cells(n);
        const int row = m_list->InsertRow(m_list->GetRowCount(), cells[0].c_str());
        for (size_t c = 1; c < cells.size(); ++c)
            m_list->SetCellText(row, static_cast<int>(c), cells[c].c_str());
        // The key ties the row to its record number. Rows run in ListOrder, so a row's index says
        // nothing direct about its record: with three cheques, row 0 holds record 3.
        m_list->SetRowKey(row, n);
    }
    m_list->setUpdatesEnabled(true);
    _messagewindow_settext("");
}

int CChequeMatchDlg::RowRecord(int row) const {
    return m_list->GetRowKey(row);
}

int CChequeMatchDlg::RecordRow(int record) const {
    return m_list->FindRowByKey(record);
}

void CChequeMatchDlg::Refresh(int row) {
    // RecordRow gives -1 for a record without a row, and the quick set callback passes that
    // straight in.
    if (row < 0)
        return;
    m_list->SetCellText(row, 4, CChequeList::StatusText(m_cheques.Status(RowRecord(row))));
}

QPushButton* CChequeMatchDlg::button(const QString& text) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

void CChequeMatchDlg::LayoutControls() {
    // A resize can arrive when the constructor stopped before creating the list.
    if (!m_list)
        return;
    const QRect area = rect();
    m_list->setGeometry(15, 50, std::max(100, area.width() - 30), std::max(60, area.height() - 110));
    const int count = static_cast<int>(m_buttons.size());
    // Five buttons take 5 * 100 + 4 * 4 = 516, so in a window 800 wide the first starts at 142 and
    // the next at 246.
    const int total = count * kButtonWidth + (count - 1) * kButtonGap;
    int left = (area.width() - total) / 2;
    for (QPushButton* b : m_buttons) {
        b->setGeometry(left, area.height() - 56, kButtonWidth, kButtonHeight);
        left += kButtonWidth + kButtonGap;
    }
}

void CChequeMatchDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutControls();
}

void CChequeMatchDlg::OnSetSelected(char status) {
    _messagewindow_settext("Please Wait...");
    // The search starts at -1 so that row 0 is included, then resumes after the row just handled.
    // A failed write is reported but doesn't stop the loop, and the row is still redrawn from the
    // status the list holds.
    for (int row = m_list->FindNextRow(RPT_SELECTED, -1); row >= 0; row = m_list->FindNextRow(RPT_SELECTED, row)) {
        if (!m_cheques.SetStatus(RowRecord(row), status))
            db_reportError(db_makeFileName("paychl."), 37);
        Refresh(row);
    }
    _messagewindow_settext("");
}

void CChequeMatchDlg::OnFindCheque() {
    const std::string number = m_ask ? m_ask("Cheque Number", "Find") : std::string();
    if (!number.empty())
        FindCheque(number);
}

void CChequeMatchDlg::FindCheque(const std::string& number) {
    const int record = m_cheques.Find(number);
    // Record 0 means no such cheque; the present selection then stays as it was.
    if (record == 0)
        return;
    const int row = RecordRow(record);
    // Everything is deselected first, so that a following Set Selected touches the found cheque
    // alone.
    m_list->SetRowsState(RPT_ALL, RPT_DESELECT);
    m_list->SetRowState(row, RPT_SELECT | RPT_FOCUS);
    m_list->EnsureCellVisible(row, 0, false);
}

void CChequeMatchDlg::OnAddCheque() {
    CAddChequeDlg dialog(this);
    if (m_run(dialog) == QDialog::Accepted)
        AddCheque(dialog.cheque());
}

void CChequeMatchDlg::AddCheque(const ChequeListRecord& cheque) {
    const int record = m_cheques.Add(cheque);
    // Record numbers start at 1, so 0 signals that the cheque wasn't added, and the grid is left
    // unchanged.
    if (record == 0) {
        db_reportError(db_makeFileName("paychl."), 37);
        return;
    }
    // The cells are read back from the list by record number, so the new row is formatted like
    // those from Fill. It is appended at the bottom, then made the only selected row.
    const std::vector<std::string> cells = m_cheques.Cells(record);
    const int row = m_list->InsertRow(m_list->GetRowCount(), cells[0].c_str());
    for (size_t c = 1; c < cells.size(); ++c)
        m_list->SetCellText(row, static_cast<int>(c), cells[c].c_str());
    m_list->SetRowKey(row, record);
    m_list->SetRowsState(RPT_ALL, RPT_DESELECT);
    m_list->SetRowState(row, RPT_SELECT | RPT_FOCUS);
    m_list->EnsureCellVisible(row, 0, false);
}

void CChequeMatchDlg::OnQuickSet() {
    // The quick set dialog works on the same m_cheques and reports record numbers, which are
    // turned into rows here.
    CQuickSetDlg dialog(m_cheques, [this](int record) { Refresh(RecordRow(record)); }, this);
    m_run(dialog);
}

void CChequeMatchDlg::OnClose() {
    // The list is released as soon as the window closes, without waiting for the destructor, which
    // calls Close again.
    m_cheques.Close();
    QDialog::done(QDialog::Rejected);
}

void CChequeMatchDlg::reject() {
    // Escape and the title bar's close button reach QDialog through reject, so they release the
    // list too. OnClose ends with done rather than reject, which would call back into this method.
    OnClose();
}
