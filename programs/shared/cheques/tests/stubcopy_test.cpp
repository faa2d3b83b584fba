/*
 * Checks the PDF copies kept of pay stubs and the preview that hands a PDF to a viewer. The copy
 * tests write payments into a temporary data folder and read the PDFs back with outside tools. The
 * preview tests put a script in the viewer's place, which records its arguments for the test to
 * read. Failures are observed through the messages shown and the files left behind.
 */
#include "stubcopy.h"

#include "chequefixture.h"
#include "pdftools.h"

#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

// Skips its tests where the PDF tools are missing, since the results could not be read back.
class StubCopyTest : public ChequeTest {
protected:
    void SetUp() override {
        ChequeTest::SetUp();
        if (!pdftools_available())
            GTEST_SKIP() << "poppler-utils and qpdf are needed to read the PDFs back";
        settingsFor(2, true, true);
    }
    std::string stubFolder() const { return dataFolder() + "/PAYSTUBS.01/00042"; }
};

class StubPreviewTest : public StubCopyTest {
protected:
    void SetUp() override {
        StubCopyTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be checked here
        // before going on.
        if (IsSkipped())
            return;
        // Sends the settings to the temporary folder; this has to come before setViewer creates
        // its QSettings object.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(tmp.file("conf")));
        // The script writes one argument a line and then the word end. It writes under another
        // name and moves the file into place, so a reader does not find half a record.
        tmp.write("viewer.sh", "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo end; } > '" +
                                   tmp.file("viewer.rec.tmp") + "' && /bin/mv '" + tmp.file("viewer.rec.tmp") +
                                   "' '" + tmp.file("viewer.rec") + "'\n");
        ::chmod(tmp.file("viewer.sh").c_str(), 0755);
        setViewer(tmp.file("viewer.sh"));
    }
    void TearDown() override {
        setViewer("");
        StubCopyTest::TearDown();
    }
    static void setViewer(const std::string& program) {
        QSettings settings("TessalyData", "Payroll");
        // An empty program removes the key instead of storing an empty value.
        if (program.empty())
            settings.remove("PdfViewer");
        else
            settings.setValue("PdfViewer", QString::fromStdString(program));
        // Writes the change out now, so that another settings object can read it.
        settings.sync();
    }
};

} // namespace

// Each payment goes to a folder named by its employee. The PDF's name has the date with a full
// year, 20260115 for 0115C6, while the text copy's name keeps the short form.
TEST_F(StubCopyTest, OnePdfPerPaymentInTheEmployeesFolder) {
    WorkRecord w = payment();
    WorkRecord other = payment();
    std::strcpy(other.employee, "00043");
    other.chequeNumber = 1235;
    stubcopy_writeAll({&w, &other}, "THANK YOU");
    const std::string pdf = stubFolder() + "/20260115-1234.pdf";
    EXPECT_EQ(stubcopy_pdfPath(w), pdf);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_TRUE(std::filesystem::exists(dataFolder() + "/PAYSTUBS.01/00043/20260115-1235.pdf"));
    // The text is only a step towards the PDF and is gone once the PDF is made; its path can still
    // be asked for.
    EXPECT_FALSE(std::filesystem::exists(stubFolder() + "/0115C6-1234.txt"));
    EXPECT_EQ(stubcopy_textPath(w), stubFolder() + "/0115C6-1234.txt");
    EXPECT_TRUE(pdftools_check(pdf));
    EXPECT_EQ(pdftools_info(pdf).pages, 1);
    const std::string text = pdftools_text(pdf);
    for (const char* want : {"STATEMENT OF EARNINGS", "JANE Q PUBLIC", "Employee ID", "42", "Cheque/Stub", "1234",
                             "REGULAR", "UNION DUES", "NET PAY", "788.29", "THANK YOU"})
        EXPECT_NE(text.find(want), std::string::npos) << want;
    // After posting: the year to date is the stored one, this payment not added again.
    EXPECT_NE(text.find("1,000.00"), std::string::npos);
    EXPECT_EQ(text.find("2,000.00"), std::string::npos);
    EXPECT_TRUE(messages.texts().empty());
    // For a person to look at: the copy as a picture among the screenshots.
    if (const char* dir = std::getenv("QOR_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(dir);
        std::string out;
        EXPECT_EQ(pdftools_run("pdftoppm",
                               {"-png", "-r", "110", "-singlefile", pdf, std::string(dir) + "/stubcopy"},
                               &out),
                  0);
    }
    // The umask can only be read by setting it, so it is put straight back.
    mode_t mask = umask(0);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(stubFolder().c_str(), &st), 0);
    // The folder gets the full mode less the umask: 0755 with a mask of 022.
    EXPECT_EQ(st.st_mode & 0777, 0777 & ~mask);
}

TEST_F(StubCopyTest, AFolderThatCannotBeWrittenMakesNoCopies) {
    // A plain file takes the name of the stub folder, so the folder cannot be made. One message is
    // expected, and the file must keep its content.
    tmp.write("data/PAYSTUBS.01", "not a folder");
    WorkRecord w = payment();
    stubcopy_writeAll({&w}, "");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Could not write to path for Historical Copies");
    EXPECT_EQ(messages.shown()[0].caption, dataFolder() + "/PAYSTUBS.01");
    EXPECT_EQ(tmp.read("data/PAYSTUBS.01"), "not a folder");
}

TEST_F(StubCopyTest, APdfThatCannotBeMadeLeavesTheText) {
    WorkRecord w = payment();
    // A folder under the PDF's own name makes the PDF impossible to write while the text beside it
    // still works.
    std::filesystem::create_directories(stubFolder() + "/20260115-1234.pdf");
    stubcopy_writeOne(w, "KEPT");
    ASSERT_TRUE(std::filesystem::exists(stubFolder() + "/0115C6-1234.txt"));
    const std::string text = tmp.read("data/PAYSTUBS.01/00042/0115C6-1234.txt");
    EXPECT_NE(text.find("JANE Q PUBLIC"), std::string::npos);
    EXPECT_NE(text.find("KEPT"), std::string::npos);
    EXPECT_EQ(text.find('\033'), std::string::npos) << "the copy's text has no printer escapes";
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text.rfind("Could not write PDF", 0), 0u);

    // An employee number that is no plain name never leaves the stub folder.
    WorkRecord odd = payment();
    // With this employee the path would climb out of PAYSTUBS.01 into the data folder, which is
    // where the check looks.
    std::strcpy(odd.employee, "..");
    stubcopy_writeOne(odd, "");
    EXPECT_FALSE(std::filesystem::exists(dataFolder() + "/20260115-1234.pdf"));
}

TEST_F(StubPreviewTest, OnePagePerFormFeedThenTheViewersPrintDialog) {
    // A page ends at a form feed, so this makes two pages and the text after the last one is left
    // out.
    tmp.write("printtmp.7", "FIRST STUB\nNET PAY 788.29\r\f\033&k2SSECOND STUB\033&k0S\r\fLEFT OVER");
    stubpreview_show(tmp.file("printtmp.7").c_str());
    const std::string pdf = tmp.file("printtmp.7.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_TRUE(pdftools_check(pdf));
    EXPECT_EQ(pdftools_info(pdf).pages, 2);
    EXPECT_NE(pdftools_text(pdf, 1).find("FIRST STUB"), std::string::npos);
    EXPECT_NE(pdftools_text(pdf, 1).find("EMPLOYER"), std::string::npos) << "over the stub form";
    EXPECT_NE(pdftools_text(pdf, 2).find("SECOND STUB"), std::string::npos);
    EXPECT_EQ(pdftools_text(pdf, 2).find("LEFT OVER"), std::string::npos);
    // The viewer runs as a separate process, so the test waits for the closing word of its record.
    const std::string record = tmp.readOnceWritten("viewer.rec", "end");
    EXPECT_NE(record.find("-presentation\n-print-dialog\n"), std::string::npos) << record;
    EXPECT_NE(record.find(pdf + "\nend\n"), std::string::npos) << record;
    EXPECT_TRUE(messages.texts().empty());

    // The old record goes first, as the second preview starts the viewer again.
    std::filesystem::remove(tmp.file("viewer.rec"));
    tmp.write("plain.txt", "NO FORM FEED");
    stubpreview_show(tmp.file("plain.txt").c_str());
    std::string pages;
    EXPECT_EQ(pdftools_run("qpdf", {"--show-npages", tmp.file("plain.txt.pdf")}, &pages), 0);
    // With no form feed no page was completed, and the PDF is still written, with none.
    EXPECT_EQ(pages, "0\n");
}

TEST_F(StubPreviewTest, AViewerThatCannotStartIsReported) {
    setViewer(tmp.file("no-such-viewer"));
    tmp.write("printtmp.7", "STUB\r\f");
    stubpreview_show(tmp.file("printtmp.7").c_str());
    // Error 2 is the system's code for a file that does not exist.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error :2 trying to load " + tmp.file("no-such-viewer")});
}
