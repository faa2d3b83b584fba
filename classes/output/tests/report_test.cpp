/*
 * Runs the report writer through its output modes and checks what comes out of each: captured
 * text, raw printer bytes, page printer calls, a port file, a spreadsheet or the file shown on
 * screen. The writer keeps its state in the global g_reportOutput, so most tests reset it before
 * they start a job. A job runs from report_startJob through the writing calls to report_endJob,
 * which puts the mode back to idle. A fake printer layer stands between the writer and the
 * platform and can cancel or refuse at chosen points.
 */
#include "report.h"

#include "datapath.h"
#include "numtext.h"
#include "printcapture.h"
#include "process.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "xls.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Records what a printer job hands to the platform.
class FakePrinter : public ReportPrinterLayer {
public:
    bool cancel = false;
    std::string port;
    // The event names are joined without a separator, so a complete page job reads
    // "pageStartpageEnd".
    std::string raw, page, events;
    int pageColumn = 0, fontSize = 0;

    // Device and port are filled in even on a cancel, so a caller has to go by the result and not
    // by the strings.
    bool choosePrinter(std::string& device, std::string& chosenPort) override {
        device = "laser";
        chosenPort = port;
        return !cancel;
    }
    // Both flags act on the raw and the page calls alike, and either one makes lastError report
    // the printer as offline.
    bool refuseStart = false, refuseEnd = false;

    bool rawStart(const std::string& device) override {
        events += "rawStart(" + device + ")";
        return !refuseStart;
    }
    // Raw output comes with a size and may hold NUL bytes; page output comes as a C string and
    // ends at the first one.
    void rawWrite(const char* bytes, std::size_t size) override { raw.append(bytes, size); }
    bool rawEnd() override {
        events += "rawEnd";
        return !refuseEnd;
    }
    bool pageStart() override {
        events += "pageStart";
        return !refuseStart;
    }
    void pageWrite(const char* text) override { page += text; }
    void pageSetColumn(int column) override { pageColumn = column; }
    void pageSetFontSize(int points) override { fontSize = points; }
    bool pageEnd() override {
        events += "pageEnd";
        return !refuseEnd;
    }
    std::string lastError() const override { return refuseStart || refuseEnd ? "Printer is offline" : ""; }
};

// Runs the test in a fresh folder, as the programs run in their work folder.
class InFolder {
public:
    InFolder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(folder.path()); }
    // The destructor body runs before the members are destroyed, so the process has left the
    // folder by the time the folder object goes away.
    ~InFolder() { std::filesystem::current_path(previous_); }
    TempFolder folder;

private:
    std::filesystem::path previous_;
};

} // namespace

TEST(ReportWriter, ColumnsAndTabs) {
    struct Case {
        const char* name;
        const char* before;
        int first, second; // 0: no second move
        const char* out;
        int column;
    };
    // Columns count from 1. After "abc" the next column is 4, so moving to 10 writes six blanks. A
    // target to the left starts a new line first: "abcd" then 2 gives a line feed and one blank. A
    // move to -1 writes nothing and sets the column to 0, so a following move to 5 writes five
    // blanks and not four, even in the middle of a line.
    const Case cases[] = {
        {"forward", "abc", 10, 0, "abc      ", 10},
        {"backward starts a line", "abcd", 2, 0, "abcd\n ", 2},
        {"reset then move", "", -1, 5, "     ", 5},
        {"reset mid-line", "xy", -1, 3, "xy   ", 3},
        {"same column writes nothing", "ab", 3, 0, "ab", 3},
        {"after a newline", "line\n", 4, 0, "line\n   ", 4},
    };
    for (const Case& c : cases) {
        PrintCapture capture;
        report_printf("%s", c.before);
        report_tabTo(c.first);
        if (c.second)
            report_tabTo(c.second);
        EXPECT_EQ(capture.take(), c.out) << c.name;
        EXPECT_EQ(g_reportOutput.column, c.column) << c.name;
    }
}

TEST(ReportWriter, IdleWritesNothingAndLongTextsWhole) {
    PrintCapture capture;
    report_closeFile();
    // The value 7 is only a marker: with the writer idle, neither the text nor the move may change
    // it.
    g_reportOutput.column = 7;
    report_printf("ignored");
    report_tabTo(20);
    EXPECT_EQ(g_reportOutput.column, 7);

    PrintCapture second;
    std::string longText(1000, 'x');
    // 1000 letters, the bar and two digits are 1003 characters; counted from column 1 that leaves
    // the column at 1004. The length also shows that long formatted text is not cut.
    report_printf("%s|%d", longText.c_str(), 42);
    EXPECT_EQ(second.take(), longText + "|42");
    EXPECT_EQ(g_reportOutput.column, 1004);
}

TEST(ReportWriter, StartFlagsChooseTheMode) {
    InFolder here;
    FakePrinter printer;
    struct Case {
        int flags;
        int mode, gdi, portFile, noCompress;
    };
    // The mode and the gdi switch are settled separately: 0x12 discards the output and still sets
    // gdi, while 0x10 discards with gdi off.
    const Case cases[] = {
        {0x21, ReportModeSpreadsheet, 0, 0, 0}, {0x40, ReportModePrinter, 0, 0, 1},
        {0x10, ReportModeDiscard, 0, 0, 0},     {0x03, ReportModePrinter, 1, 0, 0},
        {0x12, ReportModeDiscard, 1, 0, 0},     {0x04, ReportModePrinter, 0, 0, 0},
    };
    for (const Case& c : cases) {
        g_reportOutput = ReportOutputState{};
        // The spreadsheet case creates a file, so its name is set beforehand to keep it in the
        // test's folder. This has to come after the reset, which would wipe it.
        g_reportOutput.spreadsheet.fileName = here.folder.file("flags.xls");
        report_setPrinterLayer(&printer);
        EXPECT_EQ(report_startJob(c.flags), ReportStarted) << c.flags;
        EXPECT_EQ(g_reportOutput.mode, c.mode) << c.flags;
        EXPECT_EQ(g_reportOutput.gdi, c.gdi) << c.flags;
        EXPECT_EQ(g_reportOutput.portFile, c.portFile) << c.flags;
        EXPECT_EQ(g_reportOutput.noCompress, c.noCompress) << c.flags;
        report_endJob();
        EXPECT_EQ(g_reportOutput.mode, ReportModeIdle) << c.flags;
    }
    g_reportOutput = ReportOutputState{};
}

TEST(ReportWriter, RawPrinterAndCompressedPitch) {
    FakePrinter printer;
    g_reportOutput = ReportOutputState{};
    report_setPrinterLayer(&printer);
    ASSERT_EQ(report_startJob(ReportToRawPrinter), ReportStarted);
    report_printf("one\ntwo\n");
    report_compressOn();
    report_compressOn();
    report_printf("x");
    report_compressOff();
    report_compressOff();
    report_endJob();
    // Each line feed gains a carriage return on the raw printer. Compressed pitch is switched on
    // twice and off twice, yet each sequence is sent once, because a repeated request changes
    // nothing.
    EXPECT_EQ(printer.raw, "one\n\rtwo\n\r\033&k2Sx\033&k0S");
    EXPECT_EQ(printer.events, "rawStart(laser)rawEnd");

    FakePrinter never;
    g_reportOutput = ReportOutputState{};
    report_setPrinterLayer(&never);
    ASSERT_EQ(report_startJob(ReportToRawPrinter | ReportNoCompress), ReportStarted);
    report_compressOn();
    report_compressOff();
    report_endJob();
    EXPECT_EQ(never.raw, "") << "the no-compress option sends neither sequence";

    PrintCapture capture;
    report_compressOn();
    report_compressOff();
    EXPECT_EQ(capture.take(), "") << "outside printer jobs compressed pitch does nothing";
}

TEST(ReportWriter, PagePrinterKeepsItsOwnColumn) {
    FakePrinter printer;
    g_reportOutput = ReportOutputState{};
    report_setPrinterLayer(&printer);
    ASSERT_EQ(report_startJob(ReportToGdiPrinter), ReportStarted);
    report_printf("abc");
    // The page printer is given the target column itself, so no blanks appear in the page text.
    // Compressed pitch likewise arrives as a font size, 7, and not as an escape sequence.
    report_tabTo(30);
    report_compressOn();
    report_endJob();
    EXPECT_EQ(printer.page, "abc");
    EXPECT_EQ(printer.pageColumn, 30);
    EXPECT_EQ(printer.fontSize, 7);
    EXPECT_EQ(g_reportOutput.column, 1) << "the writer does not count columns of page printing";
    EXPECT_EQ(printer.events, "pageStartpageEnd");
}

TEST(ReportWriter, CancelledAndFailedStarts) {
    ScriptedMessages messages;
    FakePrinter printer;
    printer.cancel = true;
    g_reportOutput = ReportOutputState{};
    report_setPrinterLayer(&printer);
    EXPECT_EQ(report_startJob(ReportToRawPrinter), ReportCancelled);
    EXPECT_EQ(g_reportOutput.mode, ReportModeIdle);
    EXPECT_EQ(printer.events, "") << "a cancelled dialog opens nothing";

    printer.cancel = false;
    // The path lies in a folder that does not exist, so opening the port file fails after the
    // dialog has been accepted.
    printer.port = "/nonexistent-folder/lpt1";
    EXPECT_EQ(report_startJob(ReportToPortFile), ReportFailed);
    EXPECT_EQ(g_reportOutput.mode, ReportModeIdle);

    g_reportOutput.spreadsheet.fileName = "/nonexistent-folder/out.xls";
    EXPECT_EQ(report_startJob(ReportToSpreadsheet), ReportFailed);
    // The recorder has been running since before the cancelled start, so two texts also mean that
    // cancelling showed no message.
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"Could not open print file /nonexistent-folder/lpt1",
                                        "Could not open print file /nonexistent-folder/out.xls"}));
    g_reportOutput = ReportOutputState{};
}

// A printer that cannot be opened and a job the spooler refused are failures, never printed.
TEST(ReportWriter, RefusedPrinterJobsAreFailures) {
    struct Case {
        const char* name;
        int flags;
        bool refuseStart;
        // The ended column is the result of report_endJob. It is 1 where the start was refused: no
        // job is open by then, so there is nothing left to fail, and the failure was already
        // reported by the start.
        int start, ended;
        const char* message;
    };
    const Case cases[] = {
        {"raw printer not opened", ReportToRawPrinter, true, ReportFailed, 1,
         "Could not open printer laser\n\nPrinter is offline"},
        {"raw job refused", ReportToRawPrinter, false, ReportStarted, 0,
         "Could not print to laser\n\nPrinter is offline"},
        {"page printer not opened", ReportToGdiPrinter, true, ReportFailed, 1,
         "Could not open printer laser\n\nPrinter is offline"},
        {"pages not printed", ReportToGdiPrinter, false, ReportStarted, 0,
         "Could not print to laser\n\nPrinter is offline"},
    };
    for (const Case& c : cases) {
        ScriptedMessages messages;
        FakePrinter printer;
        printer.refuseStart = c.refuseStart;
        // Exactly one of the two steps is refused in each case, so the single message expected can
        // be tied to that step.
        printer.refuseEnd = !c.refuseStart;
        g_reportOutput = ReportOutputState{};
        report_setPrinterLayer(&printer);
        EXPECT_EQ(report_startJob(c.flags), c.start) << c.name;
        // After a refused start the writer is idle, and this call has to pass without a second
        // message.
        report_printf("text\n");
        EXPECT_EQ(report_endJob(), c.ended) << c.name;
        EXPECT_EQ(g_reportOutput.mode, ReportModeIdle) << c.name;
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message}) << c.name;
    }

    InFolder here;
    here.folder.write("print.txt", "line\n");
    ScriptedMessages messages;
    FakePrinter printer;
    printer.refuseEnd = true;
    report_setPrinterLayer(&printer);
    // Start and writing succeed here and only the closing step is refused. The result must still
    // be 0, since callers take 1 to mean that the file was printed.
    EXPECT_EQ(report_printFile(here.folder.file("print.txt").c_str(), ReportToRawPrinter), 0);
    printer.refuseEnd = false;
    EXPECT_EQ(report_printFile(here.folder.file("print.txt").c_str(), ReportToRawPrinter), 1);
    // The writer holds a pointer to the layer, and this fake goes out of scope with the test.
    report_setPrinterLayer(nullptr);
    g_reportOutput = ReportOutputState{};
}

TEST(ReportWriter, ScreenJobWritesThePrivateFileAndStartsTheViewer) {
    InFolder here;
    g_reportOutput = ReportOutputState{};
    g_session.userId = 42;
    g_session.moduleNumber = 5;
    // The suite's own viewer gets the file and the module as the programs hand them over.
    here.folder.write(
        "pagepeek.qor",
        "#!/bin/sh\nprintf '%s|%s|' \"$QORCE\" \"$QORLINENO\" > viewer.args\necho end >> viewer.args\n");
    ::chmod(here.folder.file("pagepeek.qor").c_str(), 0755);
    // The writer looks for the viewer in the program folder, so the script written above is the
    // one it starts.
    proc_setProgramFolder(here.folder.path().string());

    ASSERT_EQ(report_startJob(ReportToScreen), ReportStarted);
    report_printf("Payroll register\n");
    report_endJob();
    EXPECT_EQ(here.folder.read("tmpdata/output.42"), "Payroll register\n");
    struct stat st;
    ASSERT_EQ(::stat("tmpdata/output.42", &st), 0);
    // Only the owner may read or write the report; the mask drops the file type bits from st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The viewer runs as a process of its own. Its script writes "end" last, so waiting for that
    // word avoids reading a half-written record.
    std::string args = here.folder.readOnceWritten("viewer.args", "end");
    EXPECT_EQ(args, "tmpdata/output.42|5|end\n");

    // A link in the file's place is never followed, and the failed job starts no viewer.
    std::filesystem::remove("viewer.args");
    std::filesystem::remove("tmpdata/output.42");
    here.folder.write("elsewhere", "keep");
    std::filesystem::create_symlink(here.folder.file("elsewhere"), "tmpdata/output.42");
    ScriptedMessages messages;
    EXPECT_EQ(report_startJob(ReportToScreen), ReportFailed);
    // The start failed and left no open job, so this text must go nowhere, least of all through
    // the link into the file it points to.
    report_printf("secret");
    report_endJob();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not open print file tmpdata/output.42"});
    EXPECT_EQ(here.folder.read("elsewhere"), "keep");
    // A viewer started by mistake would need a moment to write its record, so the absence is
    // checked only after a pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists("viewer.args"));
    proc_setProgramFolder("");
}

TEST(ReportWriter, PrintFileFilter) {
    TempFolder folder;
    FakePrinter printer;
    g_reportOutput = ReportOutputState{};
    report_setPrinterLayer(&printer);
    folder.write("print.tmp", std::string("\033Eline1\n\033&k2Sx\033&k2Sy\033*p1x2Ylast"));
    EXPECT_EQ(report_printFile(folder.file("print.tmp").c_str(), ReportToRawPrinter), 1);
    // The filter drops the printer reset at the front and the second of two equal compressed pitch
    // sequences, and passes other sequences such as the cursor move. The line feed gains its
    // carriage return as in any raw job.
    EXPECT_EQ(printer.raw, "line1\n\r\033&k2Sxy\033*p1x2Ylast");
    EXPECT_EQ(g_reportOutput.mode, ReportModeIdle);

    // Through the port file every byte but the reset arrives, image bytes with NULs included.
    std::string image("\033*b4W\0\x01\0\xff", 9);
    folder.write("image.tmp", "\033E" + image + "\n" + std::string(600, 'z'));
    FakePrinter port;
    port.port = folder.file("lpt1");
    report_setPrinterLayer(&port);
    EXPECT_EQ(report_printFile(folder.file("image.tmp").c_str(), ReportToPortFile), 1);
    // Unlike the raw printer, the port file gets a line feed without an added carriage return, so
    // image data is not altered.
    EXPECT_EQ(folder.read("lpt1"), image + "\n" + std::string(600, 'z'));

    ScriptedMessages messages;
    EXPECT_EQ(report_printFile(folder.file("missing.tmp").c_str(), ReportToRawPrinter), 0);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not open print file"});
    FakePrinter cancelling;
    cancelling.cancel = true;
    report_setPrinterLayer(&cancelling);
    EXPECT_EQ(report_printFile(folder.file("print.tmp").c_str(), ReportToRawPrinter), 0);
    g_reportOutput = ReportOutputState{};
}

TEST(ReportWriter, PrinterOptionsFromTheCompanyFile) {
    TempFolder folder;
    MKN_SETUP(folder.dir().c_str(), "01");
    struct Case {
        const char* line18;
        int noCompress, portFile, gdi;
    };
    const Case cases[] = {{"12", 1, 0, 1}, {"01", 0, 1, 0}, {"0", 0, 0, 0}, {"", 0, 0, 0}};
    for (const Case& c : cases) {
        std::string text;
        for (int i = 1; i < 18; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        folder.write("payname.01", text + c.line18 + "\r\nline 19\n");
        g_reportOutput = ReportOutputState{};
        // Set beforehand so that the cases expecting 0 show that loading clears an old setting and
        // does not merely leave it alone.
        g_reportOutput.gdi = 1;
        report_loadPrintDefaults();
        EXPECT_EQ(g_reportOutput.noCompress, c.noCompress) << c.line18;
        EXPECT_EQ(g_reportOutput.portFile, c.portFile) << c.line18;
        EXPECT_EQ(g_reportOutput.gdi, c.gdi) << c.line18;
    }
    std::filesystem::remove(folder.file("payname.01"));
    g_reportOutput.noCompress = 1;
    report_loadPrintDefaults();
    EXPECT_EQ(g_reportOutput.noCompress, 0) << "a missing company file leaves the options off";
}

TEST(ReportWriter, PictureNumbersGoToTheReportOrTheSheet) {
    {
        // The inner block ends the capture before the spreadsheet job takes over the writer.
        PrintCapture capture;
        num_printPicture("###,###.##", 1234.5);
        EXPECT_EQ(capture.take(), "  1,234.50");
    }
    TempFolder folder;
    g_reportOutput = ReportOutputState{};
    g_reportOutput.spreadsheet.fileName = folder.file("n.xls");
    ASSERT_EQ(report_startJob(ReportToSpreadsheet), ReportStarted);
    // In a spreadsheet job the number is stored at the current row and column as a numeric cell,
    // so the caller sets the position first and the picture's text layout is not what lands in the
    // file.
    g_reportOutput.spreadsheet.row = 2;
    g_reportOutput.spreadsheet.column = 1;
    num_printPicture("###,###.##", 1234.5);
    report_endJob();
    std::string bytes = folder.read("n.xls");
    // DIMENSIONS and ROW go first, then the number cell at row 2, column 1.
    std::string cell("\x00\x00\x08\x00\x00\x00\x01\x00\x00\x00\x01\x00", 12);
    // The lengths are given because the bytes contain NULs, where a plain literal would end early.
    cell += std::string("\x08\x00\x0d\x00\x00\x00\x00\x00\x01\x00\xff\x80\x00\x00\x00\x00\x00", 17);
    cell += std::string("\x03\x00\x0f\x00\x02\x00\x01\x00\x40\x00\x00\x00\x00\x00\x00\x00\x4a\x93\x40", 19);
    EXPECT_NE(bytes.find(cell), std::string::npos);
    EXPECT_EQ(num_formatPicture("###,###.##", 1234.5), std::string("  1,234.50"));
}
