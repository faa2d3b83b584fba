/*
 * Prints a run of numbered blank cheques from a count and a starting number. Start prepares the
 * session, company header, printer list and print settings, and has to run before OnPrint. Each
 * print makes its own file, which goes either to the m_deliver hook or to the chosen printer, and
 * the dialog keeps the paths so it can delete the files at the end.
 */
#include "blankchequesdlg.h"

#include "blankcheques.h"
#include "chequeprint.h"
#include "datapath.h"
#include "input.h"
#include "msgseam.h"
#include "payname.h"
#include "printercombo.h"
#include "session.h"
#include "sessionenvironment.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <unistd.h>

CBlankChequesDlg::CBlankChequesDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Blank Cheques");
    setFont(QFont("Tahoma", 10));
    m_count = new CQOR_Input(this);
    m_count->SetFormat('B', 3, 0);
    m_count->setObjectName("count");
    m_start = new CQOR_Input(this);
    m_start->SetFormat('B', 7, 0);
    m_start->setObjectName("start");
    m_printer = new CPrinterCombo(this);
    auto* form = new QFormLayout;
    form->addRow("Number of Cheques", m_count);
    form->addRow("Starting cheque number", m_start);
    form->addRow("Cheque Printer", m_printer);
    m_print = new QPushButton("Print", this);
    m_print->setDefault(true);
    auto* close = new QPushButton("Close", this);
    connect(m_print, &QPushButton::clicked, this, &CBlankChequesDlg::OnPrint);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(close);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
    resize(420, 180);
}

// The files stay on disk until the dialog is destroyed, so a receiver that needs one for longer
// must take its own copy.
CBlankChequesDlg::~CBlankChequesDlg() {
    for (const std::string& file : m_printFiles)
        unlink(file.c_str());
}

// The order matters: the path and client are read from the session after session_start, and the
// header is loaded before FillList takes a number from it.
void CBlankChequesDlg::Start() {
    session_start("PAY", this, StartIcon);
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    payname_loadHeader();
    m_count->SetValueInt(1);
    // Payroll alone prints on this computer and keeps no list of the suite's printers.
    if (g_session.payAlone)
        m_printer->setEnabled(false);
    else
        m_printer->FillList("Unix", "pay", g_companyHeader.line13Number);
    cheque_initPrintSettings();
}

void CBlankChequesDlg::OnPrint() {
    const long start = std::atol(m_start->GetValueStr().c_str());
    const int count = std::atoi(m_count->GetValueStr().c_str());
    // atol and atoi give 0 for empty text, so a field left blank is caught here along with a typed
    // zero.
    if (start == 0 || count == 0) {
        msg_box("Please fill out Starting Cheque Number and Cheque Count", "");
        return;
    }
    m_print->setText("Printing...");
    // The button stays disabled while the run is written and delivered, and is restored below even
    // when the file could not be created.
    m_print->setEnabled(false);
    std::string file;
    if (blankcheques_print(start, count, db_dataDirectory(), &file)) {
        // Recorded before delivery, so the file is deleted later whatever becomes of the print.
        m_printFiles.push_back(file);
        if (m_deliver) {
            m_deliver(file);
        } else {
            // Keeps what follows the last slash: "/data/run1" gives "run1". Without a slash, npos
            // + 1 wraps to 0 and the whole name is kept.
            const std::string name = file.substr(file.find_last_of('/') + 1);
            std::string where = m_printer->selectedDestination();
            // Payroll alone has no server: an empty list prints on this computer.
            if (where.empty() && g_session.payAlone)
                where = "<Local>";
            m_printer->DeliverReport(name.c_str(), file.c_str(), where.c_str(), "", "", "");
        }
    }
    m_print->setText("Print");
    m_print->setEnabled(true);
}
