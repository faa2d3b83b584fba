/*
 * Runs report jobs through the spooler-backed printer layer against a test CUPS server and reads
 * back what arrived. SetUp clears the global report state and installs the fixture's layer; a test
 * then sets a chooser in place of the print dialog, starts a job, prints and ends it. Raw text, a
 * port file, PDF pages, a refusing printer and a cancelled dialog are covered. The global state
 * and the layer pointer are shared by the tests, so TearDown restores both.
 */
#include "printerlayer.h"

#include "pdftools.h"
#include "report.h"
#include "scriptedmessages.h"
#include "tempfolder.h"
#include "testcups.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace {

class PrinterLayer : public CupsSuite {
protected:
    static void SetUpTestSuite() { startCups({"laser"}, {"closed"}); }
    void SetUp() override {
        CupsSuite::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested here
        // before the server is used.
        if (IsSkipped())
            return;
        g_reportOutput = ReportOutputState{};
        previous_ = report_setPrinterLayer(&layer);
        // The suite's one scheduler keeps the queue's file: each test reads only its own job.
        std::ofstream(server_->outputFile("laser"), std::ios::binary | std::ios::trunc);
    }
    void TearDown() override {
        // The global pointer must let go of the layer before the fixture, which owns it, is
        // destroyed.
        report_setPrinterLayer(previous_);
        g_reportOutput = ReportOutputState{};
    }
    // The print dialog's answer: the named queue.
    void choose(const std::string& name) {
        // The name is captured by copy because the layer calls the chooser after choose() has
        // returned.
        layer.setChooser([name](QPrinter& printer) {
            printer.setPrinterName(QString::fromStdString(name));
            return true;
        });
    }

    SpoolerPrinterLayer layer;
    ReportPrinterLayer* previous_ = nullptr;
    ScriptedMessages messages;
    TempFolder tmp;
};

} // namespace

TEST_F(PrinterLayer, RawJobReachesTheQueue) {
    choose("laser");
    ASSERT_EQ(report_startJob(ReportToRawPrinter), ReportStarted);
    report_printf("PAYROLL REGISTER\n");
    report_compressOn();
    report_printf("%-10s%8.2f\n", "00042", 1234.5);
    EXPECT_EQ(report_endJob(), 1);
    EXPECT_TRUE(messages.texts().empty());
    // Each \n goes out as \n\r, and the compress sequence lands between the two lines. "%-10s"
    // pads 00042 to ten characters and "%8.2f" gives " 1234.50", hence six spaces between them.
    const std::string want = "PAYROLL REGISTER\n\r\033&k2S00042      1234.50\n\r";
    EXPECT_EQ(server_->waitForOutput("laser", want.size()), want);
    EXPECT_EQ(server_->jobTitles("laser"), std::vector<std::string>{"QOR Document"});
}

TEST_F(PrinterLayer, PrintFileOnThePortFile) {
    choose("laser");
    tmp.write("printtmp.3", "\033ELINE 1\nLINE 2\n");
    EXPECT_EQ(report_printFile(tmp.file("printtmp.3").c_str(), ReportToPortFile), 1);
    // Straight into the file the queue's port names, without the spooler.
    std::ifstream port(server_->outputFile("laser"), std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(port)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "LINE 1\nLINE 2\n");
}

TEST_F(PrinterLayer, PrinterThatTakesNoJobsIsAFailure) {
    choose("closed");
    // A refused job must leave the mode idle, or the next job would start from a half-open state.
    EXPECT_EQ(report_startJob(ReportToRawPrinter), ReportFailed);
    EXPECT_EQ(g_reportOutput.mode, ReportModeIdle);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0].rfind("Could not open printer closed\n\n", 0), 0u) << messages.texts()[0];
}

TEST_F(PrinterLayer, PagesOnAPdfPrinter) {
    if (!pdftools_available())
        GTEST_SKIP() << "poppler-utils and qpdf are needed to read the PDF back";
    std::string pdf = tmp.file("pages.pdf");
    layer.setChooser([pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    ASSERT_EQ(report_startJob(ReportToGdiPrinter), ReportStarted);
    // The leading form feed makes no blank page: the two form feeds in this job yield two pages,
    // not three.
    report_printf("\fFIRST PAGE\n");
    report_tabTo(40);
    report_printf("COLUMN 40\f");
    report_compressOn();
    report_printf("SECOND PAGE\n");
    EXPECT_EQ(report_endJob(), 1);
    EXPECT_EQ(pdftools_info(pdf).pages, 2);
    EXPECT_TRUE(pdftools_check(pdf));
    EXPECT_NE(pdftools_text(pdf, 1).find("FIRST PAGE"), std::string::npos);
    EXPECT_NE(pdftools_text(pdf, 2).find("SECOND PAGE"), std::string::npos);
    std::vector<PdfWord> words = pdftools_words(pdf, 1);
    PdfWord first = pdftools_word(words, "FIRST"), column = pdftools_word(words, "COLUMN");
    ASSERT_FALSE(column.text.empty());
    // Column 40 need only start more than 30 * 6 = 180 units right of FIRST, so the check does not
    // hang on exact font metrics.
    EXPECT_GT(column.xMin, first.xMin + 30 * 6);
}

// The platform's printer sends the queue a PDF document (not a raw job): the queue's file is it.
TEST_F(PrinterLayer, PagesOnASpoolerQueueArriveAsAPdf) {
    if (!pdftools_available())
        GTEST_SKIP() << "poppler-utils and qpdf are needed to read the PDF back";
    choose("laser");
    ASSERT_EQ(report_startJob(ReportToGdiPrinter), ReportStarted);
    report_printf("\fFIRST PAGE\f");
    report_printf("SECOND PAGE\n");
    EXPECT_EQ(report_endJob(), 1);
    std::string bytes;
    // The PDF's length is not known beforehand, so each round asks for one byte more than it has
    // until the end marker turns up.
    for (int waited = 0; waited < 120; ++waited) {
        bytes = server_->waitForOutput("laser", bytes.size() + 1, 1);
        if (bytes.find("%%EOF") != std::string::npos)
            break;
    }
    ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u) << bytes.substr(0, 32);
    const std::string pdf = tmp.file("queued.pdf");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // PDF tools open it.
    std::ofstream(pdf, std::ios::binary) << bytes;
    EXPECT_EQ(pdftools_info(pdf).pages, 2);
    EXPECT_NE(pdftools_text(pdf, 2).find("SECOND PAGE"), std::string::npos);
}

TEST_F(PrinterLayer, CancelledPrintDialogPrintsNothing) {
    layer.setChooser(printer_showPrintDialog);
    QTimer closer;
    // report_startJob blocks inside the modal dialog, whose event loop still runs timers. The
    // timer repeats because the dialog may not be up at the first tick.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    closer.start(20);
    EXPECT_EQ(report_startJob(ReportToRawPrinter), ReportCancelled);
    EXPECT_EQ(g_reportOutput.mode, ReportModeIdle);
    // Unlike a printer that refuses the job, a cancelled dialog gives no message.
    EXPECT_TRUE(messages.texts().empty());
}
