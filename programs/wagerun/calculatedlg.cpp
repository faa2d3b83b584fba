/*
 * Runs the payroll calculation window: pending pay transactions become calculated payments, listed
 * under one heading per pay frequency, and the selected ones are printed, posted or both. Start
 * opens the files, has the period dates confirmed, and then calls BuildPayments, SetupColumns and
 * FillList in that order. The list and m_payments are tied together by row keys: a payment row
 * holds its index in m_payments, while a heading holds -1. OnProcessSelected works on copies of
 * the chosen payments, and RemovePostedRows then marks the posted ones deleted without moving the
 * others. CloseAll ends the session's files and removes the print files.
 */
#include "calculatedlg.h"

#include "buttonbar.h"
#include "calcframe.h"
#include "chequedetailsdlg.h"
#include "chequeprint.h"
#include "datetext.h"
#include "eiperioddlg.h"
#include "eiperiodfile.h"
#include "input.h"
#include "isam.h"
#include "issuepaymentdlg.h"
#include "openpayperiodsdlg.h"
#include "msgseam.h"
#include "numtext.h"
#include "paycodeentry.h"
#include "paydepos.h"
#include "payname.h"
#include "payperiod.h"
#include "paymast.h"
#include "paytp.h"
#include "printercombo.h"
#include "processpaymentsdlg.h"
#include "qorcommon.h"
#include "questionrecord.h"
#include "resources.h"
#include "safetycheck.h"
#include "styledbutton.h"
#include "reportctrl.h"
#include "session.h"
#include "sessionenvironment.h"
#include "stubcopy.h"
#include "syswait.h"
#include "taxtable.h"
#include "text.h"
#include "themecolors.h"
#include "workfields.h"
#include "textcase.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {

constexpr ColorRef kHeadingRow = rgbColor(214, 224, 245);
constexpr int kBarHeight = 80;
constexpr int kBandHeight = 70;
// The three issue commands must stay consecutive and in this order, because CreateButtonBar
// derives the payment kind from the distance to CmdVacation.
enum Command {
    CmdProcess = 1011,
    CmdDetail = 1037,
    CmdExit = 2,
    CmdDebug = 32799,
    CmdVacation = 32772,
    CmdBonus = 32773,
    CmdLumpSum = 32774
};

// Takes a std::string so that it can also be handed as the progress callback to
// payrun_updateSelected and payrun_afterUpdate. An empty text clears the message.
void status(const std::string& text) {
    _messagewindow_settext(text.c_str());
}

// Shortens an employee number for messages: "000123" becomes "123". A number made only of zeros
// has no other digit to start from and is returned whole.
std::string withoutLeadingZeros(const char* employee) {
    std::string e = text_trimmedRight(employee);
    size_t first = e.find_first_not_of('0');
    return first == std::string::npos ? e : e.substr(first);
}

// A date that cannot be converted is shown as it is stored, so a heading does not lose it.
std::string display(const std::string& date) {
    char out[16];
    return date_toDisplay(date.c_str(), out, sizeof out) ? out : date;
}

// Slot 0 is a filler so that month 1 is January; a month outside 1 to 12 gives an empty name.
const char* monthName(int month) {
    static const char* const names[] = {"",       "January", "February", "March",     "April",   "May",     "June",
                                        "July",   "August",  "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? names[month] : "";
}

} // namespace

// Only builds the widgets and their connections. Files, numbers, list columns and the button bar
// come with Start.
CCalculateDlg::CCalculateDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Calculate");
    setFont(QFont("Tahoma", 10));
    m_list = new CReportCtrl(this);
    m_list->setObjectName("payments");
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->SetRowHeight(33);
    m_list->SetGridLines(false);
    m_list->EnableHeaderSort(false);
    // The heading rows carry bold and line-break markup.
    m_list->setOwnerDrawnCells(1);
    m_list->SetAlternateRowColor(true, static_cast<ColorRef>(-2));
    m_list->horizontalHeader()->setStretchLastSection(true);

    m_tables = new QGroupBox(this);
    auto* grid = new QGridLayout(m_tables);
    m_nextCheque = new CQOR_Input(m_tables);
    m_nextCheque->SetFormat('B', 7, 0);
    m_nextDeposit = new CQOR_Input(m_tables);
    m_nextDeposit->SetFormat('B', 7, 0);
    m_stubMessage = new CQOR_Input(m_tables);
    m_stubMessage->SetFormat('@', 35, CQOR_Input::FlagUpperOff);
    grid->addWidget(new QLabel("Next Cheque", m_tables), 0, 0);
    grid->addWidget(m_nextCheque, 0, 1);
    grid->addWidget(new QLabel("Next Deposit", m_tables), 1, 0);
    grid->addWidget(m_nextDeposit, 1, 1);
    grid->addWidget(new QLabel("Stub Message", m_tables), 2, 0, 1, 2);
    grid->addWidget(m_stubMessage, 3, 0, 1, 2);

    m_chequeBox = new QGroupBox("Cheque Settings", this);
    auto* box = new QVBoxLayout(m_chequeBox);
    m_settings = new QLabel(m_chequeBox);
    m_settings->setFont(QFont("Courier New", 9));
    box->addWidget(m_settings);
    m_printerLabel = new QLabel("Printer", m_chequeBox);
    m_printer = new CPrinterCombo(m_chequeBox);
    m_printer->setObjectName("destination");
    box->addWidget(m_printerLabel);
    box->addWidget(m_printer);
    connect(m_printer, &CPrinterCombo::destinationChanged, this, &CCalculateDlg::OnDestinationChanged);

    m_process = new QPushButton("Process Selected", this);
    m_process->setObjectName("processSelected");
    m_detail = new QPushButton("Cheque Detail", this);
    m_detail->setObjectName("chequeDetail");
    m_close = new QPushButton("Close", this);
    connect(m_detail, &QPushButton::clicked, this, &CCalculateDlg::OnChequeDetail);
    // The clicked index is dropped because OnChequeDetail goes by the selection, just as it does
    // for the button.
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnChequeDetail(); });
    connect(m_process, &QPushButton::clicked, this, &CCalculateDlg::OnProcessSelected);
    connect(m_close, &QPushButton::clicked, this, &CCalculateDlg::reject);

    // The button bar carries Process, Detail and Exit.
    for (QPushButton* hidden : {m_process, m_detail, m_close})
        hidden->hide();
    auto* main = new QHBoxLayout(this);
    // The layout knows nothing of the button bar, which Arrange places by coordinates, so the top
    // margin keeps its height free.
    main->setContentsMargins(8, kBarHeight, 8, 32); // the status bar below
    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    main->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_tables);
    right->addWidget(m_chequeBox);
    right->addStretch();
    auto* column = new QWidget(this);
    column->setLayout(right);
    column->setFixedWidth(220);
    main->addWidget(column);
    resize(1100, 800);
}

// Reads m_debugMenu, so BuildDebugMenu has to run first where the debug button is wanted.
void CCalculateDlg::CreateButtonBar() {
    m_bar = std::make_unique<CButtonBar>();
    m_bar->SetParent(this);
    m_bar->SetFont(QFont("Arial", 10));
    struct Entry {
        const char* caption;
        const char* tip;
        int command;
        const char* icon;
    };
    const Entry entries[] = {{"Process\nPayments", "Pay selected Employee Payments", CmdProcess, "pay_salary.ico"},
                             {"Detail", "Show Payment Detail", CmdDetail, "pay_detail.ico"},
                             {"Vacation", "Issue Vacation Payment", CmdVacation, "pay_holiday.ico"},
                             {"Bonus", "Issue Bonus Payment", CmdBonus, "pay_bonus.ico"},
                             {"Lump-Sum", "Issue Lump-Sum Payment", CmdLumpSum, "pay_lump.ico"},
                             {"Exit", "Exit Calculate Payroll", CmdExit, "sched_exit.ico"}};
    for (const Entry& e : entries) {
        CStyledButton* b = m_bar->AddButton(e.caption, e.tip, e.command, e.icon);
        if (!b)
            continue;
        // A push button in a QDialog is auto-default unless told otherwise, and Enter could then
        // press a bar button such as Process.
        b->setAutoDefault(false);
        if (e.command == CmdVacation || e.command == CmdBonus || e.command == CmdLumpSum) {
            // Gives 1 for vacation, 2 for bonus and 3 for lump sum: 32773 - 32772 + 1 = 2 for a
            // bonus.
            const int kind = e.command - CmdVacation + 1;
            connect(b, &QPushButton::clicked, this, [this, kind] { OnIssuePayment(kind); });
            continue;
        }
        // The remaining bar buttons click the hidden push buttons, so the handlers are connected
        // in one place. Anything that is neither Process nor Detail ends up at Close.
        QPushButton* target = e.command == CmdProcess ? m_process : e.command == CmdDetail ? m_detail : m_close;
        connect(b, &QPushButton::clicked, target, &QPushButton::click);
        if (e.command == CmdDetail && m_debugMenu) {
            if (CStyledButton* debug = m_bar->AddButton("QOR Debug", "", CmdDebug, "arrowDownBlk.ico")) {
                auto* drop = new QMenu(this);
                drop->addMenu(m_debugMenu);
                debug->SetMenu(drop, this, 0);
            }
        }
    }
    m_bar->Arrange(0, 0, width(), kBarHeight);
}

void CCalculateDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // There is no bar until Start has called CreateButtonBar, and resize events do not wait for
    // that.
    if (m_bar && m_bar->count() > 0)
        m_bar->Arrange(0, 0, width(), kBarHeight);
}

void CCalculateDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(0, 0, width(), kBandHeight, palette().window().color().lighter(104));
    if (width() >= 800)
        res_paintLogo(this, painter, 800, -1, -1);
}

// Covers a dialog that goes away without passing through reject.
CCalculateDlg::~CCalculateDlg() {
    CloseAll();
}

// The markup is drawn by the list's owner-drawn cells; the result goes into the Name column of a
// heading row.
std::string CCalculateDlg::HeadingText(const std::string& name, const std::string& periodDate,
                                       const std::string& paymentDate) {
    return "<b>" + name + "</b> ending " + display(periodDate) + "<br><b>Payment Date</b> " + display(paymentDate);
}

// The edition code is the month times 100 plus the two-digit year. Code 126 gives 126 / 100 = 1
// and 126 % 100 = 26, hence "January 2026 Tax Tables" followed by the table's name.
std::string CCalculateDlg::TaxTableTitle() {
    const int code = g_provincialTaxTable.editionCode;
    char title[96];
    std::snprintf(title, sizeof title, "%s %d Tax Tables (%s)", monthName(code / 100), 2000 + code % 100,
                  g_provincialTaxTable.name);
    return title;
}

// Takes a snapshot of the global print settings, so the label has to be set again after one of
// them changes, as OnDestinationChanged does. The text is padded to line up in the label's
// fixed-width font.
std::string CCalculateDlg::ChequeSettingsText(bool payAlone) {
    const ChequePrintSettings& s = g_chequePrintSettings;
    (void)payAlone;
    char line[96];
    std::string out;
    std::snprintf(line, sizeof line, "Copies      : %d\n", s.copies);
    out += line;
    out += std::string("Style       : ") + (s.laser ? "Laser" : "Impact") + "\n";
    // Below 21 the cheque position is shown, and there "Middle" appears only for a laser style
    // without the cheque on top. From 21 up the stubs per page are shown: one for 66, otherwise
    // three.
    const int style = g_companyHeader.line12Number;
    if (style < 21)
        out += std::string("Position    : ") + (s.chequeOnTop ? "Top" : s.laser ? "Middle" : "Bottom") + "\n";
    else
        out += std::string("Stubs Only  : ") + (style == 66 ? "1" : "3") + " / Page\n";
    out += std::string("PCL         : ") + (s.pclStyle ? "On" : "Off") + "\n";
    out += std::string("Date Key    : ") + (s.dateLegend ? "On" : "Off") + "\n";
    out += std::string("MICR        : ") + (s.micr ? "On" : "Off") + "\n";
    // A format number outside 2 to 5, zero included, falls back to DD-Mth-YY.
    const char* format = s.dateFormat == 2   ? "DDMMYYYY"
                         : s.dateFormat == 3 ? "MMDDYYYY"
                         : s.dateFormat == 4 ? "YYYYDDMM"
                         : s.dateFormat == 5 ? "YYYYMMDD"
                                             : "DD-Mth-YY";
    out += std::string("Date Format : ") + format + "\n";
    return out;
}

// Returns false when the files cannot be opened, a confirmation is declined, the commission set-up
// is incomplete or the last check fails. From the point where the files are open, each such exit
// goes through CloseAll first.
bool CCalculateDlg::Start() {
    session_start("PAY", this, StartIcon | StartStatusBar);
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "Calculate Payroll")));
    const bool payAlone = g_session.payAlone != 0;
    std::string problem;
    // A held pay-transaction file has said so already.
    if (!m_client.Open(g_session.payPath, g_session.payClient, &problem))
        return false;
    m_open = true;
    // Has to come before CreateButtonBar, which adds the debug button only if the menu exists.
    if (session_onInternalTestServer())
        BuildDebugMenu();
    std::string finished;
    // A run that was stopped part way is dealt with before the next numbers are read and the
    // pending transactions are counted, so both are taken after it.
    if (payrun_finishStoppedRun(m_client.DataFolder(), m_client.Client(), &finished))
        msg_box(finished, "Pay Run");

    // The defaults are set first, and the options of the current mode are then applied over them.
    cheque_initPrintSettings();
    if (payAlone)
        cheque_applyPayAloneOptions();
    else
        cheque_applySetupOptions(true);
    // Remembers the configured MICR choice, because OnDestinationChanged overwrites the global one
    // and needs this value to bring it back.
    m_micrSetting = g_chequePrintSettings.micr;
    m_settings->setText(QString::fromStdString(ChequeSettingsText(payAlone)));
    m_chequeBox->setMinimumHeight(payAlone ? 130 : 180);
    CreateButtonBar();

    // The period file must be open before Prepare receives it, and it stays open because
    // BuildPayments looks up weeks in it.
    m_eiPeriods = std::make_unique<CEiPeriodFile>();
    m_eiPeriods->SetCreateWhenMissing(true);
    m_eiPeriods->OpenFiles(m_client.DataFolder().c_str(), m_client.Client().c_str());
    EiPayrollPeriods::Prepare(m_eiPeriods.get());

    long cheque = 0, deposit = 0;
    payrun_readNextNumbers(m_client.DataFolder(), m_client.Client(), m_client.DirectDeposit(), &cheque, &deposit);
    m_nextCheque->SetValueInt(static_cast<int>(cheque));
    m_nextDeposit->SetValueInt(static_cast<int>(deposit));
    // Without direct deposit the number is shown but cannot be edited.
    m_nextDeposit->setEnabled(m_client.DirectDeposit());

    // The pending payments by pay frequency; those of no known frequency are named once.
    int pending = 0;
    std::string odd;
    std::vector<PayTransaction>& table = paytp_table();
    // Transactions are numbered from 1. The second bound keeps the index inside the table should
    // the count be larger than the vector.
    for (int i = 1; i <= paytp_count() && static_cast<size_t>(i) < table.size(); ++i) {
        const PayTransaction& t = table[static_cast<size_t>(i)];
        if (paytp_isDeleted(t))
            continue;
        // Counted before the employee is looked up, so a transaction whose employee is not on file
        // still brings up the confirmation of the periods.
        ++pending;
        long master = EQLKEY(PAYMAST_ACCOUNT_KEY, t.employee);
        if (master == 0)
            continue;
        // The address found by the key lookup has to be set before the fields are unpacked; field
        // 8 then yields the pay frequency.
        paymast_record().address = master;
        paymast_unpackFields(1);
        PayFrequencyEntry* e = EiPayrollPeriods::Entry(work_textInteger(paymast_field(8)));
        // Collects the employees for a single message after the loop rather than one message each.
        // They are left out of the per-frequency counts.
        if (!e) {
            odd += (odd.empty() ? "" : ", ") + withoutLeadingZeros(t.employee);
            continue;
        }
        ++e->pending;
        // The dates belong to the frequency, not to the employee, so they are not fetched again
        // once the entry is marked loaded.
        if (!e->loaded)
            EiPayrollPeriods::LoadFromEiPeriods(*e, t.employee);
    }
    if (!odd.empty())
        msg_box("Pay Period of employee " + odd + " is not 10, 12, 13, 24, 26 or 52, the time sheet is not listed",
                "Pay Period");
    // Comes before BuildPayments, which takes the period and payment dates from these entries.
    // With nothing pending there are no dates to confirm.
    if (pending > 0) {
        bool confirmed = false;
        // A callback that has been set answers in place of the dialog, so Start can run without a
        // user.
        if (m_confirmPeriods) {
            confirmed = m_confirmPeriods();
        } else {
            show();
            CEiPayrollPeriodDlg periods(this);
            confirmed = periods.exec() == QDialog::Accepted;
        }
        if (!confirmed) {
            CloseAll();
            return false;
        }
    }
    // The order matters: the columns must exist before FillList writes cells, and the payments
    // must exist before it lists them.
    BuildPayments();
    SetupColumns();
    FillList();
    if (payAlone) {
        m_printerLabel->hide();
        m_printer->hide();
    } else {
        // The settings are brought into line with the destination by a direct call, so this does
        // not depend on the combo sending a change signal while it is filled.
        m_printer->FillList("Unix", "pay", g_companyHeader.line13Number);
        OnDestinationChanged();
    }
    m_tables->setTitle(QString::fromStdString(TaxTableTitle()));
    // The note is skipped only for tax year 2026 with a January edition. Code 725 gives month 7,
    // so July tables bring it up.
    const int code = g_provincialTaxTable.editionCode;
    if (g_provincialTaxTable.taxYear != 2026 || code / 100 != 1)
        msg_box("Please note that calculations are configured to use " + std::string(monthName(code / 100)) + " " +
                    std::to_string(g_provincialTaxTable.taxYear) +
                    " tax tables.\n\nJanuary 2026 tax tables are available\n\nWhen ready, you can switch in "
                    "Payroll Utilities -> Install Tax Table",
                "Note");
    // An employee paid by commission needs at least one payment code of type 'C'. Without one
    // Start gives up, while a commission code that nobody uses is accepted.
    bool commission = false, commissionCode = false;
    for (const WorkRecord& w : m_payments)
        commission = commission || work_employeeFlag(w, EmpPayCategory) == 'C';
    for (int c = 1; c <= kPayCodeTableSize; ++c)
        commissionCode = commissionCode || g_payCodeTable.entry[c].type == 'C';
    if (commission && !commissionCode) {
        msg_box("One or more employees is flagged as commission, however, no Payment Codes are configured as Type "
                "Commission\n\nPlease configure in Utilities -> Payment Code Titles",
                "Commission Pay Code Missing");
        CloseAll();
        return false;
    }
    // The flag was set by BuildPayments when the employee already had a week on file for the same
    // period end. The user then sees those periods and decides whether to go on.
    bool alreadyPaid = false;
    for (const WorkRecord& w : m_payments)
        alreadyPaid = alreadyPaid || w.alreadyPaidInPeriod != 0;
    if (alreadyPaid && m_eiPeriods) {
        const std::vector<OpenPayPeriodRow> rows = openpayperiods_rows(m_payments, *m_eiPeriods);
        bool go = false;
        if (m_confirmOpenPeriods) {
            go = m_confirmOpenPeriods(rows);
        } else {
            COpenPayPeriodsDlg open(rows, this);
            go = open.exec() == QDialog::Accepted;
        }
        if (!go) {
            CloseAll();
            return false;
        }
    }
    if (!payrun_safetyCheck(m_client.DataFolder(), m_client.Client(), payAlone)) {
        CloseAll();
        return false;
    }
    return true;
}

// Lends this dialog's client, number fields, printer and period file to the issue dialog, so they
// must outlive it; it runs to its end within this method. Afterwards the list is brought into line
// with the transactions that were used up.
void CCalculateDlg::OnIssuePayment(int kind) {
    std::string finished;
    if (payrun_finishStoppedRun(m_client.DataFolder(), m_client.Client(), &finished))
        msg_box(finished, "Pay Run");
    IssuePaymentContext context;
    context.client = &m_client;
    context.nextCheque = m_nextCheque;
    context.nextDeposit = m_nextDeposit;
    context.destination = m_printer;
    context.eiPeriods = m_eiPeriods.get();
    context.stubMessage = m_stubMessage->GetValueStr();
    context.chooseMode = m_chooseMode;
    // Files printed by the issue dialog join m_printFiles too, so CloseAll removes them with the
    // others.
    context.deliver = [this](const std::string& file) {
        m_printFiles.push_back(file);
        m_lastPrintFile = file;
        return Deliver(file);
    };
    {
        CIssuePaymentDlg issue(kind, context, this);
        if (m_runIssue)
            m_runIssue(issue);
        else
            issue.exec();
    }
    // A vacation paid with its time sheet took the pay transaction along.
    std::vector<int> posted;
    std::vector<PayTransaction>& table = paytp_table();
    for (size_t i = 0; i < m_payments.size(); ++i) {
        // The transaction number leads from a listed payment back to its table entry. A payment
        // still in the list whose entry is now deleted has been paid by the issue dialog and must
        // not be offered again. Payments without a valid number are left alone.
        const int tn = m_payments[i].payTransactionNumber;
        if (!work_isDeleted(m_payments[i]) && tn >= 1 && static_cast<size_t>(tn) < table.size() &&
            paytp_isDeleted(table[static_cast<size_t>(tn)]))
            posted.push_back(static_cast<int>(i));
    }
    RemovePostedRows(posted);
}

void CCalculateDlg::BuildDebugMenu() {
    m_debugMenu = new QMenu("Debug", this);
    m_debugMenu->addAction("Analyze Line", this, &CCalculateDlg::OnAnalyzeLine);
    m_debugMenu->addAction("Detailed View", this, &CCalculateDlg::OnDetailedView);
    m_debugMenu->addAction("Split Line", this, &CCalculateDlg::OnSplitLine);
    m_debugMenu->addAction("EI Week Numbers", this, &CCalculateDlg::OnEiWeekNumbers);
    QMenu* tables = m_debugMenu->addMenu("Load Tax Table");
    // The province number is captured by value, so each action keeps its own one after the loop
    // has moved on.
    for (int p = 1; p <= kProvinceCount; ++p)
        tables->addAction(kProvinceNames[p].code, this, [this, p] { OnLoadTaxTable(p); });
}

void CCalculateDlg::ShowGrid(const DebugGrid& grid) {
    if (m_showGrid)
        m_showGrid(grid);
    else
        debugtools_showGrid(grid);
}

// Gives the typed answer, or an empty text when the box is not confirmed. The type and length only
// shape the real box; an m_prompt callback does not receive them.
std::string CCalculateDlg::Ask(const std::string& prompt, const std::string& title, const std::string& defaultAnswer,
                               int type, int length) {
    if (m_prompt)
        return m_prompt(prompt, title, defaultAnswer);
    QuestionRecord q;
    q.type = type;
    q.length = length;
    // The question record holds fixed-size buffers, hence the bounded copies.
    text_copyBounded(q.prompt, prompt.c_str(), sizeof q.prompt);
    text_copyBounded(q.title, title.c_str(), sizeof q.title);
    text_copyBounded(q.defaultAnswer, defaultAnswer.c_str(), sizeof q.defaultAnswer);
    return _questionBoxEx(&q) == 1 ? std::string(q.answer) : std::string();
}

// Gives -1 for no selection and for several rows alike. A heading can be returned, so callers also
// check the row key.
int CCalculateDlg::SingleSelectedRow() {
    std::vector<int> rows;
    if (m_list->selectionModel())
        for (const QModelIndex& i : m_list->selectionModel()->selectedRows())
            rows.push_back(i.row());
    return rows.size() == 1 ? rows[0] : -1;
}

void CCalculateDlg::OnAnalyzeLine() {
    const int row = SingleSelectedRow();
    if (row < 0) {
        msg_box("Please select cheque to Analyze", "Analyze");
        return;
    }
    const int index = m_list->GetRowKey(row);
    if (index < 0)
        return;
    WorkRecord& w = m_payments[static_cast<size_t>(index)];
    // The scope object is named so that it lives until the method ends and passes the grids of the
    // calculation below to ShowGrid.
    AnalyzerGridScope grids([this](const DebugGrid& grid) { ShowGrid(grid); });
    // The flag is raised for this one calculation only; left on, later calculations of the same
    // payment would run with it too. The payment is recomputed in place, not in a copy.
    w.analyzer = 1;
    calc_computePayment(&w);
    w.analyzer = 0;
}

// Shows the three columns that SetupColumns otherwise gives a width of zero. The rows must be
// filled again because the columns are deleted and rebuilt.
void CCalculateDlg::OnDetailedView() {
    SetupColumns(true);
    FillList();
}

void CCalculateDlg::OnSplitLine() {
    const int row = SingleSelectedRow();
    if (row < 0 || m_list->GetRowKey(row) < 0) {
        msg_box("Please select cheque to Split", "Split");
        return;
    }
    // Copied by value because m_payments, which holds the original, is replaced below.
    const WorkRecord payment = m_payments[static_cast<size_t>(m_list->GetRowKey(row))];
    // An empty or non-numeric answer becomes 0, which leaves the list unchanged.
    const int n = std::atoi(Ask("How many?", "Splits", "10", 'B', 3).c_str());
    const double increment = num_parse(Ask("Increment Amount", "Splits", "1000.00", 'C', 8));
    if (n <= 0)
        return;
    m_payments = debugtools_splitPayment(payment, n, increment);
    // The split payments are made up from one transaction, so OnProcessSelected lets them through
    // for a test run only. The flag stays until OnLoadTaxTable rebuilds the list.
    m_splitCopies = true;
    FillList();
}

void CCalculateDlg::OnEiWeekNumbers() {
    ShowGrid(debugtools_eiWeekNumbers());
}

// Switches the tables and recalculates from the pay transactions. That discards split payments,
// which is why their flag is cleared as well.
void CCalculateDlg::OnLoadTaxTable(int province) {
    const std::string answer = Ask("Enter Tax Year", "Tax Year", "2026", 'B', 4);
    const int year = std::atoi(answer.c_str());
    if (answer.empty() || !taxtable_hasYear(year))
        return;
    debugtools_loadTaxTable(province, year);
    m_tables->setTitle(QString::fromStdString(TaxTableTitle()));
    BuildPayments();
    m_splitCopies = false;
    FillList();
    ShowGrid(debugtools_taxTableGrid(year));
}

// A pseudo destination turns MICR off and another one brings back the configured setting. The
// label is rewritten because its text is a snapshot.
void CCalculateDlg::OnDestinationChanged() {
    const int slot = m_printer->GetSelectedSlot(0);
    g_chequePrintSettings.micr = m_printer->IsPseudoDestination(slot) ? 0 : m_micrSetting;
    m_settings->setText(QString::fromStdString(ChequeSettingsText(g_session.payAlone != 0)));
}

void CCalculateDlg::OnChequeDetail() {
    std::vector<int> rows;
    if (m_list->selectionModel())
        for (const QModelIndex& i : m_list->selectionModel()->selectedRows())
            rows.push_back(i.row());
    // Heading rows and the "no timesheets" row have key -1 and no payment to show.
    if (rows.size() != 1 || m_list->GetRowKey(rows[0]) < 0) {
        msg_box("Please select cheque to Review", "Review");
        return;
    }
    const int index = m_list->GetRowKey(rows[0]);
    CChequeDetailsDlg details(&m_payments[static_cast<size_t>(index)], ChequeDetailsFull, this);
    if (m_runDetail)
        m_runDetail(details);
    else
        details.exec();
    // The dialog was given the stored payment itself, not a copy, so the row is rewritten
    // whichever way the dialog was closed.
    ShowPaymentRow(index, rows[0]);
}

// Reloads the employee data of the given payments and recalculates those that differ from what was
// used before. The indexes refer to m_payments, not to list rows. Only the stored payments are
// brought up to date; copies taken earlier keep the old figures, so the caller has to stop when
// the result is not empty.
std::vector<std::string> CCalculateDlg::RecalculateChanged(const std::vector<int>& indexes) {
    std::vector<std::string> changed;
    for (int index : indexes) {
        WorkRecord& w = m_payments[static_cast<size_t>(index)];
        // Starts from a full copy of the payment, so payrun_loadEmployee works on a complete
        // record while the stored one stays as it was for the comparison.
        auto fresh = std::make_unique<WorkRecord>(w);
        payrun_loadEmployee(fresh.get());
        if (std::memcmp(fresh->employeeFields, w.employeeFields, sizeof w.employeeFields) == 0 &&
            std::memcmp(fresh->ytdText, w.ytdText, sizeof w.ytdText) == 0)
            continue;
        // The year-to-date amounts are not compared themselves but must move together with their
        // texts, or the calculation would mix old and new figures.
        std::memcpy(w.employeeFields, fresh->employeeFields, sizeof w.employeeFields);
        std::memcpy(w.ytdText, fresh->ytdText, sizeof w.ytdText);
        std::memcpy(w.ytdAmount, fresh->ytdAmount, sizeof w.ytdAmount);
        calc_computePayment(&w);
        // The index says nothing about the position, since headings and removed rows shift the
        // list, so the row is found by its key.
        for (int row = 0; row < m_list->GetRowCount(); ++row)
            if (m_list->GetRowKey(row) == index)
                ShowPaymentRow(index, row);
        changed.push_back(withoutLeadingZeros(w.employee));
    }
    return changed;
}

// OnProcessSelected takes a result of 0 as not delivered and then posts nothing.
int CCalculateDlg::Deliver(const std::string& file) {
    if (m_deliver)
        return m_deliver(file);
    return payrun_deliverStubs(*m_printer, file, "Cheque Stubs");
}

// Rebuilds m_payments from the transactions that are not deleted. The steps build on each other:
// the frequency needs the employee data, the dates need the frequency, and the week lookup needs
// the period date. Row keys from an earlier list no longer apply afterwards, so FillList has to
// follow.
void CCalculateDlg::BuildPayments() {
    m_payments.clear();
    std::vector<PayTransaction>& table = paytp_table();
    for (int i = 1; i <= paytp_count() && static_cast<size_t>(i) < table.size(); ++i) {
        const PayTransaction& t = table[static_cast<size_t>(i)];
        if (paytp_isDeleted(t))
            continue;
        m_payments.emplace_back();
        // The reference holds only until the next emplace_back, which may move the vector, so it
        // is not kept beyond this pass of the loop.
        WorkRecord& w = m_payments.back();
        work_clear(&w);
        work_setEmployeeNumber(&w, t.employee);
        work_setPayTransaction(&w, t, i);
        payrun_loadEmployee(&w);
        work_setPayFrequencyFromEmployee(&w);
        const std::string period = EiPayrollPeriods::PeriodDate(w.payFrequency, "");
        const std::string payment = EiPayrollPeriods::PaymentDate(w.payFrequency);
        work_setDates(&w, payment.c_str(), period.c_str());
        text_copyBounded(w.frequencyName, EiPayrollPeriods::Name(w.payFrequency).c_str(), sizeof w.frequencyName);
        if (m_eiPeriods && m_eiPeriods->FindWeek(w.employee, w.payPeriodDate, true) != 0)
            w.alreadyPaidInPeriod = 1;
        calc_computePayment(&w);
        // Paid by deposit only if direct deposit is on and the deposit record could be read, for
        // which 0 is the good result.
        w.paidByDeposit = m_client.DirectDeposit() && paydepos_readEmployee(w.employee) == 0 ? 1 : 0;
    }
}

// The column order is shared with ShowPaymentRow, which writes by position. Columns not wanted in
// the short view get width 0 instead of being left out, so the positions stay the same in both
// views.
void CCalculateDlg::SetupColumns(bool detailed) {
    m_list->DeleteAllColumns();
    struct Column {
        const char* title;
        int type, width;
        const char* picture;
    };
    const Column columns[] = {{"#", 'A', 5, ""},           {"Name", '@', 27, ""},
                              {"Gross", 'C', 13, "#,###,###.##"}, {"Tax", 'C', 8, "###,###.##"},
                              {"CPP", 'C', 8, "###,###.##"},  {"CPPEarn", 'C', detailed ? 8 : 0, "###,###.##"},
                              {"EI", 'C', 8, "###,###.##"},   {"Advance", 'C', detailed ? 8 : 0, "###,###.##"},
                              {"Deductions", 'C', detailed ? 8 : 0, "###,###.##"}, {"Net", 'C', 13, "#,###,###.##"},
                              {"Type", '@', 5, ""}};
    for (const Column& c : columns)
        m_list->AddColumn(CReportColumnDef{c.title, c.type, c.width, c.picture});
}

// Empties the list and lists the payments by frequency, in the order of the frequency entries. A
// payment whose frequency matches no entry does not appear.
void CCalculateDlg::FillList() {
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    if (m_payments.empty()) {
        // This row only carries text; key -1 keeps it from being taken for a payment.
        int row = m_list->InsertRow(0, "< No timesheets to process >");
        m_list->SetRowKey(row, -1);
        m_list->setEnabled(false);
        return;
    }
    m_list->setEnabled(true);
    PayFrequencyEntry* entries = EiPayrollPeriods::Entries();
    for (int f = 0; f < kPayFrequencyCount; ++f) {
        const PayFrequencyEntry& e = entries[f];
        int listed = 0;
        // Counted afresh because payments may have been posted since Start set the pending counts.
        // A frequency with three pending but no payment left gets no heading.
        for (const WorkRecord& w : m_payments)
            listed += !work_isDeleted(w) && w.payFrequency == e.frequency ? 1 : 0;
        if (e.pending == 0 || listed == 0)
            continue;
        int row = m_list->InsertRow(m_list->GetRowCount(), "");
        m_list->SetCellText(row, 1, HeadingText(e.name, e.periodDate, e.paymentDate).c_str());
        m_list->SetRowKey(row, -1);
        // The frequency on a heading marks it as one that RemovePostedRows may delete once it
        // stands empty.
        m_list->SetRowTag(row, e.frequency);
        for (int c = 0; c < m_list->GetColumnCount(); ++c)
            m_list->SetCellBackColor(row, c, kHeadingRow, false);
        for (size_t i = 0; i < m_payments.size(); ++i)
            if (!work_isDeleted(m_payments[i]) && m_payments[i].payFrequency == e.frequency)
                ShowPaymentRow(static_cast<int>(i), -1);
    }
}

// A negative row appends a new one; otherwise the given row is rewritten in place.
void CCalculateDlg::ShowPaymentRow(int index, int row) {
    const WorkRecord& w = m_payments[static_cast<size_t>(index)];
    if (row < 0) {
        row = m_list->InsertRow(m_list->GetRowCount(), w.employee);
        m_list->SetRowKey(row, index);
        m_list->SetRowTag(row, w.payFrequency);
    }
    // Without a master record the remaining cells are not touched: a new row shows just the
    // employee number, and an existing one keeps its earlier figures.
    if (EQLKEY(PAYMAST_ACCOUNT_KEY, w.employee) == 0)
        return;
    const WorkResults& r = w.results;
    m_list->SetCellText(row, 0, w.employee);
    m_list->SetCellText(row, 1, work_employeeField(w, 1));
    const double values[] = {r.gross, r.incomeTax, r.cppContribution, r.cppEarnings, r.eiPremium,
                             r.advanceRepayment, r.totalDeductions, r.netPay};
    // The amounts start at column 2, after number and name: gross goes to column 2 and net pay,
    // the eighth value, to 7 + 2 = 9.
    for (int c = 0; c < 8; ++c)
        m_list->SetCellText(row, c + 2, num_fixed(values[c], 2).c_str());
    m_list->SetCellText(row, 10, w.paidByDeposit ? "Auto Deposit" : "Cheque");
}

void CCalculateDlg::SelectRows(const std::vector<int>& rows) {
    m_list->clearSelection();
    for (int row : rows)
        m_list->SetRowState(row, 0x02);
    if (m_list->selectionModel()) {
        for (int row : rows)
            m_list->selectionModel()->select(m_list->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Gives the selected payment rows in ascending order and, as a side effect, deselects headings
// caught in the selection.
std::vector<int> CCalculateDlg::SelectedPaymentRows() {
    std::vector<int> rows;
    if (!m_list->selectionModel())
        return rows;
    // selectedRows returns a list of its own, so deselecting inside the loop does not disturb it.
    for (const QModelIndex& i : m_list->selectionModel()->selectedRows()) {
        if (m_list->GetRowKey(i.row()) < 0)
            m_list->selectionModel()->select(i, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        else
            rows.push_back(i.row());
    }
    // The selection model does not promise list order; sorting makes the payments go out from top
    // to bottom, as the user sees them.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Checks the selection, asks for the mode, checks again, prints, asks for confirmation and
// updates. Leaving at one of the steps before the update posts nothing.
void CCalculateDlg::OnProcessSelected() {
    // Held in local variables that printing and updating receive by pointer, so an abandoned run
    // leaves the two input fields as they were.
    long cheque = std::atol(m_nextCheque->GetValueStr().c_str());
    long deposit = std::atol(m_nextDeposit->GetValueStr().c_str());
    const std::vector<int> rows = SelectedPaymentRows();
    if (rows.empty()) {
        msg_box("No payments selected", "Payments");
        return;
    }
    const std::string stub = m_stubMessage->GetValueStr();
    // Printing and posting work on copies: a test run or an unconfirmed print leaves the
    // payments as they were, to be numbered again.
    std::vector<WorkRecord> copies;
    std::vector<int> indexes;
    // rows, indexes and copies run in parallel: position i stands for the same payment in each,
    // which the flashing and the removal of posted rows rely on.
    for (int row : rows) {
        indexes.push_back(m_list->GetRowKey(row));
        copies.push_back(m_payments[static_cast<size_t>(indexes.back())]);
    }
    // The pointers are taken only once copies is complete, because a push_back may move the
    // records and leave earlier pointers dangling.
    std::vector<WorkRecord*> selected;
    for (WorkRecord& w : copies)
        selected.push_back(&w);
    // The check reports a position within the selection, which is turned into a list row here.
    auto flash = [&](int i) { m_list->FlashCell(rows[static_cast<size_t>(i)], 0, 2); };
    // A result of 0 or more stops the run and a negative one means the selection passed. This
    // first check comes before the mode is asked for; the second, with the flag set, follows once
    // it is known.
    if (payrun_checkSelection(selected, false, flash) >= 0)
        return;
    int mode = 0;
    if (m_chooseMode) {
        mode = m_chooseMode(static_cast<int>(selected.size()));
    } else {
        CProcessPaymentsDlg choose(static_cast<int>(selected.size()), this);
        mode = choose.exec() == QDialog::Accepted ? choose.Mode() : 0;
    }
    if (mode == 0)
        return;
    if (m_splitCopies && mode != ProcessTestRun) {
        msg_box("Split payments can only be used in a Test Run", "Split");
        return;
    }
    status("Scanning");
    const bool passed = payrun_checkSelection(selected, true, flash, g_session.winBasePath) < 0;
    status("");
    if (!passed)
        return;
    // Someone may have edited an employee since the list was calculated. The copies still hold the
    // old figures, so the run ends here and the user sees the recalculated rows first.
    const std::vector<std::string> changed = RecalculateChanged(indexes);
    if (!changed.empty()) {
        std::string names;
        for (const std::string& e : changed)
            names += (names.empty() ? "" : ", ") + e;
        msg_box("Employee records changed since the calculation: " + names + "\n\nPlease review and process again",
                "Payments");
        return;
    }
    // Keeps the selection from changing during printing and posting. Each way out from here on has
    // to enable the list again.
    m_list->setEnabled(false);
    if (mode == ProcessUpdateAndPrint || mode == ProcessTestRun) {
        // PDF and e-mail force the PCL style on. The user's setting is put back only after
        // delivery, and also when printing fails, so the change does not outlast this run.
        const int pcl = g_chequePrintSettings.pclStyle;
        status("Printing...");
        // The printer combo is not filled in pay-alone mode, so there is no destination to look
        // at.
        if (!g_session.payAlone) {
            const std::string where = m_printer->selectedDestination();
            if (where == "<PDF>" || text_startsWithNoCase(where, "<E-mail"))
                g_chequePrintSettings.pclStyle = 1;
        }
        std::string file;
        if (!payrun_printPayments(selected, &cheque, &deposit, stub, m_client.DataFolder(), &file)) {
            g_chequePrintSettings.pclStyle = pcl;
            status("");
            m_list->setEnabled(true);
            return;
        }
        // Noted before delivery, so the file is removed by CloseAll even if it never reaches the
        // printer.
        m_printFiles.push_back(file);
        m_lastPrintFile = file;
        const int delivered = Deliver(file);
        g_chequePrintSettings.pclStyle = pcl;
        status("");
        if (!delivered) {
            m_list->setEnabled(true);
            return;
        }
        status("Printing Complete");
        status("");
        if (mode == ProcessTestRun) {
            m_list->setEnabled(true);
            return;
        }
        // Answering no, for instance after a paper jam, posts nothing, and the payments can be
        // processed again.
        if (msg_box("Printing complete, continue with update ?", "Printing Complete", MsgYesNo) != AnswerYes) {
            m_list->setEnabled(true);
            return;
        }
    }
    status("Updating...");
    PayRunDriverResult result = payrun_updateSelected(m_client, selected, mode == ProcessUpdateOnly, &cheque, &deposit,
                                                      date_today(), status, m_eiPeriods.get());
    status("");
    // Posted payments leave the list, and get their copies, whether or not the run went to its end.
    const std::vector<const WorkRecord*> copiesPosted =
        payrun_afterUpdate(result, selected, m_nextCheque, m_nextDeposit, stub, status);
    // The driver reports positions in the selection, while RemovePostedRows wants payment indexes.
    // If payments 4 and 7 were selected, position 1 stands for payment 7.
    std::vector<int> posted;
    for (size_t i : result.postedPayments)
        posted.push_back(indexes[i]);
    RemovePostedRows(posted);
    if (!result.updated) {
        m_list->setEnabled(true);
        return;
    }
    status("Employee Records updated");
    sys_waitSeconds(2);
    status("");
    if (mode == ProcessUpdateOnly)
        msg_box(payrun_updatedWithoutPrintingText(copiesPosted.size(), stubcopy_folder()), "Update");
    if (!result.leftOut.empty()) {
        std::string names;
        for (const std::string& e : result.leftOut)
            names += (names.empty() ? "" : ", ") + withoutLeadingZeros(e.c_str());
        msg_box("Employee records not found, not updated: " + names, "Update");
    }
    m_list->setEnabled(true);
}

// Marks the payments as deleted instead of erasing them, because erasing would shift the indexes
// that the remaining rows hold as keys.
void CCalculateDlg::RemovePostedRows(const std::vector<int>& posted) {
    for (int index : posted)
        std::strncpy(m_payments[static_cast<size_t>(index)].employee, "]]DEL", sizeof m_payments[0].employee);
    // Goes from the bottom up, so deleting a row does not move those still to be looked at.
    for (int row = m_list->GetRowCount() - 1; row >= 0; --row) {
        int key = m_list->GetRowKey(row);
        if (key >= 0 && work_isDeleted(m_payments[static_cast<size_t>(key)]))
            m_list->DeleteRow(row, false);
    }
    // Headings left without payments under them go too.
    for (int row = m_list->GetRowCount() - 1; row >= 0; --row) {
        if (m_list->GetRowKey(row) >= 0)
            continue;
        // A heading is empty if it is the last row or another heading follows it. Rows with tag 0
        // are kept.
        bool empty = row + 1 >= m_list->GetRowCount() || m_list->GetRowKey(row + 1) < 0;
        if (empty && m_list->GetRowTag(row) != 0)
            m_list->DeleteRow(row, false);
    }
}

// Can be called more than once, as reject and the destructor do: each step resets its own state,
// so a second call finds nothing left to close or delete.
void CCalculateDlg::CloseAll() {
    if (m_eiPeriods) {
        m_eiPeriods->CloseFiles();
        m_eiPeriods.reset();
    }
    if (m_open) {
        m_client.Close();
        m_open = false;
    }
    // The print files last as long as the session, not just until delivery, and go here.
    for (const std::string& file : m_printFiles)
        unlink(file.c_str());
    m_printFiles.clear();
}

// Reached from the Exit button and, as in other QDialogs, from Escape. The files are closed before
// the dialog finishes, without waiting for its destruction.
void CCalculateDlg::reject() {
    CloseAll();
    QDialog::reject();
}
