// The reports program on a fixture client whose pay-run files come from posted payments: the
// report list and its pages, Preview and Print with the compression escape, Export, and the
// start as the menu starts it.

#include "combobox.h"
#include "costingpages.h"
#include "input.h"
#include "pagehelpers.h"
#include "employeepages.h"
#include "isam.h"
#include "payreportsdlg.h"
#include "payrollfixture.h"
#include "printercombo.h"
#include "process.h"
#include "report.h"
#include "reportpreview.h"
#include "scriptedfiledialogs.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "userdefinedpage.h"

#include <QTableWidget>

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The text page printer of "<Local>": what was printed.
class RecordingPrinter : public ReportPrinterLayer {
public:
    // Answers at once with a fixed device and an empty port, so no printer dialog can stop the
    // test.
    bool choosePrinter(std::string& device, std::string& port) override {
        device = "Recorder";
        port = "";
        return true;
    }
    bool rawStart(const std::string&) override { return true; }
    // Raw bytes and page text are appended to the same string, so a test can search the output
    // without caring which route it took. The size is passed on because raw data need not end at a
    // null byte.
    void rawWrite(const char* bytes, std::size_t size) override { text.append(bytes, size); }
    bool rawEnd() override { return true; }
    bool pageStart() override { return true; }
    void pageWrite(const char* t) override { text += t; }
    void pageSetColumn(int) override {}
    void pageSetFontSize(int) override {}
    bool pageEnd() override { return true; }
    std::string text;
};

// Runs the posting program as a separate process and waits for it, so its files are complete
// before a test opens them. The function returns void because the ASSERT macros need that; a
// failing one leaves this helper, not its caller.
void postPayments(const fs::path& pay) {
    SpawnResult r = proc_spawn(QOR_POSTRUN, {"qor-postrun", pay.string() + "/", "01", "0116C6"});
    ASSERT_EQ(r.error, 0);
    int status = 0;
    ASSERT_TRUE(proc_waitWithin(r.pid, 120000, &status));
}

class Ledgerprint : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        // The current folder becomes the parent of the data folder, not the data folder itself.
        // The test on moving definitions depends on the two being different.
        fs::current_path(tmp.path());
        fs::create_directories(pay);
        PayrollFixtureOptions o;
        o.pendingPayments = 3;
        payrollFixture_createClient(pay, "01", o);
        // Comes after the client is created with its three pending payments, since posting works
        // on those files.
        postPayments(pay);
        // The environment takes the place of the menu: payroll alone, client 01 and the data
        // folder with its closing slash. It must be set before start makes the dialog.
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
    }
    void TearDown() override {
        // The dialog goes first, while the session, the environment and the current folder it was
        // started with still hold.
        dialog.reset();
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
            unsetenv(name);
        // The session is a global shared by all tests in this process, so it is put back to its
        // default for the next one.
        g_session = SessionEnvironment{};
        fs::current_path(old);
    }
    // The fixture keeps ownership and the reference is good until TearDown or another start.
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
    CPayReportsDlg& start() {
        dialog = std::make_unique<CPayReportsDlg>();
        EXPECT_TRUE(dialog->Start());
        dialog->show();
        return *dialog;
    }
    // Searching backwards from position 0 can match just at the beginning, so this is a prefix
    // test: printtmp.1 counts, old-printtmp.1 does not.
    std::vector<std::string> printFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(pay))
            if (e.path().filename().string().rfind("printtmp.", 0) == 0)
                out.push_back(e.path().string());
        return out;
    }

    // Must be declared before pay, whose initializer uses it; members are initialized in the order
    // of declaration.
    TempFolder tmp;
    fs::path pay = tmp.path() / "pay";
    fs::path old;
    ScriptedMessages messages;
    std::unique_ptr<CPayReportsDlg> dialog;
};

// Follows one dialog from the empty start through a preview to a second preview with a changed
// criterion.
TEST_F(Ledgerprint, ListsNineReportsAndPreviewsTheChosenOne) {
    CPayReportsDlg& d = start();
    // An ASSERT, because the entries 4 and 8 read below need a list that long.
    ASSERT_EQ(d.reportList()->count(), 9);
    EXPECT_EQ(d.reportList()->itemDisplayText(4), "Cheque Listing");
    EXPECT_EQ(d.reportList()->itemCode(8), "8");
    EXPECT_TRUE(d.windowTitle().contains("Reporting"));
    EXPECT_TRUE(d.printerLabel()->isHidden()) << "payroll alone hides the printer";
    EXPECT_TRUE(d.printerCombo()->isHidden());
    EXPECT_TRUE(d.compressionAction()->isChecked());

    // No report chosen: nothing, and no print file.
    d.previewButton()->click();
    EXPECT_TRUE(d.lastPrintFile().empty());
    EXPECT_TRUE(printFiles().empty());

    d.SelectReport(CPayReportsDlg::ChequeListing);
    EXPECT_TRUE(d.page(CPayReportsDlg::ChequeListing)->isVisible());
    EXPECT_FALSE(d.page(CPayReportsDlg::EmployeeList)->isVisible());
    EXPECT_FALSE(d.exportButton()->isEnabled());
    d.previewButton()->click();
    ASSERT_FALSE(d.lastPrintText().empty());
    // A result of 0 means the text begins with the company name, so nothing at all, the escape
    // included, comes before it.
    EXPECT_EQ(d.lastPrintText().rfind("Sample Payroll Co.", 0), 0u) << "the preview never writes the escape";
    EXPECT_EQ(d.lastPrintText().find("\033&k2S"), std::string::npos);
    EXPECT_GE(d.preview()->pageCount(), 1);
    EXPECT_NE(d.preview()->pageText(0).find("PAYROLL CHEQUE REGISTER"), std::string::npos);
    EXPECT_TRUE(printFiles().empty()) << "the print file is gone once shown";

    // The status choice reaches the report.
    auto* cheques = static_cast<CChequeListingPage*>(d.page(CPayReportsDlg::ChequeListing));
    // The page is changed without choosing the report again; the second preview has to read the
    // criteria afresh.
    cheques->status()->setCurrentIndex(1);
    d.previewButton()->click();
    EXPECT_NE(d.lastPrintText().find("CASHED CHEQUES"), std::string::npos);
}

// Prints twice with one dialog, first with compression checked as it is at the start, then
// unchecked. The checks are EXPECTs, so a failure still reaches the last line, which puts the
// former printer layer back before the local one is destroyed.
TEST_F(Ledgerprint, PrintWritesTheCompressionEscapeOnlyWhileChecked) {
    RecordingPrinter printer;
    ReportPrinterLayer* previous = report_setPrinterLayer(&printer);
    CPayReportsDlg& d = start();
    d.SelectReport(CPayReportsDlg::EmployeeList);
    d.printButton()->click();
    // \033 is the ESC character in octal. The sequence has to be the very first thing in the text.
    EXPECT_EQ(d.lastPrintText().rfind("\033&k2S", 0), 0u);
    EXPECT_NE(printer.text.find("PAYROLL SYSTEM EMPLOYEE LIST"), std::string::npos) << "delivered to <Local>";
    // Triggering a checkable action flips it, here from checked to unchecked.
    d.compressionAction()->trigger();
    EXPECT_FALSE(d.compressionAction()->isChecked());
    d.printButton()->click();
    EXPECT_EQ(d.lastPrintText().rfind("Sample Payroll Co.", 0), 0u);
    report_setPrinterLayer(previous);
}

TEST_F(Ledgerprint, ExportOnlyOnUserDefined) {
    CPayReportsDlg& d = start();
    // Visits each report in turn, so the button must be switched off again as well as on.
    for (int i = 0; i < CPayReportsDlg::ReportCount; ++i) {
        d.SelectReport(i);
        EXPECT_EQ(d.exportButton()->isEnabled(), i == CPayReportsDlg::UserDefined) << i;
    }
    // No report name chosen: Export does nothing.
    d.SelectReport(CPayReportsDlg::UserDefined);
    ScriptedFileDialogs files;
    d.exportButton()->click();
    // With no name chosen the user is not even asked for a file.
    EXPECT_TRUE(files.asked().empty());
    auto* page = static_cast<CUserDefinedPage*>(d.page(CPayReportsDlg::UserDefined));
    // The entry is put into the list by hand. That is enough for HasReport, which looks at the
    // current index and not at the disk.
    page->reportName()->AddItem("test.cst", "Test");
    page->reportName()->setCurrentIndex(0);
    // The folder does not exist, so the spreadsheet cannot be created there and the export has to
    // end with a message.
    files.answer(tmp.file("no-such-folder/out.xls"));
    d.exportButton()->click();
    // Guards the access to the first element below.
    ASSERT_EQ(files.asked().size(), 1u);
    EXPECT_EQ(files.asked()[0].name, "qorexport.xls");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not open file"});
    EXPECT_EQ(messages.shown()[0].caption, "File in Use");
}

TEST_F(Ledgerprint, MissingFlatFilesGiveEmptyReports) {
    // The files are removed after SetUp made them and before the dialog starts. Removing a name
    // that is not there is no error for fs::remove.
    for (const char* name : {"paychl.01", "paysumc.01", "payglfl.01", "payglfld.01", "paytp.01"})
        fs::remove(pay / name);
    CPayReportsDlg& d = start();
    for (int index : {CPayReportsDlg::ChequeListing, CPayReportsDlg::CostingSummary, CPayReportsDlg::GlPostingFile,
                      CPayReportsDlg::TimeSheets}) {
        d.SelectReport(index);
        d.previewButton()->click();
        // The reports must come out with no text at all, not even a heading.
        EXPECT_EQ(d.lastPrintText(), "") << index;
    }
}

// Replaces runLimits with functions that act on the dialog directly, so no modal window waits for
// a user. The three rounds build on each other: keep 00002, cancel a Clear, then confirm a Clear.
TEST_F(Ledgerprint, GlLimitsDialogKeepsCopiesClearsAndCancels) {
    CPayReportsDlg& d = start();
    d.SelectReport(CPayReportsDlg::GlPostingFile);
    auto* gl = static_cast<CGlPostingFilePage*>(d.page(CPayReportsDlg::GlPostingFile));
    // isVisibleTo tells whether the button would show if the page did, so the check concerns the
    // button's own state.
    EXPECT_FALSE(gl->moreLimits()->isVisibleTo(gl)) << "Summary hides More Limits";
    page_selectCode(gl->type(), "D");
    EXPECT_TRUE(gl->moreLimits()->isVisibleTo(gl));
    // Leaving a minimum copies it to the maximum; OK keeps the inputs.
    gl->runLimits = [](CGlLimitsDlg& limits) {
        limits.minimum(0)->SetValue("00002");
        // Setting the value from code moves no focus, so the leave handler is called by hand.
        limits.OnLeaveMinimum(0);
        EXPECT_EQ(limits.maximum(0)->GetValueStr(), "00002");
        limits.OnOK();
    };
    gl->moreLimits()->click();
    EXPECT_EQ(gl->limits().minimum[0], "00002");
    EXPECT_EQ(gl->limits().maximum[0], "00002");
    d.previewButton()->click();
    // Minimum and maximum are both 00002, so lines starting with 2 stay and those starting with 1
    // go. The leading newline ties the match to the start of a line.
    EXPECT_NE(d.lastPrintText().find("\n2     1001"), std::string::npos) << d.lastPrintText();
    EXPECT_EQ(d.lastPrintText().find("\n1     1000"), std::string::npos);
    // Cancel keeps the old limits, even after Clear.
    gl->runLimits = [](CGlLimitsDlg& limits) {
        EXPECT_EQ(limits.minimum(0)->GetValueStr(), "00002") << "opening shows the kept values";
        limits.OnClear();
        EXPECT_EQ(limits.maximum(0)->GetValueStr(), "");
        // Clear emptied the inputs of the dialog, but rejecting it must leave the page's own
        // limits at 00002.
        limits.reject();
    };
    gl->moreLimits()->click();
    EXPECT_EQ(gl->limits().minimum[0], "00002");
    // The same Clear followed by OK does reach the page, which then holds empty strings.
    gl->runLimits = [](CGlLimitsDlg& limits) {
        limits.OnClear();
        limits.OnOK();
    };
    gl->moreLimits()->click();
    EXPECT_EQ(gl->limits().minimum[0], "");
    EXPECT_EQ(gl->limits().maximum[0], "");
}

// Payroll alone, definitions a user left in the current folder move into the data folder, where
// Save writes; one already there keeps its own bytes.
TEST_F(Ledgerprint, PayrollAloneMovesDefinitionsFromTheCurrentFolder) {
    // Sets up both cases: totals.pym exists in both folders with different content, moved.pym only
    // in the current one.
    const fs::path definition = fs::path(QOR_REPORTDEFS_FILES) / "totals.pym";
    fs::copy_file(definition, pay / "totals.pym");
    tmp.write("totals.pym", "not a definition");
    fs::copy_file(definition, tmp.path() / "moved.pym");
    CPayReportsDlg& d = start();
    d.SelectReport(CPayReportsDlg::UserDefined);
    auto* page = static_cast<CUserDefinedPage*>(d.page(CPayReportsDlg::UserDefined));
    // Drops whatever was shown so far, so the comparison below sees just the messages of the type
    // change.
    messages.clear();
    // Changing the type runs OnTypeChange, which moves the files with this type's extension and
    // then lists the data folder.
    page_selectCode(page->reportType(), "4");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"totals.pym already exists in the data folder, not moved"});
    EXPECT_FALSE(fs::exists(tmp.path() / "moved.pym"));
    EXPECT_TRUE(fs::exists(pay / "moved.pym"));
    EXPECT_EQ(tmp.read("totals.pym"), "not a definition") << "left where it was";
    // Both files began as copies of the same definition, so equal bytes prove that the junk text
    // did not replace the one in the data folder.
    EXPECT_EQ(tmp.read("pay/totals.pym"), tmp.read("pay/moved.pym")) << "the data folder's own copy kept";
    ASSERT_EQ(page->reportName()->count(), 2);
    // The names are sorted by file name, so moved.pym comes before totals.pym whatever order the
    // folder is read in.
    EXPECT_EQ(page->reportName()->itemCode(0), "moved.pym");
    EXPECT_EQ(page->reportName()->itemCode(1), "totals.pym");
}

// Takes a definition through its whole use: listed, limited, previewed and exported. The state
// carries on from step to step, so the limit that is left after the removals decides who appears
// in the preview.
TEST_F(Ledgerprint, UserDefinedListsRunsAndExportsDefinitions) {
    fs::copy_file(fs::path(QOR_REPORTDEFS_FILES) / "totals.pym", pay / "totals.pym");
    tmp.write("pay/broken.pym", "v1996\nBroken\n99\n");
    CPayReportsDlg& d = start();
    d.SelectReport(CPayReportsDlg::UserDefined);
    auto* page = static_cast<CUserDefinedPage*>(d.page(CPayReportsDlg::UserDefined));
    page_selectCode(page->reportType(), "4");
    ASSERT_EQ(page->reportName()->count(), 1) << "an unreadable definition is left out";
    EXPECT_EQ(page->reportName()->itemCode(0), "totals.pym");
    page->reportName()->setCurrentIndex(0);

    // Limits: four at most; edit and remove need one selected row.
    int asked = 0;
    // Stands in for the modal dialog and presses OK three times: without a field, without a value,
    // and complete. The first two must be refused with a message and leave the dialog open; the
    // third accepts it.
    page->runLimit = [&](CReportLimitDlg& limit) {
        ++asked;
        limit.OnOK();
        EXPECT_EQ(messages.texts().back(), "Please select a field");
        page_selectCode(limit.field(), "41");
        limit.OnOK();
        EXPECT_EQ(messages.texts().back(), "Please specify an minimum or maximum value");
        limit.minimum()->SetValue("1500");
        limit.OnOK();
        return limit.result() == QDialog::Accepted;
    };
    for (int i = 0; i < 4; ++i)
        page->OnAddLimit();
    EXPECT_EQ(page->limits().size(), 4u);
    messages.clear();
    // The fifth attempt is refused before a dialog is made, which is why asked stays at 4.
    page->OnAddLimit();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Maximum number of limits reached"});
    EXPECT_EQ(asked, 4);
    messages.clear();
    // No row is selected, so SelectedRow gives -1 and both actions just show their message.
    page->OnEditLimit();
    page->OnRemoveLimit();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please select limit to edit", "Please select limit to Remove"}));
    EXPECT_EQ(page->limitList()->item(0, 0)->text().toStdString(), "GROSS PAY");
    // The list shows the amount as the input returned it, so the typed 1500 appears as 1500.00.
    EXPECT_EQ(page->limitList()->item(0, 1)->text().toStdString(), "1500.00");
    for (int i = 0; i < 3; ++i) {
        // Removing a row moves the others up, so row 0 is valid each time; 4 limits less 3 leave
        // 1. The selection is made anew for each removal.
        page->limitList()->selectRow(0);
        page->OnRemoveLimit();
    }
    EXPECT_EQ(page->limits().size(), 1u);

    d.previewButton()->click();
    EXPECT_NE(d.lastPrintText().find("Brown, Bob"), std::string::npos) << d.lastPrintText();
    // The remaining limit has a minimum of 1500 and no maximum, so an employee with less gross pay
    // is left out.
    EXPECT_EQ(d.lastPrintText().find("Chen, Carol"), std::string::npos) << "below the limit";

    ScriptedFileDialogs files;
    files.answer(tmp.file("out.xls"));
    d.exportButton()->click();
    const std::string xls = tmp.read("out.xls");
    EXPECT_GT(xls.size(), 100u);
    // The export uses the same definition and limit as the preview, so the same employee must be
    // found in the file.
    EXPECT_NE(xls.find("Brown, Bob"), std::string::npos);
}

struct Started {
    // The raw status of the wait call, to be read with WIFEXITED and WEXITSTATUS; it stays -1 if
    // nothing was collected.
    int status = -1;
    std::string errors;
};

// Starts the real program in its own process, because the tested failure ends the program and
// would take the test with it. The client comes through the environment, and what it writes to
// standard error is caught in a file.
Started startProgram(const TempFolder& tmp, const fs::path& pay) {
    std::vector<std::string> env = {"QORPAYCL=01", "QORPAYPATH=" + pay.string() + "/", "QORPAYALONE=YES",
                                    "QT_QPA_PLATFORM=offscreen", "HOME=" + tmp.dir()};
    const std::string errFile = tmp.file("stderr.txt");
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    SpawnOptions o;
    // The options hold the address of env, so the vector has to live until proc_spawn returns.
    o.environment = &env;
    o.standardError = err;
    SpawnResult r = proc_spawn(LEDGERPRINT_PATH, {"ledgerprint.qor"}, o);
    // The child has its own copy of the descriptor, so the parent can close this one right after
    // the start.
    close(err);
    Started s;
    EXPECT_EQ(r.error, 0);
    EXPECT_TRUE(proc_waitWithin(r.pid, 120000, &s.status));
    // Read after the wait, when the child has written all its messages.
    s.errors = tmp.read("stderr.txt");
    return s;
}

// For each case one data file of a sound client is replaced by an empty one with another record
// length. The program must name the actual and the expected length and exit with 1.
TEST(LedgerprintStart, WrongRecordLengthsEndTheProgram) {
    struct Case {
        const char* file;
        int length;
        const char* message;
    } cases[] = {
        {"paymast.01", 1000, "Employee record Size is Incorrect (Actual:1000)(Expected:1473)"},
        {"payytd.01", 900, "YTD record Size is Incorrect (900)(1011)"},
        {"payjobm.01", 60, "Job File Record Size is Incorrect (60)(58)"},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        const fs::path pay = tmp.path() / "pay";
        fs::create_directories(pay);
        payrollFixture_createClient(pay, "01");
        // The good file has to go first so that one with the wrong length can be created under its
        // name.
        fs::remove(pay / c.file);
        INTISAM(4, 4, 4);
        ASSERT_EQ(CREDAT(0, (pay / c.file).c_str(), c.length, 8192, 3), 0);
        // Closes the files in this process before the program under test opens them.
        CLISAM();
        Started s = startProgram(tmp, pay);
        // WEXITSTATUS has meaning only after a normal exit, so WIFEXITED is asked first; a crash
        // therefore fails the check.
        EXPECT_TRUE(WIFEXITED(s.status) && WEXITSTATUS(s.status) == 1) << c.file;
        EXPECT_NE(s.errors.find(c.message), std::string::npos) << s.errors;
    }
}

} // namespace
