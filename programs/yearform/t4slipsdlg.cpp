/*
 * Runs the T4 window: it opens the payroll data, lists a computed slip per employee, and turns the
 * selected rows into printed slips, a PDF or an electronic return. m_run carries the year, the
 * data source and the pension settings into slip building, so changing them means refilling the
 * list. The constructor opens the data; a one-shot timer then settles which data to use and fills
 * the list. For filing, slips gather in a temporary file while m_batch holds their count and
 * totals; the two must change together. CloseData runs on the ways out and may run twice.
 */
#include "t4slipsdlg.h"

#include "payytd.h"

#include "ansitext.h"
#include "datapath.h"
#include "datetext.h"
#include "exportsummarydlg.h"
#include "filetext.h"
#include "deductionsetupdlg.h"
#include "isam.h"
#include "localqueue.h"
#include "msgseam.h"
#include "numtext.h"
#include "payname.h"
#include "pensionsetupdlg.h"
#include "printercombo.h"
#include "qorcommon.h"
#include "qorservices.h"
#include "questionrecord.h"
#include "reportctrl.h"
#include "session.h"
#include "sessionenvironment.h"
#include "syswait.h"
#include "t4csv.h"
#include "t4history.h"
#include "t4listing.h"
#include "t4output.h"
#include "t4pdf.h"
#include "t4summarydlg.h"
#include "printtmp.h"
#include "report.h"
#include "taxtable.h"
#include "text.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTimerEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// A label and its pattern are separated by a bar, and a double bar ends the filter.
constexpr const char* kCsvFilter = "CSV files (*.csv)|*.csv||";
constexpr const char* kEfileFilter = "EFile files (*.xml)|*.xml||";
constexpr const char* kEfileTitle = "Save EFile Export File";
constexpr const char* kWispgate = "This functionality requires QOR Wispgate, please contact your administrator";

// The pages the success message names, settings of the installation.
std::string pageSetting(const char* key, const char* fallback) {
    return QSettings("TessalyData", "Payroll").value(key, fallback).toString().toStdString();
}

// The newline goes in front of a line once there is text, so {"a", "b"} gives "a\nb" with none at
// the end.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += (text.empty() ? "" : "\n") + l;
    return text;
}

// The field definitions come back even when the file could not be read. A caller that must tell
// the two cases apart passes found; the others pass null.
std::vector<T4SettingsField> readForm(int form, bool* found) {
    std::vector<T4SettingsField> fields = t4xml_defineSettingsFields(form);
    const std::string path = db_makeFileName(t4xml_settingsFileStem(form));
    const bool read = t4xml_readSettings(path.c_str(), fields);
    if (found)
        *found = read;
    return fields;
}

// The text of the shared question box for a one-line question; empty when cancelled.
std::string ask(const char* prompt, const char* caption, char type, int length, const std::string& preset) {
    const QorServices& services = qor_services();
    // Without the question service the answer is empty, which callers treat as a cancel.
    if (!services.questionBox)
        return std::string();
    if (services.questionBoxSetDefault)
        services.questionBoxSetDefault(preset.c_str());
    return svc_text(services.questionBox(prompt, caption, type, length, 0, 0));
}

std::string yearText(int year) {
    return std::to_string(year);
}

} // namespace

CT4SlipsDlg::CT4SlipsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("T4 Slips");
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu("&File");
    file->addAction("Export to CSV", this, &CT4SlipsDlg::OnExportCsv);
    file->addAction("T4 Summary", this, &CT4SlipsDlg::OnT4Summary);
    file->addSeparator();
    file->addAction("Exit", this, &CT4SlipsDlg::OnExit);
    QMenu* setup = menu->addMenu("&Setup");
    setup->addAction("Deduction / Benefits", this, &CT4SlipsDlg::OnDeductionSetup);
    setup->addAction("Pension", this, &CT4SlipsDlg::OnPension);
    setup->addSeparator();
    setup->addAction("T4 Year", this, &CT4SlipsDlg::OnT4Year);
    setup->addAction("EI Factor", this, &CT4SlipsDlg::OnEIFactor);
    QMenu* view = menu->addMenu("&View");
    m_viewAll = view->addAction("All", this, &CT4SlipsDlg::OnViewAll);
    m_viewActive = view->addAction("Active", this, &CT4SlipsDlg::OnViewActive);
    m_viewAll->setCheckable(true);
    m_viewActive->setCheckable(true);

    m_list = new CReportCtrl(this);
    m_list->setFont(QFont("Courier New", 11));
    // Extended selection allows several rows at once, which printing and the e-file batch both
    // work on.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_hint = new QLabel("* Select T4s to issue,  Ctrl-A to select all *", this);
    m_hint->setAlignment(Qt::AlignCenter);

    m_printGroup = new QGroupBox(this);
    m_printRadio = new QRadioButton("Print", m_printGroup);
    m_type = new QComboBox(m_printGroup);
    m_type->addItem("PDF", "P");
    m_type->addItem("Manual", "M");
    m_copy = new QComboBox(m_printGroup);
    m_copy->addItem("Employee", "0");
    m_copy->addItem("Employer", "1");
    m_printerLabel = new QLabel("Printer", m_printGroup);
    m_printer = new CPrinterCombo(m_printGroup);
    m_print = new QPushButton("Print", m_printGroup);
    auto* typeLabel = new QLabel("Type", m_printGroup);
    auto* copyLabel = new QLabel("Copy", m_printGroup);
    m_printRadio->setGeometry(10, 0, 100, 20);
    typeLabel->setGeometry(10, 24, 50, 20);
    m_type->setGeometry(60, 24, 160, 22);
    copyLabel->setGeometry(10, 50, 50, 20);
    m_copy->setGeometry(60, 50, 160, 22);
    m_printerLabel->setGeometry(10, 76, 50, 20);
    m_printer->setGeometry(60, 76, 160, 22);

    m_efileGroup = new QGroupBox(this);
    m_efileRadio = new QRadioButton("Electronic Filing", m_efileGroup);
    m_efileRadio->setGeometry(10, 0, 160, 20);
    m_add = new QPushButton("Add Employee(s)", m_efileGroup);
    m_export = new QPushButton("Export", m_efileGroup);
    m_batchLabel = new QLabel(m_efileGroup);
    m_batchLabel->setWordWrap(true);

    // The two radios stand in different groups but are one choice.
    auto* choice = new QButtonGroup(this);
    choice->addButton(m_printRadio);
    choice->addButton(m_efileRadio);
    // The clicked signal fires for the user's clicks but not for setChecked, which is why the
    // constructor calls ApplyPrintState itself after checking the radio.
    connect(m_printRadio, &QRadioButton::clicked, this, &CT4SlipsDlg::ApplyPrintState);
    connect(m_efileRadio, &QRadioButton::clicked, this, &CT4SlipsDlg::ApplyPrintState);
    connect(m_type, &QComboBox::currentIndexChanged, this, &CT4SlipsDlg::ApplyPrintState);
    connect(m_print, &QPushButton::clicked, this, &CT4SlipsDlg::OnPrint);
    connect(m_add, &QPushButton::clicked, this, &CT4SlipsDlg::OnAddEmployees);
    connect(m_export, &QPushButton::clicked, this, &CT4SlipsDlg::OnExport);

    // The start, in the program's order.
    session_start("PAY", this, 0x19);
    // A provisional year, because OpenData needs one to open the files with; it may replace it, so
    // the title is set again afterwards.
    m_run.year = kLastT4Year;
    SetTitle();
    m_type->setCurrentIndex(0);
    m_copy->setCurrentIndex(0);
    m_printRadio->setChecked(true);
    ApplyPrintState();
    m_list->SetGridLines(true);
    m_viewActive->setChecked(true);
    m_active = true;
    OpenData();
    SetTitle();
    // The e-file batch starts empty with every run.
    std::error_code ec;
    // The slips file and m_batch are cleared together, so that a file left by an earlier run
    // cannot be joined to a count of zero. The error code overload keeps a failed removal from
    // throwing.
    std::filesystem::remove(db_makeFileName("t4tmpslp."), ec);
    m_batch = T4EfileBatch{};
    // Without a printer choice on screen, OnPrint sends the listing to "<Local>" instead of the
    // combo's destination.
    if (g_session.payAlone) {
        m_printerLabel->hide();
        m_printer->hide();
    } else {
        m_printer->FillList("Unix", "pay", 1);
        m_printer->SelectSlot(g_companyHeader.line2Number);
    }
    resize(900, 560);
    qor_setResolution(this, 5, 28);
    // The timer fires once the event loop runs, so the year question and the first fill of the
    // list come after construction. Until then the list has no rows.
    m_timer = startTimer(200);
}

CT4SlipsDlg::~CT4SlipsDlg() {
    CloseData();
}

// Sets up the file layer and the company's paths before the files are opened, then settles the
// year. m_activeYear is the year of the live data, while m_run.year is the year the slips are for;
// the two can differ after a year end.
void CT4SlipsDlg::OpenData() {
    INTISAM(16, 40, 4);
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    m_files = std::make_unique<CT4Files>();
    m_files->Open(m_run.year);
    // The slips are for the year the data holds, or the year a year end just closed, within the
    // years the program has tables for.
    const int today = 2000 + std::atoi(std::string(date_todayYYMMDD()).substr(0, 2).c_str());
    const int data = m_files->DataYear();
    // When the data names no year, last year is taken: 2024 during 2025, held within the supported
    // years.
    m_activeYear = std::clamp(data > 0 ? data : today - 1, kFirstT4Year, kLastT4Year);
    const int closed = payytd_newestClosedYear(g_session.payPath, g_session.payClient);
    const int year = std::clamp(CT4Files::StartYear(data, closed, today), kFirstT4Year, kLastT4Year);
    // Open was given the provisional year, so the tax tables are loaded again when the settled
    // year differs.
    if (year != m_run.year) {
        m_run.year = year;
        m_files->LoadTaxTables(year);
    }
    // These point into m_files and are not owned by m_run; CloseData clears them before it frees
    // the files.
    m_run.live = &m_files->Live();
    m_run.detail = &m_files->Detail();
    m_eiFactor = m_files->EiFactor();
}

// The flag makes a second call do nothing. That is needed because OnExit and reject close the data
// while the window still exists, and the destructor calls this again.
void CT4SlipsDlg::CloseData() {
    if (m_closed)
        return;
    m_closed = true;
    m_run.live = nullptr;
    m_run.detail = nullptr;
    m_files.reset();
}

// Must be called after a change of year or source, as the title shows both. A date range is titled
// "Active Data", like the active year.
void CT4SlipsDlg::SetTitle() {
    char subtitle[96];
    std::snprintf(subtitle, sizeof subtitle, "Tax Year %d T4 Slips - %s", m_run.year,
                  m_run.source == T4Source::PriorYear ? "Prior Year Data" : "Active Data");
    setWindowTitle(ui_fromAnsi(session_windowTitle("PAY", subtitle)));
}

// The timer is killed before the questions are asked: a prompt with its own event loop would
// otherwise let it fire again and start a second round. Other timers go to the base class.
void CT4SlipsDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer)
        return QDialog::timerEvent(event);
    killTimer(m_timer);
    m_timer = 0;
    ChooseYearData();
    CheckEfileSettings();
}

// An empty message means the settings can be used. Otherwise the e-file radio is disabled, and
// since the constructor checked Print, the Add and Export buttons stay disabled as well.
void CT4SlipsDlg::CheckEfileSettings() {
    const std::string transmitter = db_makeFileName(t4xml_settingsFileStem(T4FormTransmitter));
    const std::string employer = db_makeFileName(t4xml_settingsFileStem(T4FormEmployer));
    const std::string message = t4efile_settingsMessage(transmitter, employer, g_session.payAlone);
    if (message.empty())
        return;
    m_efileRadio->setEnabled(false);
    msg_box(message, "CRA EFile");
}

// Returns true with both ends of the range stored in m_run. A missing service, a cancel or a date
// that does not convert returns false and leaves the stored range alone.
bool CT4SlipsDlg::AskDateRange() {
    const QorServices& services = qor_services();
    if (!services.questionBoxEx)
        return false;
    // For 2024 the proposed range is "010124" to "123124", month first.
    const int yy = m_run.year - 2000;
    QuestionRecord box;
    QuestionRecord end;
    box.type = 'G';
    box.length = 15;
    text_copyBounded(box.prompt, "Start", sizeof box.prompt);
    text_copyBounded(box.title, "Date Range", sizeof box.title);
    text_copyBounded(box.okText, "Accept", sizeof box.okText);
    std::snprintf(box.defaultAnswer, sizeof box.defaultAnswer, "0101%02d", yy);
    char endDefault[16];
    std::snprintf(endDefault, sizeof endDefault, "1231%02d", yy);
    // The second question is attached by the service when it offers that, else linked by hand. The
    // box then points at the local variable end, which must stay alive until questionBoxEx
    // returns.
    if (services.questionBoxAddQuestionQ) {
        services.questionBoxAddQuestionQ(&box, &end, "End", 'G', 15, 0, 0, endDefault);
    } else {
        end.type = 'G';
        end.length = 15;
        text_copyBounded(end.prompt, "End", sizeof end.prompt);
        text_copyBounded(end.defaultAnswer, endDefault, sizeof end.defaultAnswer);
        box.added[0].question = &end;
        box.count = 1;
    }
    if (services.questionBoxEx(&box) != 1)
        return false;
    char start[16] = {}, stop[16] = {};
    // A bound of 7 leaves room for six digits and the terminator. The conversion is expected to
    // make eight characters of them, and the length test below rejects anything else.
    text_copyBounded(start, box.answer, 7);
    text_copyBounded(stop, end.answer, 7);
    date_toLongForm(start, 0);
    date_toLongForm(stop, 0);
    if (std::strlen(start) != 8 || std::strlen(stop) != 8)
        return false;
    m_run.rangeStart = start;
    m_run.rangeEnd = stop;
    return true;
}

// Picks the data behind the slips and refills the list. The source is first reset to the active
// year, so a declined or cancelled question falls back to it. The question is asked only when
// separate data exists for the year.
void CT4SlipsDlg::ChooseYearData() {
    m_run.source = T4Source::ActiveYear;
    int prior = 0;
    if (CT4Files::PriorYearExists(m_run.year)) {
        const std::string load = "Load " + yearText(m_run.year) + " Data";
        const int choice = msg_choose("Multiple T4 year data detected\n\nPlease select Payroll Year for T4 totals",
                                      "Load T4 Year", {load, "Use Active Data", "Use Date Range"}, 0);
        if (choice == 0) {
            // Loading the closed year keeps m_run.year and passes that year to OpenYearToDate; in
            // the other cases prior stays 0.
            prior = m_run.year;
            m_run.source = T4Source::PriorYear;
        } else if (choice == 2 && AskDateRange()) {
            m_run.source = T4Source::DateRange;
        } else if (choice == 1) {
            // The active payments are titled and taxed by their own year, never the closed one's.
            if (m_activeYear != m_run.year) {
                m_run.year = m_activeYear;
                m_files->LoadTaxTables(m_activeYear);
            }
        }
    }
    // The year-to-date files are opened before FillList, whose slips are built from the data just
    // chosen.
    m_files->OpenYearToDate(prior);
    SetTitle();
    FillList();
}

// Rebuilds columns and rows from m_run and the tables in memory. Each slip is computed again here,
// so this must run after a change that affects amounts or the choice of employees.
void CT4SlipsDlg::FillList() {
    if (m_run.year == 2020 && !m_covidShown) {
        // Set before the message is shown, so the notice appears once per window however often the
        // list is refilled.
        m_covidShown = true;
        msg_box("For the 2020 tax year, the Canada Revenue Agency (CRA) has introduced additional reporting for "
                "the T4 slip\n\nThe following T4 Boxes will be automatically generated\n"
                "  - Code 57: Income \x96 March 15 to May 9\n  - Code 58: Income \x96 May 10 to July 4\n"
                "  - Code 59: Income \x96 July 5 to August 29\n  - Code 60: Income \x96 August 30 to September 26\n",
                "CRA Covid19 Requirements");
    }
    _messagewindow_settext("Please Wait...");
    // Painting is held off while the list is emptied and filled; each path from here must reach
    // the matching call at the end.
    m_list->setUpdatesEnabled(false);
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    m_list->DeleteAllColumns();
    // The columns depend on the run, so they are made anew. m_columns must stay in step with the
    // list, as the CSV export reads titles and cells by the same index.
    m_columns = t4_listColumns(m_run);
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const T4ListColumn& col = m_columns[c];
        int width = col.hidden ? 0 : col.kind == T4Column::Name ? 220 : col.amount() ? 110 : 60;
        // A box's title ("CPP Earnings - 26") shows whole even over an empty list.
        if (width > 0)
            width = std::max(width, m_list->horizontalHeader()->fontMetrics().horizontalAdvance(
                                        QString::fromStdString(col.title)) + 24);
        m_list->InsertColumn(static_cast<int>(c), col.title.c_str(), col.amount() ? 1 : 0, width,
                             static_cast<int>(c));
    }
    T4SlipData slip;
    for (const std::string& number : t4_employeeNumbers()) {
        _messagewindow_settextEx("Please Wait... calculating employee %s", text_skipLeadingZeros(number.c_str()));
        t4_buildSlip(m_run, number.c_str(), &slip);
        // A slip with no employee is left out in both views; the Active view also drops those
        // t4_skippedWhenActive picks.
        if (slip.employee.empty() || (m_active && t4_skippedWhenActive(slip)))
            continue;
        const std::vector<std::string> cells = t4_listRow(m_columns, slip);
        const int row = m_list->InsertRow(m_list->GetRowCount(), cells[0].c_str());
        for (size_t c = 0; c < cells.size(); ++c)
            m_list->SetCellText(row, static_cast<int>(c), cells[c].c_str());
    }
    // Sorting moves rows, so a row number does not identify an employee for long. RowEmployee
    // therefore reads the number from the row's first cell.
    m_list->SortByColumn(1, true);
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].hidden)
            m_list->setColumnHidden(static_cast<int>(c), true);
        else
            m_list->resizeColumnToContents(static_cast<int>(c));
    }
    m_list->setUpdatesEnabled(true);
    _messagewindow_settext("");
}

// Turns the shown number back into the key the slip functions take: a cell of "42" becomes
// "00042". The bound of 6 is five characters and the terminator.
std::string CT4SlipsDlg::RowEmployee(int row) const {
    char number[16] = {};
    text_copyBounded(number, m_list->GetItemText(row, 0).c_str(), 6);
    text_zeroPadUpper(number, 5);
    return number;
}

// Derives the enabled controls from the radios and the type, so it can be called at any time. The
// printer matters for a manual listing alone, since a PDF goes to a file.
void CT4SlipsDlg::ApplyPrintState() {
    const bool print = m_printRadio->isChecked();
    m_type->setEnabled(print);
    m_copy->setEnabled(print);
    m_print->setEnabled(print);
    m_add->setEnabled(!print);
    m_export->setEnabled(!print);
    m_printer->setEnabled(print && m_type->currentData().toString() != "P");
}

void CT4SlipsDlg::OnDeductionSetup() {
    // The result is not looked at: changes made under Modify are already in the shared table when
    // the dialog closes, so the list is refilled either way.
    CDeductionSetupDlg setup(this);
    setup.exec();
    FillList();
}

void CT4SlipsDlg::OnPension() {
    CPensionSetupDlg setup(m_run.pensionNumber, m_run.pensionFormulaText, this);
    if (setup.exec() != QDialog::Accepted)
        return;
    m_run.pensionNumber = setup.number();
    m_run.pensionFormulaText = setup.formula();
    std::string message;
    // The dialog accepts an empty formula or one that parses. Empty leaves pensionParsed false,
    // which marks m_run.pension as not filled from the current text.
    m_run.pensionParsed = !m_run.pensionFormulaText.empty() &&
                          formula_parse(m_run.pensionFormulaText.c_str(), 153, m_run.pension, &message) == 0;
    FillList();
}

void CT4SlipsDlg::OnViewAll() {
    // A checkable action flips its own mark when clicked, so both marks are set outright; a click
    // on the view already in force would otherwise clear it.
    m_viewAll->setChecked(true);
    m_viewActive->setChecked(false);
    m_active = false;
    FillList();
}

void CT4SlipsDlg::OnViewActive() {
    m_viewAll->setChecked(false);
    m_viewActive->setChecked(true);
    m_active = true;
    FillList();
}

void CT4SlipsDlg::OnT4Year() {
    const std::string answer = ask("Enter T4 Year", "T4 Year", 'B', 4, yearText(m_run.year));
    if (answer.empty())
        return;
    const int year = std::atoi(answer.c_str());
    // atoi reads "2024x" as 2024, so the characters are checked as well as the range. Blanks are
    // allowed.
    if (year < kFirstT4Year || year > kLastT4Year ||
        answer.find_first_not_of("0123456789 ") != std::string::npos) {
        msg_box("Unsupported T4 year", "T4 Year");
        return;
    }
    m_run.year = year;
    m_files->LoadTaxTables(year);
    if (session_onInternalTestServer() || session_isInternalAccount())
        msg_box(num_printf("T4 Year: %d\nEI Max: %.2f\nCPP Max: %.2f/%.2f", year, g_taxYear.EI_MAX_EARNINGS,
                           g_taxYear.CPP_MAX, t4_pensionableCeiling(year)),
                "T4 Year");
    m_run.source = T4Source::ActiveYear;
    SetTitle();
    // The year-to-date files of the former choice are closed before ChooseYearData opens those for
    // the new year.
    m_files->CloseYearToDate();
    ChooseYearData();
}

// The factor is used by the summary and the e-file export, not by the list, so nothing is
// refilled. An empty answer keeps the present value.
void CT4SlipsDlg::OnEIFactor() {
    const std::string answer = ask("Enter EI Factor", "EI Factor", 'C', 5, num_printf("%.3f", m_eiFactor));
    if (!answer.empty())
        m_eiFactor = num_parse(answer);
}

void CT4SlipsDlg::OnExportCsv() {
    const bool remote = (g_session.sessionState & 2) != 0;
    if (remote && g_session.remoteQueue.empty()) {
        msg_box("This functionality requires QOR Wispgate, please contact your administrator", "QOR Local Resources");
        return;
    }
    bool full = false;
    // Only internal sessions are offered the full export; for the others full stays false.
    if (session_onInternalTestServer() || session_isInternalAccount())
        full = msg_choose("Tessaly Data - Export Full Employee Info too?", "Tessaly Only", {"Yes", "No"}, 1) == 0;
    const std::string name = "t4export-" + g_session.payClient + ".csv";
    const std::string path = svc_text(file_saveDialog(name.c_str(), "csv", "Save CSV File", kCsvFilter, this));
    if (path.empty())
        return;
    // The table is taken from the list as it stands, so the file has the rows of the current view
    // in their current order, hidden columns included.
    T4CsvTable table;
    for (const T4ListColumn& c : m_columns)
        table.titles.push_back(c.title);
    for (int row = 0; row < m_list->GetRowCount(); ++row) {
        std::vector<std::string> cells;
        for (size_t c = 0; c < m_columns.size(); ++c)
            cells.push_back(m_list->GetItemText(row, static_cast<int>(c)));
        table.rows.push_back(cells);
    }
    std::string error;
    if (!t4csv_write(path, table, full, m_run, &error)) {
        msg_box(error);
        return;
    }
    // With a remote queue the file is first written here, and then a request is queued to save it
    // under the same name on the user's side.
    if (!g_session.remoteQueue.empty()) {
        localq_requestFileSave(name.c_str(), "csv", "Save CSV File", kCsvFilter);
        sys_waitSeconds(3);
    }
}

// The search starts before the first row with -1 and goes on from each hit until a negative row
// ends it. The numbers come back in list order.
std::vector<std::string> CT4SlipsDlg::SelectedEmployees() const {
    std::vector<std::string> employees;
    for (int row = m_list->FindNextRow(RPT_SELECTED, -1); row >= 0; row = m_list->FindNextRow(RPT_SELECTED, row))
        employees.push_back(RowEmployee(row));
    return employees;
}

void CT4SlipsDlg::OnT4Summary() {
    CT4SummaryDlg summary(m_run, m_eiFactor, this);
    summary.exec();
}

// Prints the selected slips, as one PDF or as a text listing. Each slip is built again from m_run,
// not read from the list. The waiting message must be cleared on each early return, or it would
// stay on screen.
void CT4SlipsDlg::OnPrint() {
    const std::vector<std::string> employees = SelectedEmployees();
    if (employees.empty()) {
        msg_box("Please select at least one employee to print", "Selection");
        return;
    }
    const bool employer = m_copy->currentData().toString() == "1";
    const T4PrintHeader header = PrintHeader();
    // Historical copies are kept for the employee copy only, and before any output, so they exist
    // even when the PDF or print file cannot be made.
    if (!employer) {
        t4history_write(m_run, employees, header, [](const std::string& e) {
            _messagewindow_settextEx("Generating historical copy for %s,  Please Wait...", e.c_str());
        });
        _messagewindow_settext("");
    }
    _messagewindow_settext("Printing...");
    T4SlipData slip;
    if (m_type->currentData().toString() == "P") {
        const std::string path = t4output_pdfPath("T4s");
        // An earlier file that cannot be removed stops the run before any drawing.
        if (!t4output_removeOld(path)) {
            _messagewindow_settext("");
            return;
        }
        _messagewindow_settext("Generating PDF...");
        // The desktop's viewer, or with a local queue the user's PC, shows the finished file.
        T4PdfDocument doc;
        if (t4pdf_open(doc, path.c_str(), 1, m_run.year) != 0) {
            _messagewindow_settext("");
            return;
        }
        for (const std::string& e : employees) {
            t4_buildSlip(m_run, e.c_str(), &slip);
            t4pdf_drawSlip(doc, slip, employer ? T4EmployerCopy : T4EmployeeCopy, 30, header);
        }
        _messagewindow_settext("");
        // Success is reported only once the document has closed without error, since an open
        // document is not yet a finished file.
        if (t4pdf_close(doc) == 0)
            msg_box(num_printf("The %d T4 slips of %zu employee(s) are written to %s", m_run.year,
                               employees.size(), path.c_str()) +
                        (!employer ? "\n\nEach employee's copy is kept in " + t4history_folder() : ""),
                    "T4 Slips");
        return;
    }
    FILE* stream = nullptr;
    const std::string printFile = printtmp_create(&stream);
    if (!stream) {
        _messagewindow_settext("");
        msg_box("Could not open print file " + printFile);
        return;
    }
    report_attachFile(stream);
    for (const std::string& e : employees) {
        t4_buildSlip(m_run, e.c_str(), &slip);
        t4_writeListing(slip, header);
    }
    // The listing is closed before it is handed to the printer, and the file is deleted only after
    // delivery.
    report_closeFile();
    _messagewindow_settext("");
    // Takes the part after the last slash. With no slash, npos + 1 wraps to 0 and the whole name
    // is kept.
    const std::string name = printFile.substr(printFile.find_last_of('/') + 1);
    m_printer->DeliverReport(name.c_str(), printFile.c_str(),
                             g_session.payAlone ? "<Local>" : m_printer->selectedDestination().c_str(), "", "", "");
    ::unlink(printFile.c_str());
    _messagewindow_settext("Printing Complete");
    _messagewindow_settext("");
}

T4PrintHeader CT4SlipsDlg::PrintHeader() const {
    // Box 10 takes the code the CRA uses (as the XML does); box 54 the business number of the
    // company, else the one of the T4 e-file settings.
    std::string code;
    t4efile_employmentProvince(g_provincialTaxTable.name, &code);
    std::string bn = g_companyHeader.businessNumber;
    // True for an empty number and for one made of blanks alone, so both take the number from the
    // settings.
    if (bn.find_first_not_of(' ') == std::string::npos)
        bn = t4efile_value(readForm(T4FormEmployer, nullptr), "bn");
    return {m_run.year, g_companyHeader.companyName, bn, g_provincialTaxTable.name, code};
}

// Must follow each change of m_batch. An empty batch enables printing again and clears the label.
void CT4SlipsDlg::ApplyBatchState() {
    // Printing waits while a batch is being built.
    m_printRadio->setEnabled(m_batch.count == 0);
    m_batchLabel->setText(m_batch.count == 0 ? QString() : ui_fromAnsi(t4efile_batchText(m_batch.count)));
}

// Builds the chosen slips, asks about doubtful SINs, then appends the slips to the batch file. The
// work is done on copies of the file's bytes and of m_batch, so a failure on the way leaves the
// batch as it was.
void CT4SlipsDlg::OnAddEmployees() {
    const std::vector<std::string> employees = SelectedEmployees();
    if (employees.empty()) {
        msg_box("Please select at least one employee to add", "Selection");
        return;
    }
    // The slips first: a SIN the CRA refuses is named, and the clerk decides, before any file.
    std::vector<T4SlipData> slips;
    std::vector<std::string> sinProblems;
    for (const std::string& e : employees) {
        T4SlipData slip;
        t4_buildSlip(m_run, e.c_str(), &slip);
        // An employee without a slip is passed over silently.
        if (slip.employee.empty())
            continue;
        const std::string problem = t4efile_sinProblem(slip);
        if (!problem.empty())
            sinProblems.push_back(" - " + problem);
        slips.push_back(std::move(slip));
    }
    // Any answer but Yes returns before the history or the batch is touched.
    if (!sinProblems.empty() &&
        msg_choose("The CRA refuses a slip whose SIN is not valid:\n\n" + joinLines(sinProblems) +
                       "\n\nAdd the slips to the EFile batch anyway?",
                   "SIN", {"&Yes", "&No"}, 1) != 0)
        return;
    t4history_write(m_run, employees, PrintHeader(), [](const std::string& e) {
        _messagewindow_settextEx("Generating historical copy for %s,  Please Wait...", e.c_str());
    });
    _messagewindow_settext("");
    T4SlipContext context;
    context.province = g_provincialTaxTable.name;
    context.bn = t4efile_value(readForm(T4FormEmployer, nullptr), "bn");
    context.reportType = t4efile_value(readForm(T4FormTransmitter, nullptr), "rpt_tcd");
    const std::string batchPath = db_makeFileName("t4tmpslp.");
    std::string bytes;
    // A missing file is the normal start of a batch and leaves bytes empty; a file that exists but
    // cannot be read stops the work, as writing would lose the slips already in it.
    if (std::filesystem::exists(batchPath) && !file_readAll(batchPath.c_str(), bytes)) {
        msg_box("Error #6, Call QOR");
        return;
    }
    T4EfileBatch batch = m_batch;
    std::vector<std::string> problems, notes;
    for (const T4SlipData& slip : slips)
        write_t4_slip(bytes, batch, slip, context, &problems, &notes);
    // An unchanged count means no slip was added, so the file is not rewritten. For example, three
    // slips of which one is refused raise the count by two.
    if (batch.count != m_batch.count) {
        std::string error;
        if (!file_replaceContents(batchPath.c_str(), bytes, &error)) {
            msg_box("Could not write " + batchPath + ": " + error, "Error");
            return;
        }
        // Taken over only after the file is written, so the count and totals never run ahead of
        // the slips on disk.
        m_batch = batch;
    }
    ApplyBatchState();
    m_list->clearSelection();
    // Problems come first and notes after them, in a single message.
    problems.insert(problems.end(), notes.begin(), notes.end());
    if (!problems.empty())
        msg_box(joinLines(problems), "CRA EFile");
}

// Turns the batch into a return in stages: check the settings, build the XML in memory, show the
// summary, write a work file, and then empty the batch and offer the copy. Until the work file is
// written, a refusal or a cancel keeps the batch for another try.
void CT4SlipsDlg::OnExport() {
    if ((g_session.sessionState & 2) != 0 && g_session.remoteQueue.empty()) {
        msg_box(kWispgate, "QOR Local Resources");
        return;
    }
    if (m_batch.count == 0) {
        msg_box("No T4 Slips in EFile batch");
        return;
    }
    // Both settings files and every value first: a refused export changes nothing.
    bool found = false;
    const std::vector<T4SettingsField> transmitter = readForm(T4FormTransmitter, &found);
    if (!found) {
        msg_box("EFiling Not Setup, Please go to Administration and setup T4 EFile");
        return;
    }
    const std::vector<T4SettingsField> employer = readForm(T4FormEmployer, &found);
    if (!found) {
        msg_box("EFiling Not Setup 2, Call QOR");
        return;
    }
    const std::string batchPath = db_makeFileName("t4tmpslp.");
    std::string bytes;
    std::string xml;
    std::vector<std::string> problems, notes;
    // The XML is built from the slips on disk and the totals in m_batch, which is why the two must
    // agree. An unreadable file becomes a result of its own, so that the failures are handled in
    // one place below.
    const T4ReturnResult result =
        file_readAll(batchPath.c_str(), bytes)
            ? t4efile_writeReturn(bytes, transmitter, employer, m_run.year, m_eiFactor, m_batch.totals, &xml,
                                  &problems, &notes)
            : T4ReturnResult::BatchUnreadable;
    if (result == T4ReturnResult::BatchUnreadable) {
        msg_box("Error #6, Call QOR");
        return;
    }
    if (result == T4ReturnResult::Refused) {
        msg_box(joinLines(problems), "CRA EFile");
        return;
    }
    // The summary is shown after the return has been built, so the clerk confirms totals that have
    // already passed the checks.
    CExportSummaryDlg summary(t4efile_summaryRows(m_batch, m_eiFactor), this);
    if (summary.exec() != QDialog::Accepted)
        return;
    const std::string workPath = std::string(db_makeFileName("t4return")) + ".xml";
    std::string error;
    if (!file_replaceContents(workPath.c_str(), xml, &error)) {
        msg_box("Could not write " + workPath + ": " + error, "Error");
        return;
    }
    std::error_code ec;
    // The return now exists in the work file, so the batch is spent. Cancelling the save dialog
    // further down does not bring it back, but leaves the work file in place.
    std::filesystem::remove(batchPath, ec);
    m_batch = T4EfileBatch{};
    ApplyBatchState();
    if (!notes.empty())
        msg_box(joinLines(notes), "EFile");
    const std::string name = "t4return." + g_session.payClient + ".xml";
    const std::string target = svc_text(file_saveDialog(name.c_str(), "xml", kEfileTitle, kEfileFilter, this));
    if (target.empty())
        return;
    // An existing target is replaced. Errors arrive in ec instead of being thrown, so the message
    // can name both paths.
    std::filesystem::copy_file(workPath, target, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        msg_box(num_printf("Could not save file, error %d.  Check permissions on destination\n\nFrom: %s\nTo  : %s",
                           ec.value(), workPath.c_str(), target.c_str()),
                "Error");
        return;
    }
    // The return holds every employee's SIN: the copy is the user's alone, and writable.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 ec);
    const bool queue = !g_session.remoteQueue.empty();
    if (queue) {
        localq_requestFileSave(name.c_str(), "xml", kEfileTitle, kEfileFilter);
        sys_waitSeconds(3);
    }
    // With a queue the message gives the bare file name, since the path chosen here is not where
    // the user's own copy goes.
    msg_box("T4 EFile export saved as\n\n" + (queue ? name : target) + "\n\nTo submit this file online, browse to\n" +
                pageSetting("T4EFileFilingPage", "https://www.canada.ca/en/revenue-agency/services/e-services/"
                                                 "filing-information-returns-electronically-t4-t5-other-types-returns-"
                                                 "overview.html") +
                "\n\nNote:\nIt is advisable to test your submission file for common errors at\n" +
                pageSetting("T4EFileValidationPage", "https://www.canada.ca/en/revenue-agency/services/e-services/"
                                                     "filing-information-returns-electronically-t4-t5-other-types-"
                                                     "returns-overview/t619-electronic-transmittal-record.html") +
                "\n",
            "EFile");
}

// done() does not pass through reject(), so the data is closed here first.
void CT4SlipsDlg::OnExit() {
    CloseData();
    done(0);
}

// Qt sends Escape and the window's close button here, so these ways out close the data too.
void CT4SlipsDlg::reject() {
    CloseData();
    QDialog::reject();
}

// Selects all rows when the focused widget has not used the key itself. The modifier is tested as
// a bit, so Ctrl with Shift works as well.
void CT4SlipsDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        m_list->selectAll();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The lower controls hang from the bottom edge and the list takes the rest. At 900 by 560 the list
// is 880 by 360 and ends at 390, where the hint begins; the groups run from 405 to 555.
void CT4SlipsDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    const int top = 30; // below the menu bar
    // In a very small window the size would turn negative, so it is held at zero.
    m_list->setGeometry(10, top, std::max(0, w - 20), std::max(0, h - 180 - top + 10));
    m_hint->setGeometry(0, h - 170, w, 20);
    m_printGroup->setGeometry(10, h - 155, 230, 150);
    m_print->setGeometry(120, 102, 100, 22);
    m_efileGroup->setGeometry(250, h - 155, 220, 150);
    m_add->setGeometry(10, 40, 160, 22);
    m_export->setGeometry(10, 70, 160, 22);
    m_batchLabel->setGeometry(10, 98, 200, 44);
}
