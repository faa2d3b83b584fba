// The demo's pay run without a window: the demo's own data, Calculate's Update and Print with
// the print dialog scripted to a raw queue of our own scheduler, then each pay stub's PDF copy.
#include "calculatedlg.h"
#include "isam.h"
#include "numtext.h"
#include "paytp.h"
#include "pdftools.h"
#include "printerlayer.h"
#include "report.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "testcups.h"
#include "text.h"
#include "workrecord.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The queue's file once the job has written a whole PDF (generous bound for a busy machine).
std::string waitForPdf(const TestCups& cups, const std::string& queue) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (true) {
        const std::string bytes = cups.waitForOutput(queue, 1, 1);
        if (bytes.find("%%EOF") != std::string::npos || std::chrono::steady_clock::now() > until)
            return bytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The two figures after a total line's label (its current amount and its year to date, as
// written to two decimals), the first such line of the text.
std::vector<std::string> figuresAfter(const std::string& text, const std::string& label) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos || line.compare(at, label.size(), label) != 0)
            continue;
        std::istringstream words(line.substr(at + label.size()));
        std::vector<std::string> figures;
        // The text stub and the form stub write the current amount with different pictures:
        // the figures are compared without their thousands' commas.
        for (std::string word; figures.size() < 2 && words >> word;) {
            if (word.find_first_not_of("0123456789,.-") != std::string::npos)
                break;
            std::erase(word, ',');
            figures.push_back(word);
        }
        if (!figures.empty())
            return figures;
    }
    return {};
}

class DemoPayRun : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories(tmp.path() / "resource");
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        for (const char* name : {"resource/find.bmp", "resource/calendar.bmp"})
            picture.save(QString::fromStdString(tmp.file(name)), "BMP");
        // The installation's stub form, which the copies are drawn over.
        fs::copy_file(fs::path(std::getenv("QOR_PROGRAM_DIR")) / "resource/paystubs.pcl.dfl",
                      tmp.path() / "resource/paystubs.pcl.dfl");
    }
    void TearDown() override {
        dialog.reset();
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "CUPS_SERVER"})
            unsetenv(name);
        CLISAM();
        g_session = SessionEnvironment{};
        fs::current_path(old);
    }
    TempFolder tmp;
    fs::path data = tmp.path() / "demo";
    fs::path old;
    ScriptedMessages messages;
    std::unique_ptr<CCalculateDlg> dialog;
};

TEST_F(DemoPayRun, UpdateAndPrintGivesTheChequesAsAPdfAndAStubCopyEach) {
    if (!pdftools_available())
        GTEST_SKIP() << "poppler-utils and qpdf are needed to read the PDF back";
    TestCups cups({"DemoPrinter"});
    if (!cups.running())
        GTEST_SKIP() << "no CUPS scheduler of our own: " << cups.reason();
    setenv("CUPS_SERVER", cups.socket().c_str(), 1);
    // The demo's own data tool writes the clients.
    const std::string command = std::string(QOR_DEMODATA) + " '" + data.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", (data.string() + "/").c_str(), 1);

    // The print dialog answered with the demo's queue; the platform's printer sends it a PDF.
    auto layer = std::make_unique<SpoolerPrinterLayer>();
    layer->setChooser([](QPrinter& printer) {
        printer.setPrinterName("DemoPrinter");
        return true;
    });
    ReportPrinterLayer* previousLayer = report_setPrinterLayer(layer.get());
    dialog = std::make_unique<CCalculateDlg>();
    dialog->SetPeriodConfirmer([] { return true; });
    dialog->SetModeChooser([](int) { return ProcessUpdateAndPrint; });
    ASSERT_TRUE(dialog->Start());
    std::vector<int> rows;
    for (int r = 0; r < dialog->list()->GetRowCount(); ++r)
        if (dialog->list()->GetRowKey(r) >= 0)
            rows.push_back(r);
    ASSERT_EQ(rows.size(), 8u);
    const std::vector<WorkRecord> payments = dialog->Payments();
    messages.answer(AnswerYes);
    dialog->SelectRows(rows);
    dialog->OnProcessSelected();
    report_setPrinterLayer(previousLayer);
    layer.reset();

    const std::string pdf = waitForPdf(cups, "DemoPrinter");
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u) << pdf.substr(0, 64) << ::testing::PrintToString(messages.texts());
    const std::string printed = tmp.file("printed.pdf");
    std::ofstream(printed, std::ios::binary) << pdf;
    const PdfInfo info = pdftools_info(printed);
    ASSERT_GE(info.pages, 1);
    std::string text;
    for (int page = 1; page <= info.pages; ++page)
        text += pdftools_text(printed, page);
    for (const char* surname : {"Adams", "Brown", "Chen", "Dubois", "Evans", "Fraser", "Gill", "Hunter"})
        EXPECT_NE(text.find(surname), std::string::npos) << surname << "\n" << text;
    for (const WorkRecord& w : payments) {
        const std::string net = num_fixed(w.results.netPay, 2);
        EXPECT_NE(text.find(net), std::string::npos) << w.employee << " net " << net << "\n" << text;
    }
    // Posted: no payment is pending any more and every payment has its pay stub's PDF copy.
    for (int r = 0; r < dialog->list()->GetRowCount(); ++r)
        EXPECT_LT(dialog->list()->GetRowKey(r), 0) << "row " << r;
    std::vector<fs::path> copies;
    for (const auto& e : fs::recursive_directory_iterator(data / "PAYSTUBS.01"))
        if (e.path().extension() == ".pdf")
            copies.push_back(e.path());
    EXPECT_EQ(copies.size(), 8u);
    for (const fs::path& copy : copies)
        EXPECT_GE(pdftools_info(copy.string()).pages, 1) << copy;
    // Each stub copy is the printed stub's twin: the same current and year-to-date figures on
    // its total lines, the year to date holding this payment.
    for (const WorkRecord& w : payments) {
        const std::string name = text_trimmedRight(w.employeeFields[1]);
        const std::size_t at = text.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        const std::string printedStub = text.substr(at);
        fs::path copy;
        for (const fs::path& c : copies)
            if (c.parent_path().filename() == text_trimmedRight(w.employee))
                copy = c;
        ASSERT_FALSE(copy.empty()) << w.employee;
        const std::string kept = pdftools_text(copy.string());
        for (const char* label : {"GROSS", "TAX", "CPP", "E.I.", "NET PAY"}) {
            const std::vector<std::string> onPrinted = figuresAfter(printedStub, label);
            const std::vector<std::string> onCopy = figuresAfter(kept, label);
            ASSERT_EQ(onPrinted.size(), 2u) << name << " " << label << "\n" << printedStub.substr(0, 3000);
            EXPECT_EQ(onCopy, onPrinted) << name << " " << label << "\n" << kept;
        }
        EXPECT_EQ(figuresAfter(kept, "GROSS")[1], num_fixed(w.ytdAmount[YtdGross] + w.results.gross, 2))
            << name;
        EXPECT_EQ(kept.find("Could not open layout file"), std::string::npos) << "drawn over the stub form";
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Printing complete, continue with update ?"});
}

} // namespace
