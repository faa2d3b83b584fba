// The viewer as a program starts it on a fixture client (payroll-alone), driven through the
// message seam: its control file, its two modes, its print file and the modules' printer slots.
#include "viewercontrolfile.h"
#include "viewerdlg.h"
#include "styledbutton.h"
#include "viewerprint.h"

#include "datapath.h"
#include "isam.h"
#include "payrollfixture.h"
#include "pdfwriter.h"
#include "printercombo.h"
#include "process.h"
#include "reportpreview.h"
#include "scriptedmessages.h"
#include "session.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "testcups.h"
#include "viewercontrol.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPdfDocument>
#include <QPdfView>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh payroll client, its own working folder and scripted message boxes. The
// session is not started here: it starts with the first CViewerDlg, so a test that needs g_session
// or the control file's name before its own viewer calls controlFile() first.
class ViewerTest : public ::testing::Test {
protected:
    // The client must exist and the environment must name it before any viewer is constructed.
    // Child processes started by a test inherit the same variables through environ.
    void SetUp() override {
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories(pay.path());
        payrollFixture_createClient(pay.path());
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", pay.dir().c_str(), 1);
        setenv("QORUSER", "clerk", 1);
        setenv("QORUSERID", "7", 1);
        setenv("QORLINENO", "5", 1);
        setenv("QORCE", "", 1);
    }
    // Runs after the test's own viewers are destroyed, as they are locals of the test body. It
    // resets the process-wide state, so that the next test's first viewer starts a new session.
    void TearDown() override {
        CLISAM();
        db_forgetSetUp();
        g_session = SessionEnvironment{};
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORUSER", "QORUSERID", "QORLINENO", "QORCE"})
            unsetenv(name);
        fs::current_path(old);
    }
    // The control file's place as the viewer finds it once its session started.
    std::string controlFile() {
        // The name is known only after a session has started, so a short-lived viewer is
        // constructed for that alone. It is destroyed before the name is returned, and the name is
        // kept, so later calls in the same test start no further probe.
        if (control.empty()) {
            CViewerDlg probe;
            control = viewer_controlFileName();
        }
        return control;
    }
    void writeControl(const std::vector<std::pair<std::string, std::string>>& keys) {
        // Called for its side effect: the session must have started before viewer_writeControlFile
        // can choose the place. The probe must also come before the write, because a viewer's
        // start reads the control file and deletes it.
        controlFile();
        ASSERT_TRUE(viewer_writeControlFile(keys));
    }
    std::string makePdf(const std::string& name) {
        const std::string path = tmp.file(name);
        CPdfWriter writer;
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a string.
        EXPECT_EQ(writer.Open(path.c_str()), 0);
        writer.NewPage();
        writer.SetRGBColor(0, 0, 0);
        // The black block gives the page dark pixels, which the PDF view test looks for to prove
        // that the page was really painted.
        writer.FillRectangle(100, 100, 200, 150);
        EXPECT_EQ(writer.Close(), 0);
        return path;
    }
    TempFolder tmp, pay;
    ScriptedMessages messages;
    fs::path old;
    std::string control;
};

// This process's environment less the named entries, which a child is then given anew.
std::vector<std::string> environmentWithout(const std::vector<std::string>& names) {
    // Dropping the old entries first matters because a name given twice in an environment block
    // leaves it open which value the child sees.
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool dropped = false;
        // The match includes the "=", so dropping QORCE would keep an entry such as QORCEX=1.
        // Position 0 limits rfind to the start of the entry.
        for (const std::string& name : names)
            dropped = dropped || entry.rfind(name + "=", 0) == 0;
        if (!dropped)
            out.push_back(entry);
    }
    return out;
}

// One row of the control file test: the keys to write, then the options expected from reading them
// back. The flags stand in the order hide, autoClose, autoPrint, pcl, pdf, pdfView.
struct ControlCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> keys;
    bool hide, autoClose, autoPrint, pcl, pdf, pdfView;
    int printer;
    const char* title;
};

// Each row goes through the real writer and reader. In the "hidden implies close" row only
// HIDEWINDOW is written, yet autoClose is expected too, because the reader derives it. The "zeros"
// row shows that a key that is present with the value 0 counts as off.
TEST_F(ViewerTest, ControlFileKeysAreReadOnceAndDeleted) {
    const std::vector<ControlCase> cases = {
        {"nothing", {}, false, false, false, false, false, false, 0, ""},
        {"hidden implies close", {{"HIDEWINDOW", "1"}}, true, true, false, false, false, false, 0, ""},
        {"print and close", {{"AUTOPRINT", "1"}, {"AUTOCLOSE", "1"}, {"AUTOSIZE", "1"}}, false, true, true, false, false,
         false, 0, ""},
        {"pcl, pdf, slot and title",
         {{"PCLCOMPRESS", "1"}, {"PRINTPDF", "1"}, {"USEPDFVIEW", "1"}, {"DFLPRINTER", "3"}, {"TITLE", "Payroll Register"}},
         false, false, false, true, true, true, 3, "Payroll Register"},
        {"zeros", {{"AUTOPRINT", "0"}, {"HIDEWINDOW", "0"}, {"DFLPRINTER", "0"}}, false, false, false, false, false, false,
         0, ""},
    };
    const std::string path = controlFile();
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(viewer_writeControlFile(c.keys));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // Only the owner may read or write the file, and the reader in turn accepts only a file
        // owned by its own user.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        const ViewerOptions o = viewer_readControlFile(path);
        EXPECT_EQ(o.hideWindow, c.hide);
        EXPECT_EQ(o.autoClose, c.autoClose);
        EXPECT_EQ(o.autoPrint, c.autoPrint);
        EXPECT_EQ(o.pclCompress, c.pcl);
        EXPECT_EQ(o.printPdf, c.pdf);
        EXPECT_EQ(o.usePdfView, c.pdfView);
        EXPECT_EQ(o.defaultPrinter, c.printer);
        EXPECT_EQ(o.title, c.title);
        // Reading removes the file, so one launch's options cannot carry over to the next viewer.
        EXPECT_FALSE(fs::exists(path));
        // A second start sees no options.
        EXPECT_FALSE(viewer_readControlFile(path).hideWindow);
    }
}

// A control file counts only when it is a regular file of the viewer's own user. The test tries a
// symbolic link and then a file with a foreign owner; both must give default options, and neither
// may be deleted.
TEST_F(ViewerTest, PlantedControlFilesAreIgnored) {
    const std::string path = controlFile();
    tmp.write("planted", "<AUTOPRINT>1</AUTOPRINT>\n<DFLPRINTER>4</DFLPRINTER>\n");
    // The link itself sits at the expected path and leads to readable options. The reader opens
    // with O_NOFOLLOW, so the open fails before anything is read.
    ASSERT_EQ(::symlink(tmp.file("planted").c_str(), path.c_str()), 0);
    ViewerOptions o = viewer_readControlFile(path);
    EXPECT_FALSE(o.autoPrint);
    EXPECT_EQ(o.defaultPrinter, 0);
    EXPECT_TRUE(fs::exists(tmp.file("planted")));
    ::unlink(path.c_str());
    // The symbolic link half has already been checked when an ordinary user's run stops here.
    if (geteuid() != 0)
        GTEST_SKIP() << "a file of another owner needs root to be made";
    tmp.write("other", "<AUTOPRINT>1</AUTOPRINT>\n");
    fs::copy_file(tmp.file("other"), path);
    // Any owner other than the effective user will do. The test runs as root at this point, so
    // 65534 differs from it.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    o = viewer_readControlFile(path);
    EXPECT_FALSE(o.autoPrint);
    EXPECT_TRUE(fs::exists(path)) << "another's file is left alone";
}

TEST_F(ViewerTest, PdfsAndPicturesOpenThePdfViewWithoutAControlFile) {
    // The rule looks for the lower and the upper case PDF ending and for .jpg, and turns on both
    // the view and printing as PDF.
    for (const char* name : {"a.pdf", "b.PDF", "c.jpg"}) {
        ViewerOptions o;
        viewer_applyFileRule(o, name);
        EXPECT_TRUE(o.usePdfView && o.printPdf) << name;
    }
    ViewerOptions text;
    viewer_applyFileRule(text, "printtmp.7");
    EXPECT_FALSE(text.usePdfView || text.printPdf);

    const std::string pdf = makePdf("stub.pdf");
    setenv("QORCE", pdf.c_str(), 1);
    CViewerDlg viewer;
    EXPECT_TRUE(viewer.pdfMode());
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.module(), 5);
    QElapsedTimer waited;
    waited.start();
    // The constructor returns before the document is ready. Waiting through qWait keeps events
    // running, which the loading needs.
    while (!viewer.pdfViewer().IsRunning() && waited.elapsed() < 20000)
        QTest::qWait(50);
    ASSERT_TRUE(viewer.pdfViewer().IsRunning());
    ASSERT_NE(viewer.pdfViewer().Document(), nullptr);
    EXPECT_EQ(viewer.pdfViewer().Document()->pageCount(), 1);
    EXPECT_TRUE(viewer.pdfHostWindow()->isAncestorOf(viewer.pdfViewer().View()));
    // Reports whether the view has painted anything nearly black. Every second pixel in both
    // directions is enough to meet a solid block and cuts the work to a quarter; the threshold of
    // 64 passes over white paper and light greys.
    auto showsDark = [&] {
        const QImage shown = viewer.pdfViewer().View()->viewport()->grab().toImage();
        for (int y = 0; y < shown.height(); y += 2)
            for (int x = 0; x < shown.width(); x += 2)
                if (qGray(shown.pixel(x, y)) < 64)
                    return true;
        return false;
    };
    // Pages are rendered in the background, so the first grabs may be blank. The clock is the one
    // started above: loading and painting share the 20 seconds.
    while (!showsDark() && waited.elapsed() < 20000)
        QTest::qWait(50);
    EXPECT_TRUE(showsDark());
    EXPECT_TRUE(messages.texts().empty());
    viewer.OnExit();
    EXPECT_FALSE(viewer.pdfViewer().IsRunning());
}

TEST_F(ViewerTest, TextPagesEndAtAFormFeedOrAHundredLines) {
    // The form feed ends page one after two lines. The 151 lines after it, one heading and 150
    // rows, exceed a hundred and so need two more pages, three in all, with ROW 149 on the last.
    std::string text = "FIRST PAGE\nLINE\n\fSECOND PAGE\n";
    for (int i = 0; i < 150; ++i)
        text += "ROW " + std::to_string(i) + "\n";
    tmp.write("printtmp.7", text);
    setenv("QORCE", tmp.file("printtmp.7").c_str(), 1);
    {
        CViewerDlg viewer;
        EXPECT_FALSE(viewer.pdfMode());
        EXPECT_FALSE(viewer.pdfHostWindow()->isVisible());
        ASSERT_EQ(viewer.preview()->pageCount(), 3);
        EXPECT_EQ(viewer.preview()->pageText(0).rfind("FIRST PAGE", 0), 0u);
        EXPECT_EQ(viewer.preview()->pageText(1).rfind("SECOND PAGE", 0), 0u);
        EXPECT_NE(viewer.preview()->pageText(2).find("ROW 149"), std::string::npos);
        EXPECT_EQ(viewer.preview()->pageText(1).find("ROW 149"), std::string::npos);
        viewer.OnExit();
    }
    const std::string missing = tmp.file("gone.txt");
    setenv("QORCE", missing.c_str(), 1);
    CViewerDlg viewer;
    // A file that cannot be opened is reported as text in the preview pane, and the viewer still
    // comes up.
    EXPECT_EQ(viewer.preview()->pane()->toPlainText().toStdString(), "Error, could not open " + missing + "\n");
    viewer.OnExit();
}

TEST_F(ViewerTest, ThePreviewAndItsZoomButtonsStayInsideTheWindow) {
    tmp.write("printtmp.7", "REPORT\n");
    setenv("QORCE", tmp.file("printtmp.7").c_str(), 1);
    CViewerDlg viewer;
    ASSERT_FALSE(viewer.pdfMode());
    // Around the pane's steps (590 and 945) and below the controls' row.
    for (int width : {200, 330, 400, 600, 612, 619, 700, 955, 960, 970, 1200}) {
        viewer.resize(width, 700);
        // The width is read back because the window may refuse the one asked for: a request for
        // 200 must still leave at least 330. The later checks use the real width.
        const int shown = viewer.width();
        EXPECT_GE(shown, 330) << width;
        const QRect preview = viewer.preview()->geometry();
        // QRect::right() is the last column inside the rectangle, so in a window 400 wide the
        // largest allowed value is 399.
        EXPECT_LE(preview.right(), shown - 1) << width;
        EXPECT_LE(viewer.preview()->pane()->geometry().right(), preview.width() - 1) << width;
        for (QWidget* button : {static_cast<QWidget*>(viewer.preview()->plusButton()),
                                static_cast<QWidget*>(viewer.preview()->minusButton())}) {
            // The buttons are nested inside the preview, so their own geometry is relative to a
            // parent. mapTo gives the position in the window, which is what the width is compared
            // with.
            const QRect inWindow(button->mapTo(&viewer, QPoint(0, 0)), button->size());
            EXPECT_LE(inWindow.right(), shown - 1) << width;
        }
    }
    viewer.OnExit();
}

// The file exists and is readable, so a page count of 0 shows that the hidden viewer skips
// loading. Only HIDEWINDOW is written; autoClose follows from it.
TEST_F(ViewerTest, HiddenViewerLoadsNothingAndShowsNoWindow) {
    tmp.write("printtmp.7", "REPORT\n");
    setenv("QORCE", tmp.file("printtmp.7").c_str(), 1);
    writeControl({{"HIDEWINDOW", "1"}});
    CViewerDlg viewer;
    EXPECT_TRUE(viewer.options().hideWindow);
    EXPECT_TRUE(viewer.options().autoClose);
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.preview()->pageCount(), 0);
    viewer.OnExit();
}

// What viewer_print handed over for delivery: the job's name, the content of its print file and
// its title.
struct Delivered {
    std::string name, bytes, title;
};

// Runs viewer_print with a callback in place of the printer. The callback reads the print file
// while the call is still running, so the test does not depend on the file lasting longer, and its
// return of 1 counts as a successful delivery.
Delivered printWith(const ViewerOptions& o, const std::string& file, const std::vector<std::string>& pages) {
    Delivered d;
    const bool good = viewer_print(o, file, pages, [&](const std::string& name, const std::string& path,
                                                       const std::string& title) {
        std::ifstream in(path, std::ios::binary);
        d.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        d.name = name;
        d.title = title;
        return 1;
    });
    EXPECT_TRUE(good);
    return d;
}

TEST_F(ViewerTest, ThePrintFileFromTheFileOrThePages) {
    // Starts the session, because the expected job name is built from g_session.userId.
    controlFile();
    tmp.write("report.txt", "PAYROLL REGISTER\n");
    ViewerOptions plain;
    Delivered d = printWith(plain, tmp.file("report.txt"), {});
    const std::string number = "printtmp." + std::to_string(g_session.userId);
    EXPECT_EQ(d.name, number);
    EXPECT_EQ(d.bytes, "PAYROLL REGISTER\n");
    EXPECT_EQ(d.title, "QOR Print");

    ViewerOptions pcl;
    pcl.pclCompress = true;
    pcl.title = "Register";
    d = printWith(pcl, tmp.file("report.txt"), {});
    // Compression puts one escape sequence in front of the text. It goes into the delivered copy
    // only, as the check of report.txt below confirms.
    EXPECT_EQ(d.bytes, "\033&k2SPAYROLL REGISTER\n");
    EXPECT_EQ(d.title, "Register");
    EXPECT_EQ(tmp.read("report.txt"), "PAYROLL REGISTER\n") << "the shown file is not changed";

    const std::string pdf = makePdf("stub.pdf");
    ViewerOptions asPdf;
    viewer_applyFileRule(asPdf, pdf);
    // Compression is asked for on purpose: the bytes must still equal the PDF, since a prefix
    // meant for text would spoil it.
    asPdf.pclCompress = true;
    d = printWith(asPdf, pdf, {});
    EXPECT_EQ(d.name, number + ".PDF");
    EXPECT_EQ(d.bytes, tmp.read("stub.pdf"));

    // With no file name the pages themselves are printed. Each gets a newline and a form feed, the
    // last one too, so two pages give two form feeds.
    d = printWith(plain, "", {"PAGE ONE", "PAGE TWO"});
    EXPECT_EQ(d.name, number);
    EXPECT_EQ(d.bytes, "PAGE ONE\n\fPAGE TWO\n\f");
    EXPECT_EQ(d.title, "QOR Print");
}

TEST_F(ViewerTest, PrintWithoutAPrinterAsksForOne) {
    tmp.write("printtmp.7", "REPORT\n");
    setenv("QORCE", tmp.file("printtmp.7").c_str(), 1);
    writeControl({{"TITLE", "Cheque Register"}});
    CViewerDlg viewer;
    CViewerPrintDlg print(&viewer, viewer.module(), 0, viewer.options(), viewer.file(), viewer.preview());
    EXPECT_EQ(print.windowTitle().toStdString(), "Print Cheque Register");
    // Clears any preselected printer, so the result does not depend on the queues of the machine
    // that runs the test.
    print.printers()->setCurrentIndex(-1);
    print.OnPrint();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please select a printer"});
    EXPECT_FALSE(print.printed());
    viewer.OnExit();
}

// Checks how a printer slot is chosen: first from each module's company file, then with the
// control file's DFLPRINTER on top.
TEST_F(ViewerTest, DefaultSlotsOfTheModules) {
    TempFolder other;
    controlFile();
    // The slot is the number on the second line. Every file has a different one, so reading the
    // wrong module's file would show.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"glname.01", "LEDGER CO\n2\n"}, {"arname.01", "RECEIVABLES CO\n3\n"}, {"apname.01", "PAYABLES CO\n4\n"},
        {"invname.01", "INVENTORY CO\n6\n"}};
    for (const auto& [name, text] : files)
        other.write(name, text);
    // Set after controlFile() has started the session, so that its start cannot overwrite these
    // paths.
    g_session.glPath = g_session.arPath = g_session.apPath = g_session.invPath = other.dir();
    g_session.glClient = g_session.arClient = g_session.apClient = g_session.invClient = "01";
    EXPECT_EQ(viewer_moduleDefaultSlot(1), 2);
    EXPECT_EQ(viewer_moduleDefaultSlot(2), 3);
    EXPECT_EQ(viewer_moduleDefaultSlot(3), 4);
    EXPECT_EQ(viewer_moduleDefaultSlot(4), 6);
    // The expected payroll slot is taken from the second line of the fixture's own payname.01, so
    // the test holds whatever number the fixture writes there.
    EXPECT_EQ(viewer_moduleDefaultSlot(5), std::atoi(
        [&] { std::ifstream in(pay.file("payname.01")); std::string l; std::getline(in, l); std::getline(in, l); return l; }()
            .c_str()));
    unsetenv("QORLINENO");
    // Without QORLINENO the module falls back to 4, inventory.
    EXPECT_EQ(viewer_moduleNumber(), 4);
    setenv("QORLINENO", "2", 1);
    EXPECT_EQ(viewer_moduleNumber(), 2);
    EXPECT_STREQ(viewer_moduleCode(2), "AR");

    // DFLPRINTER 0 keeps the module's slot; another number replaces it.
    setenv("QORLINENO", "5", 1);
    const int payrollSlot = viewer_moduleDefaultSlot(5);
    writeControl({{"DFLPRINTER", "0"}});
    {
        CViewerDlg viewer;
        EXPECT_EQ(viewer.defaultSlot(), payrollSlot);
        viewer.OnExit();
    }
    // The first viewer used up its control file, so a new one is written. Adding 5 makes sure that
    // the number differs from the module's own slot.
    writeControl({{"DFLPRINTER", std::to_string(payrollSlot + 5)}});
    CViewerDlg viewer;
    EXPECT_EQ(viewer.defaultSlot(), payrollSlot + 5);
    viewer.OnExit();
}

// Runs the real program. With HIDEWINDOW and no AUTOPRINT, main returns 0 without entering its
// event loop, so the child must exit by itself.
TEST_F(ViewerTest, StartedHiddenAsTheLaunchStartsItEndsAtOnce) {
    tmp.write("printtmp.7", "REPORT\n");
    const std::string path = controlFile();
    ASSERT_TRUE(viewer_writeControlFile({{"HIDEWINDOW", "1"}}));
    // The fixture's client and user variables stay in, so the child works out the same control
    // file name as this process.
    std::vector<std::string> environment = environmentWithout({"QORCE", "QT_QPA_PLATFORM", "CUPS_SERVER"});
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("QORCE=" + tmp.file("printtmp.7"));
    SpawnOptions options;
    options.environment = &environment;
    const SpawnResult r = proc_spawn(PAGEPEEK_PATH, {}, options);
    ASSERT_GT(r.pid, 0);
    int status = 0;
    // The limit turns a child that hangs, for example on a window nobody can close, into a failure
    // instead of a stuck test run.
    ASSERT_TRUE(proc_waitWithin(r.pid, 60000, &status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(path)) << "the control file is consumed";
}

// Follows a job from the control file through the real program to a private print scheduler, and
// compares the bytes that come out with the report.
TEST_F(ViewerTest, StartedToPrintHiddenTheFileReachesThePrinter) {
    TestCups cups({"laser"});
    if (!cups.running())
        GTEST_SKIP() << "no CUPS scheduler of our own: " << cups.reason();
    const std::string report = "\033E\033*p0x0YPAYROLL REGISTER\n\f";
    tmp.write("register.prn", report);
    // Only starts the session; the control file itself is written anew inside run, as each child
    // deletes the one it reads.
    controlFile();

    std::vector<std::string> environment = environmentWithout({"QORCE", "QT_QPA_PLATFORM", "CUPS_SERVER"});
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("CUPS_SERVER=" + cups.socket());
    environment.push_back("QORCE=" + tmp.file("register.prn"));
    SpawnOptions options;
    options.environment = &environment;
    // An ASSERT in here leaves only the lambda, so after a failed launch the output checks below
    // still run and report as well.
    auto run = [&](const std::vector<std::pair<std::string, std::string>>& keys) {
        ASSERT_TRUE(viewer_writeControlFile(keys));
        const SpawnResult r = proc_spawn(PAGEPEEK_PATH, {}, options);
        ASSERT_GT(r.pid, 0);
        int status = 0;
        ASSERT_TRUE(proc_waitWithin(r.pid, 60000, &status));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    };
    run({{"AUTOPRINT", "1"}, {"HIDEWINDOW", "1"}, {"TITLE", "Payroll Register"}});
    // Printing goes on after the child has exited, so the check waits for the expected number of
    // bytes before it compares.
    EXPECT_EQ(cups.waitForOutput("laser", report.size()), report);
    run({{"AUTOPRINT", "1"}, {"HIDEWINDOW", "1"}, {"PCLCOMPRESS", "1"}});
    // Each job writes the queue's file anew.
    const std::string compressed = "\033&k2S" + report;
    EXPECT_EQ(cups.waitForOutput("laser", compressed.size()), compressed);
    EXPECT_EQ(tmp.read("register.prn"), report);
}

} // namespace
