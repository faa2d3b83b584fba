/*
 * Lets the user pick a deposit report and either preview or print it. Both buttons go through
 * WriteReport, which generates the text afresh into a temporary print file and remembers its path
 * in m_printFile. At most one such file is remembered at a time: it is removed before the next
 * report is written, when the dialog ends and in the destructor. Printing goes through the
 * callable m_deliver, which by default hands the file to the printer combo.
 */
#include "depositreportsdlg.h"

#include "datetext.h"
#include "msgseam.h"
#include "payname.h"
#include "printercombo.h"
#include "printtmp.h"
#include "qorcommon.h"
#include "reportpreview.h"
#include "sessionenvironment.h"
#include "syswait.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <unistd.h>

#include <cstdio>

CDepositReportsDlg::CDepositReportsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Reports");
    auto* reportLabel = new QLabel("Report", this);
    m_report = new QComboBox(this);
    // Each item carries its report kind as data, so WriteReport does not depend on the order of
    // the items.
    m_report->addItem("Batch Report", DepositReportBatch);
    m_report->addItem("Unsubmitted Batch", DepositReportUnsubmitted);
    m_report->addItem("History", DepositReportHistory);
    m_report->setCurrentIndex(0);
    m_printerLabel = new QLabel("Printer", this);
    m_printer = new CPrinterCombo(this);
    m_previewButton = new QPushButton("Preview", this);
    m_printButton = new QPushButton("Print", this);
    auto* close = new QPushButton("Close", this);
    reportLabel->setGeometry(10, 14, 80, 22);
    m_report->setGeometry(10, 38, 300, 24);
    m_printerLabel->setGeometry(10, 74, 80, 22);
    m_printer->setGeometry(10, 98, 300, 24);
    m_previewButton->setGeometry(10, 140, 140, 28);
    m_printButton->setGeometry(170, 140, 140, 28);
    close->setGeometry(170, 180, 140, 28);
    connect(m_previewButton, &QPushButton::clicked, this, &CDepositReportsDlg::OnPreview);
    connect(m_printButton, &QPushButton::clicked, this, &CDepositReportsDlg::OnPrint);
    connect(close, &QPushButton::clicked, this, &CDepositReportsDlg::reject);
    // Stand-alone payroll has no printer choice: the combo is hidden and left unfilled, and
    // OnPrint uses "<Local>" as the destination.
    if (g_session.payAlone) {
        m_printerLabel->hide();
        m_printer->hide();
    } else {
        m_printer->FillList("Unix", "pay", 1);
        m_printer->SelectSlot(g_companyHeader.line2Number);
    }
    m_preview = new CReportPreviewWnd();
    report_fitToWorkArea(this, m_preview);
    m_deliver = [this](const std::string& file, const std::string& destination) {
        // Takes the part after the last slash. Without a slash, find_last_of gives npos, and
        // adding 1 wraps to 0, so the whole text is kept.
        const std::string name = file.substr(file.find_last_of('/') + 1);
        return m_printer->DeliverReport(name.c_str(), file.c_str(), destination.c_str(), "", "", "");
    };
}

CDepositReportsDlg::~CDepositReportsDlg() {
    RemovePrintFile();
}

// QDialog's accept and reject both end in done, so the print file is removed whichever way the
// dialog is left.
void CDepositReportsDlg::done(int result) {
    RemovePrintFile();
    QDialog::done(result);
}

// Clearing the path makes a repeated call harmless, as when the destructor runs after done.
void CDepositReportsDlg::RemovePrintFile() {
    if (!m_printFile.empty())
        ::unlink(m_printFile.c_str());
    m_printFile.clear();
}

// Returns true only with a complete, closed file in m_printFile. On success the waiting text stays
// up for the caller to replace; the failures after it is shown clear it before their message.
bool CDepositReportsDlg::WriteReport() {
    // With no item selected the data converts to 0, which the range check turns away.
    const int kind = m_report->currentData().toInt();
    if (kind < DepositReportBatch || kind > DepositReportHistory)
        return false;
    _messagewindow_settext("Generating, Please Wait...");
    RemovePrintFile();
    FILE* stream = nullptr;
    const std::string file = printtmp_create(&stream);
    if (!stream) {
        _messagewindow_settext("");
        msg_box("Could not open print file " + file);
        return false;
    }
    DepositReportHeading heading;
    heading.company = g_companyHeader.companyName;
    heading.client = g_session.payClient;
    // The run date is copied out of the shared work text now, because formatting the report's own
    // dates overwrites it.
    date_check(date_today());
    heading.runDate = date_workText();
    const std::string text = depositReport_text(kind, heading, depositReport_lines(kind));
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // fclose comes first in the condition so that the stream is closed even after a short write.
    // It can also fail itself when the last buffered data can't be stored, and then the partial
    // file is removed.
    if (std::fclose(stream) != 0 || !written) {
        ::unlink(file.c_str());
        _messagewindow_settext("");
        msg_box("Could not write print file " + file);
        return false;
    }
    m_printFile = file;
    return true;
}

// Writes the report again on each click, so the preview shows the current data and the kind now
// selected.
void CDepositReportsDlg::OnPreview() {
    if (!WriteReport())
        return;
    _messagewindow_settext("Loading Preview...");
    m_preview->LoadFile(m_printFile.c_str());
    _messagewindow_settext("");
}

void CDepositReportsDlg::OnPrint() {
    if (!WriteReport())
        return;
    _messagewindow_settext("Printing, Please Wait...");
    // The hidden combo is not consulted for stand-alone payroll.
    const std::string destination = g_session.payAlone ? "<Local>" : m_printer->selectedDestination();
    if (m_deliver)
        m_deliver(m_printFile, destination);
    // Shown for a second while the window keeps painting.
    _messagewindow_showTimed(1, "%s", "Printing Complete");
}
