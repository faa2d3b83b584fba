/*
 * Gathers a field, a range of employees, a department and a value, and runs the change over the
 * employee master. The constructor sets up the session and data path, takes the employees lock,
 * builds the controls and fills the lists from the master; if the lock is refused it stops before
 * any control exists. Choosing a field switches between the value edit and the period list, and
 * OnProcess checks the value, opens the files, runs the change and reports the count. The master
 * is open just while the lists are filled and while a change runs.
 */
#include "globalchangesdlg.h"

#include "companyfiles.h"
#include "datapath.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "paymast.h"
#include "payname.h"
#include "session.h"
#include "sessionenvironment.h"
#include "syswait.h"
#include "text.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Both the text shown and the mark that OnStartChosen and OnProcess compare with, so the lists
// must be filled from this constant.
constexpr const char* kAll = "<All>";

// The lists are sorted as text below their "<All>".
void addSorted(QComboBox* list, const QString& text, int first) {
    // Text order puts "10" before "2". The scan starts at 1 in a list that opens with "<All>" and
    // at 0 in the list of ending employees, which has no such entry.
    int at = first;
    while (at < list->count() && list->itemText(at) < text)
        ++at;
    list->insertItem(at, text);
}

} // namespace

CGlobalChangesDlg::CGlobalChangesDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Global Changes");
    setFont(QFont("MS Sans Serif", 8));
    resize(470, 330);
    m_wait = [] { sys_spinSeconds(4); };
    session_start("PAY", this, 1);
    // File names are made from this path and client, so this comes before the lock file is named
    // and before the deduction names are read.
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    payname_loadHeader();
    // On refusal the constructor leaves with the control pointers still null, so a caller must ask
    // ended() before it uses or shows the window.
    if (!m_employeesLock.HoldAlone(db_makeFileName("emplock."))) {
        msg_box("Employee file program in use\nPlease close the Employee File before running this program",
                "Employee File");
        m_ended = true;
        return;
    }
    char title[160];
    std::snprintf(title, sizeof title, "Global Changes - Client %2.2s - %s", g_session.payClient.c_str(),
                  g_companyHeader.companyName);
    setWindowTitle(QString::fromLatin1(title));
    INTISAM(6, 6, 4);

    m_fields = new QListWidget(this);
    m_fields->setObjectName("fields");
    m_fields->setGeometry(10, 10, 150, 300);
    auto* startLabel = new QLabel("Starting Employee", this);
    startLabel->setGeometry(180, 10, 130, 18);
    m_start = new QComboBox(this);
    m_start->setGeometry(180, 30, 120, 24);
    auto* endLabel = new QLabel("Ending Employee", this);
    endLabel->setGeometry(320, 10, 130, 18);
    m_end = new QComboBox(this);
    m_end->setGeometry(320, 30, 120, 24);
    auto* depLabel = new QLabel("Dep", this);
    depLabel->setGeometry(180, 64, 60, 18);
    m_department = new QComboBox(this);
    m_department->setGeometry(180, 84, 120, 24);
    m_label = new QLabel("Amount:", this);
    m_label->setGeometry(180, 124, 260, 18);
    m_value = new CQOR_Input(this);
    m_value->setObjectName("value");
    m_value->SetFormat('@', 13, 0);
    m_value->setGeometry(180, 144, 160, 24);
    m_periods = new QComboBox(this);
    // It lies on the same spot as the value edit; OnFieldChosen shows one of the two.
    m_periods->setGeometry(180, 144, 100, 24);
    for (const std::string& p : globalchange_payPeriods())
        m_periods->addItem(QString::fromStdString(p));
    m_periods->hide();
    auto* process = new QPushButton("&Process", this);
    process->setGeometry(240, 286, 100, 26);
    auto* close = new QPushButton("&Close", this);
    close->setGeometry(350, 286, 100, 26);
    connect(process, &QPushButton::clicked, this, &CGlobalChangesDlg::OnProcess);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_fields, &QListWidget::currentRowChanged, this, &CGlobalChangesDlg::OnFieldChosen);
    connect(m_start, &QComboBox::currentIndexChanged, this, &CGlobalChangesDlg::OnStartChosen);

    // A row of the list is used as an index into m_fieldDefs, so both are filled in the same order
    // and neither may be sorted alone.
    m_fieldDefs = globalchange_fields(globalchange_deductionNames());
    for (const GlobalChangeField& f : m_fieldDefs)
        m_fields->addItem(QString::fromLatin1(f.text.c_str()));
    FillEmployees();
}

void CGlobalChangesDlg::FillEmployees() {
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    m_start->addItem(kAll);
    m_department->addItem(kAll);
    char found[64];
    for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, found); a != 0; a = NXTKEY(PAYMAST_ACCOUNT_KEY, found)) {
        paymast_record().address = a;
        paymast_unpackFields(1);
        // Leading zeros are dropped for display, "00002" becoming "2"; OnProcess pads the number
        // again before it is used as a key.
        const QString number = QString::fromLatin1(text_skipLeadingZeros(paymast_field(EMP_NUMBER)));
        addSorted(m_start, number, 1);
        addSorted(m_end, number, 0);
        const QString department = QString::fromLatin1(text_skipLeadingZeros(paymast_field(21)));
        if (m_department->findText(department, Qt::MatchExactly) < 0)
            addSorted(m_department, department, 1);
    }
    m_start->setCurrentIndex(0);
    // An item inserted ahead of the current one moves the current index along with it, so the
    // ending list is set back to its first entry once it is full.
    m_end->setCurrentIndex(0);
    m_department->setCurrentIndex(0);
    m_end->setEnabled(false);
    CLSFIL(PAYMAST_ACCOUNT_KEY, 0);
    CLSFIL(PAYMAST_FILE, 0);
}

void CGlobalChangesDlg::OnFieldChosen(int row) {
    // Qt reports row -1 when the list has no current item; the field chosen last then stays in
    // force.
    if (row < 0 || row >= static_cast<int>(m_fieldDefs.size()))
        return;
    m_current = row;
    const GlobalChangeField& f = m_fieldDefs[static_cast<size_t>(row)];
    m_label->setText(QString::fromStdString(f.label));
    const bool period = f.kind == GlobalChangeField::PayPeriod;
    m_periods->setVisible(period);
    m_value->setVisible(!period);
    if (!period)
        m_value->SetMaxLength(f.length + 1); // one more, so that a value too long is told, not cut
}

void CGlobalChangesDlg::OnStartChosen() {
    // With "<All>" as the start, OnProcess ignores the ending employee, so its list is disabled.
    m_end->setEnabled(m_start->currentText() != kAll);
}

void CGlobalChangesDlg::OnProcess() {
    if (m_current < 0) {
        msg_box("Please make a selection", "No Selection");
        return;
    }
    const GlobalChangeField& f = m_fieldDefs[static_cast<size_t>(m_current)];
    const std::string value =
        f.kind == GlobalChangeField::PayPeriod ? m_periods->currentText().toStdString() : m_value->GetValueStr();
    const std::string problem = globalchange_checkValue(f, value);
    if (!problem.empty()) {
        msg_box(problem);
        m_value->setFocus();
        return;
    }
    GlobalChangeRun run;
    m_fieldDefs = globalchange_fields(globalchange_deductionNames());
    // This points into m_fieldDefs, so the vector must stay as it is until globalchange_process
    // returns. The reference f was taken before the vector was refilled and must not be used from
    // here on.
    run.field = &m_fieldDefs[static_cast<size_t>(m_current)];
    run.value = value;
    // The key holds five digits, so "2" becomes "00002". With "<All>" the defaults "00000" to
    // "zzzzz" stand. A start above the end, such as 4 to 2, meets a record past the end at once
    // and changes none.
    if (m_start->currentText() != kAll) {
        char number[16];
        text_copyBounded(number, m_start->currentText().toLatin1().constData(), sizeof number);
        text_zeroPad5(number);
        run.start = number;
        text_copyBounded(number, m_end->currentText().toLatin1().constData(), sizeof number);
        text_zeroPad5(number);
        run.end = number;
    }
    if (m_department->currentText() != kAll)
        run.department = std::atoi(m_department->currentText().toLatin1().constData());
    run.waitForLock = m_wait;
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    const long count = globalchange_process(run);
    CLSFIL(PAYMAST_ACCOUNT_KEY, 0);
    CLSFIL(PAYMAST_FILE, 0);
    char text[96];
    // The space goes with the plural: 1 gives "1 Employee updated", while 0 gives "0 Employees
    // updated".
    std::snprintf(text, sizeof text, "%ld Employee%supdated, OK to continue", count, count == 1 ? " " : "s ");
    msg_box(text, "Changes complete");
    // Emptied so that a second press of Process is refused instead of adding "+500" again. A pay
    // period comes from its own list and stays selected.
    m_value->SetValue("");
}
