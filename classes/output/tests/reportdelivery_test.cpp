/*
 * Delivers one print file to each kind of destination and checks what leaves the program: lines
 * sent to the host, programs started with their arguments, files copied and requests put in the
 * queue of the user's PC. The fixture makes a fresh folder the current one and replaces the
 * outside world with a scripted host, small shell scripts that record how they were called, and an
 * e-mail dialog with a prepared answer. Deliveries go through deliver(), while a few cases call
 * pdfview_open directly. The tests at the end check the file name and e-mail character rules
 * without the fixture.
 */
#include "deliverytext.h"
#include "emailrules.h"
#include "hostconnection.h"
#include "printerdestinations.h"
#include "process.h"
#include "qorservices.h"
#include "report.h"
#include "reportdelivery.h"
#include "scriptedmessages.h"
#include "scriptedserver.h"
#include "session.h"
#include "sessionenvironment.h"
#include "sessionwindowsteps.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using S = ScriptedServer;

// What the fake e-mail dialog was given and answers.
struct DialogAnswer {
    bool ok = true;
    std::string address, subject, attachment, format = "PDF";
};
// The given fields hold what the delivery put in front of the user, and answer holds what the user
// sends back. Path and client arrive through separate calls that set the address book.
struct FakeEmailDialog {
    DialogAnswer answer;
    std::string givenAddress, givenSubject, givenAttachment, path, client;
};
// The service callbacks capture nothing and reach the dialog through this pointer, which is set
// only between SetUp and TearDown.
FakeEmailDialog* g_dialog = nullptr;

// After the log-in the host asks for the command, the file, the printer and the module, and takes
// one line after each prompt. The client's closing "bye" makes seven lines in all with the user
// and password.
S::Script printScript() {
    S::Script s = S::login("Welcome jdoe\n");
    for (const char* prompt : {"qor>", "file?\n", "printer?\n", "module?\n"}) {
        s.push_back(S::say(prompt));
        s.push_back(S::hear());
    }
    s.push_back(S::say("queued\n"));
    return s;
}

// The convert log-in is asked for file and module straight away, with no command prompt, so a
// conversion comes to five lines with the closing "bye".
S::Script convertScript() {
    S::Script s = S::login("Welcome convert\n");
    s.insert(s.end(), {S::say("file?\n"), S::hear(), S::say("module?\n"), S::hear(), S::say("done\n")});
    return s;
}

class ReportDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Session, current folder and PATH are global to the process, so they are saved before the
        // first change and put back in TearDown.
        saved_ = g_session;
        savedFolder_ = std::filesystem::current_path();
        savedPath_ = getenv("PATH") ? getenv("PATH") : "";
        std::filesystem::current_path(folder_.path());
        std::filesystem::create_directories("bin");
        std::filesystem::create_directories("queue");
        // PATH holds nothing but the fake programs, so a real desktop program cannot be started by
        // accident. For the same reason the fake scripts call mv by its full path.
        setenv("PATH", folder_.file("bin").c_str(), 1);
        // The password is placed in the environment so that each fake program can tell whether it
        // was passed on.
        setenv("QORPASS", "s3cret", 1);
        proc_setProgramFolder(folder_.file("bin"));
        g_session.user = "jdoe";
        g_session.userId = 7;
        g_session.password = "s3cret";
        g_session.userTempFolder = "tmpdata/jdoe";
        g_session.server = "127.0.0.1";
        g_session.clientName = "Acme Ltd.";
        g_session.invPath = "/data/inv/";
        g_session.invClient = "03";
        g_session.remoteQueue.clear();
        g_session.sessionState = 0;
        g_session.payAlone = 0;
        g_session.ccVersion = 1.08;
        HostSettings settings;
        // One second keeps a conversation that goes off its script from holding up the run.
        settings.timeoutSeconds = 1;
        settings.convertPassword = "c0nv";
        host_setSettings(settings);
        table_.moduleKey = "pay";
        // The literal is split after the escape character because a hex escape would otherwise
        // take in the following E.
        folder_.write("printtmp.7", "\x1b"
                                    "E report text");
        // The scripted host only talks and converts nothing, so the result of the conversion is
        // laid out beforehand under the name the delivery looks for.
        folder_.write("printtmp.7.PDF", "%PDF-1.4 converted");

        QorServices services;
        services.emailSetPath = [](const char* p) { return g_dialog->path = p, 1; };
        services.emailSetClient = [](const char* c) { return g_dialog->client = c, 1; };
        // The four buffers serve both ways: they come in with the proposed values and are
        // overwritten with the answer. On a cancel they stay as they were and the result is 0.
        services.emailGetAddress = [](char* address, char* subject, char* attachment, char* format) {
            FakeEmailDialog& d = *g_dialog;
            d.givenAddress = address;
            d.givenSubject = subject;
            d.givenAttachment = attachment;
            if (!d.answer.ok)
                return 0;
            std::strcpy(address, d.answer.address.c_str());
            std::strcpy(subject, d.answer.subject.c_str());
            std::strcpy(attachment, d.answer.attachment.c_str());
            std::strcpy(format, d.answer.format.c_str());
            return 1;
        };
        savedServices_ = qor_setServices(services);
        g_dialog = &dialog_;
        for (const char* name : {"screenread.qor", "xdg-open", "xdg-email"})
            fakeProgram(std::string("bin/") + name, name, 0);
        std::filesystem::create_directories("pdf");
        // The PDF viewer is started from the pdf folder under the current one and not through
        // PATH, so its fake goes there.
        fakeProgram("pdf/SumatraPDF.qor", "viewer", 0);
    }
    void TearDown() override {
        qor_setServices(savedServices_);
        g_dialog = nullptr;
        host_setSettings(HostSettings{});
        proc_setProgramFolder("");
        unsetenv("QORPASS");
        setenv("PATH", savedPath_.c_str(), 1);
        // This comes before the fixture's members are destroyed, so the process is no longer
        // inside folder_ when that goes.
        std::filesystem::current_path(savedFolder_);
        g_session = saved_;
    }

    // A program that writes its arguments, one a line, and whether it saw QORPASS, to
    // "<record>.rec", then exits with the code.
    void fakeProgram(const std::string& path, const std::string& record, int code) {
        const std::string out = folder_.file(record + ".rec");
        // The record is written under another name and then moved into place, so a test that waits
        // for the file never sees half of it. The shell prints "unset" for QORPASS only when the
        // variable does not exist at all.
        folder_.write(path, "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo "
                            "\"pass=${QORPASS-unset}\"; } > '" +
                                out + ".tmp' && /bin/mv '" + out + ".tmp' '" + out + "'\nexit " +
                                std::to_string(code) + "\n");
        chmod(folder_.file(path).c_str(), 0755);
    }
    // The arguments a fake program was started with; empty when it was not started.
    std::vector<std::string> started(const std::string& record) {
        const std::string path = folder_.file(record + ".rec");
        // Started programs run on their own, so this waits up to 300 times 10 ms. Expecting an
        // empty result therefore takes the full three seconds.
        for (int i = 0; i < 300 && !std::filesystem::exists(path); ++i)
            usleep(10000);
        std::vector<std::string> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(folder_.path() / name); }
    std::vector<std::string> heard(ScriptedServer& server, size_t count) {
        // Waits up to two seconds for the expected number of lines and returns whatever has come
        // by then, so a short or overlong conversation shows up in the comparison. A count of 0
        // does not wait.
        for (int i = 0; i < 200 && server.lines().size() < count; ++i)
            usleep(10000);
        return server.lines();
    }
    int deliver(const char* destination, const char* subject = "", const char* address = "",
                const char* returnAddress = "") {
        return report_deliver(table_, "printtmp.7", folder_.file("printtmp.7").c_str(), destination, subject,
                              address, returnAddress);
    }

    TempFolder folder_;
    SessionEnvironment saved_;
    std::filesystem::path savedFolder_;
    std::string savedPath_;
    QorServices savedServices_;
    FakeEmailDialog dialog_;
    PrinterDestinations table_;
    ScriptedMessages messages_;
};

// "Screen" shows the print file's own copy in the suite's viewer, handed the file and the module
// as every program hands them.
TEST_F(ReportDeliveryTest, ScreenCopiesThePrintFileForTheViewer) {
    const std::string record = folder_.file("pagepeek.rec");
    // This viewer is handed its work through environment variables and not through arguments, so
    // fakeProgram, which records arguments, does not fit here.
    folder_.write("bin/pagepeek.qor", "#!/bin/sh\nprintf 'ce=%s\\nline=%s\\n' \"$QORCE\" \"$QORLINENO\" > '" +
                                          record + ".tmp' && /bin/mv '" + record + ".tmp' '" + record +
                                          "'\n");
    chmod(folder_.file("bin/pagepeek.qor").c_str(), 0755);
    g_session.moduleNumber = 5;
    // The second name differs in case and has other words around it, yet it must take the same
    // route.
    for (const char* destination : {"<Screen>", "My screen"}) {
        ::unlink(record.c_str());
        EXPECT_EQ(deliver(destination), 1) << destination;
        EXPECT_EQ(folder_.read("tmpdata/printtmp.7"), "\x1b"
                                                      "E report text")
            << destination;
        EXPECT_EQ(started("pagepeek"), (std::vector<std::string>{"ce=tmpdata/printtmp.7", "line=5"}))
            << destination;
    }
    EXPECT_FALSE(exists("screenread.qor.rec")) << "no outside viewer";
    ::unlink(folder_.file("bin/pagepeek.qor").c_str());
    // The copy can still be made, but with the viewer gone the delivery has to report failure and
    // say where it looked.
    EXPECT_EQ(deliver("<Screen>"), 0);
    EXPECT_EQ(messages_.texts(),
              std::vector<std::string>{"Could not start pagepeek.qor (looked for " +
                                       folder_.file("bin/pagepeek.qor") + "): it does not exist"});
}

TEST_F(ReportDeliveryTest, APlantedScreenCopyIsRefusedAndNothingIsWrittenThroughIt) {
    folder_.write("victim", "untouched");
    struct Case {
        const char* what;
        std::function<void(const std::string&)> plant;
    };
    const Case cases[] = {
        {"a link",
         [this](const std::string& at) { std::filesystem::create_symlink(folder_.file("victim"), at); }},
        {"another user's file",
         [](const std::string& at) {
             std::ofstream(at) << "planted";
             // Giving a file to another user needs root, which is why the loop skips this case for
             // ordinary users.
             EXPECT_EQ(::chown(at.c_str(), 65534, 65534), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "another user's file" && ::geteuid() != 0)
            continue;
        std::filesystem::create_directories(folder_.path() / "tmpdata");
        const std::string at = folder_.file("tmpdata/printtmp.7");
        c.plant(at);
        ::unlink(folder_.file("screenread.qor.rec").c_str());
        messages_.clear();
        // The copy is refused whatever stands in its place, and the failed copy ends the delivery
        // before any viewer starts.
        EXPECT_EQ(deliver("<Screen>"), 0);
        EXPECT_EQ(messages_.texts(),
                  (std::vector<std::string>{"Could not copy " + folder_.file("printtmp.7") +
                                            " to tmpdata/printtmp.7"}));
        EXPECT_TRUE(started("screenread.qor").empty()) << "no viewer started";
        EXPECT_EQ(folder_.read("victim"), "untouched");
        ::unlink(at.c_str());
    }
}

TEST_F(ReportDeliveryTest, AServerPrinterGetsThePrintRequest) {
    ScriptedServer server({printScript()});
    g_session.serverPort = server.port();
    // A return address is passed in, but the lines below hold no trace of it: it matters for mail
    // and not for a printer.
    EXPECT_EQ(deliver("lp1", "Cheque Stubs", "", "payroll@b.ca"), 1);
    EXPECT_EQ(heard(server, 7),
              (std::vector<std::string>{"jdoe", "s3cret", "printfile", "printtmp.7", "lp1", "pay", "bye"}));
    EXPECT_TRUE(messages_.texts().empty());
}

TEST_F(ReportDeliveryTest, EmailThroughTheServersMailCommand) {
    struct Case {
        const char* name;
        const char* subject;
        const char* address;
        const char* returnAddress;
        bool pdfDocument;
        DialogAnswer answer;
        std::vector<std::string> lines; // after the log-in; empty when nothing is sent
        std::vector<std::string> messages;
    };
    // Mail travels as an ordinary print request whose printer answer is a mail command. Its values
    // stand in single quotes, so an apostrophe inside one is turned into a backquote; left alone
    // it would end the quoted value early. PDF documents use printpdf, with MULTI in place of the
    // attachment name and format. An unknown format is refused before anything is sent, since it
    // stands in the command without quotes.
    const Case cases[] = {
        {"the dialog's answer",
         "Cheque Stubs",
         "a@b.ca  ",
         "",
         false,
         {true, "a@b.ca", "Cheque Stubs", "Cheque_Stubs", "PDF"},
         {"printfile", "printtmp.7", "/usr/bin/qormail 'Cheque Stubs' 'a@b.ca' 'Cheque_Stubs' PDF", "pay",
          "bye"},
         {}},
        {"apostrophes become backquotes",
         "Bob's Stubs",
         "",
         "",
         false,
         {true, "o'neil@b.ca", "Bob's Stubs", "Bob's_Stubs", ""},
         {"printfile", "printtmp.7", "/usr/bin/qormail 'Bob`s Stubs' 'o`neil@b.ca' 'Bob`s_Stubs' ", "pay",
          "bye"},
         {}},
        {"a return address",
         "Stubs",
         "a@b.ca",
         "payroll@b.ca",
         false,
         {true, "a@b.ca", "Stubs", "Stubs", "PDF"},
         {"setreturnemail", "payroll@b.ca", "printfile", "printtmp.7",
          "/usr/bin/qormail 'Stubs' 'a@b.ca' 'Stubs' PDF", "pay", "bye"},
         {}},
        {"PDF documents go as one",
         "Stubs",
         "a@b.ca",
         "",
         true,
         {true, "a@b.ca", "Stubs", "Stubs", "PDF"},
         {"printpdf", "printtmp.7", "/usr/bin/qormail 'Stubs' 'a@b.ca' MULTI", "pay", "bye"},
         {}},
        {"cancelled", "Stubs", "a@b.ca", "", false, {false, "", "", "", ""}, {}, {}},
        {"an unknown format",
         "Stubs",
         "a@b.ca",
         "",
         false,
         {true, "a@b.ca", "Stubs", "Stubs", "HTML; rm"},
         {},
         {"The attachment format HTML; rm is not known"}},
    };
    for (const Case& c : cases) {
        S::Script script = printScript();
        // The return address is sent ahead of the print request, so the host needs two more
        // prompts and answers early in its script.
        if (c.returnAddress[0])
            script.insert(script.begin() + 6,
                          {S::say("qor>"), S::hear(), S::say("address?\n"), S::hear(), S::say("ok")});
        // Cases that send nothing get an empty script, and the comparison below then expects no
        // line at all, not even a log-in.
        ScriptedServer server({c.lines.empty() ? S::Script{} : script});
        g_session.serverPort = server.port();
        dialog_ = {};
        dialog_.answer = c.answer;
        table_.pdfDocument = c.pdfDocument;
        messages_.clear();
        EXPECT_EQ(deliver("<E-Mail>", c.subject, c.address, c.returnAddress), c.lines.empty() ? 0 : 1)
            << c.name;
        std::vector<std::string> expected;
        if (!c.lines.empty()) {
            expected = {"jdoe", "s3cret"};
            expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        }
        EXPECT_EQ(heard(server, expected.size()), expected) << c.name;
        EXPECT_EQ(messages_.texts(), c.messages) << c.name;
    }
    // The dialog opened on the inventory client's address book with the arguments.
    dialog_ = {};
    ScriptedServer server({printScript(), printScript()});
    g_session.serverPort = server.port();
    table_.pdfDocument = false;
    deliver("<E-Mail>", "Cheque Stubs", "a@b.ca   ");
    EXPECT_EQ(dialog_.path, "/data/inv/");
    EXPECT_EQ(dialog_.client, "03");
    // Trailing blanks are cut from the address, and the proposed attachment name is the subject
    // with its blanks turned into underscores.
    EXPECT_EQ(dialog_.givenAddress, "a@b.ca");
    EXPECT_EQ(dialog_.givenSubject, "Cheque Stubs");
    EXPECT_EQ(dialog_.givenAttachment, "Cheque_Stubs");
    deliver("<E-Mail>");
    EXPECT_EQ(dialog_.givenSubject, "Acme Ltd.") << "no subject: the client's name";
    EXPECT_EQ(dialog_.givenAttachment, "");
}

TEST_F(ReportDeliveryTest, EmailPdfTakesSubjectAndAddressAsGiven) {
    // One conversation is enough for four calls, because the three refused ones must fail before
    // they connect.
    ScriptedServer server({printScript()});
    g_session.serverPort = server.port();
    EXPECT_EQ(deliver("<EMAILPDF>", "", "a@b.ca"), 0);
    EXPECT_EQ(deliver("<EMAILPDF>", "Stubs", "a b@c.ca"), 0);
    EXPECT_EQ(deliver("<EMAILPDF>", "Stubs", "a@b.ca;x"), 0);
    // Three calls are refused but only two messages appear: the blank and the semicolon in the
    // address each draw one, while the first call just returns 0.
    EXPECT_EQ(messages_.texts(), (std::vector<std::string>{"Email Address is formatted incorrectly",
                                                           "Email Address is formatted incorrectly"}));
    EXPECT_EQ(deliver("<EMAILPDF>", "T4 slips/2026", "a@b.ca"), 1);
    // Index 4 is the printer answer, after user, password, command and file. The subject keeps its
    // slash while the attachment name has it replaced. Blanks stay in that name, unlike in the one
    // proposed to the dialog.
    EXPECT_EQ(heard(server, 7)[4], "/usr/bin/qormail 'T4 slips/2026' 'a@b.ca' 'T4 slips_2026' PDF");
}

TEST_F(ReportDeliveryTest, DesktopMailThroughTheQueueOrTheMailProgram) {
    // With a local queue the server converts the print file and the PC mails the PDF.
    g_session.remoteQueue = folder_.file("queue");
    {
        ScriptedServer server({convertScript()});
        g_session.serverPort = server.port();
        EXPECT_EQ(deliver("<LOCALEMAIL>", "Cheque Stubs", "a@b.ca"), 1);
        EXPECT_EQ(heard(server, 5),
                  (std::vector<std::string>{"convert", "c0nv", "printtmp.7", "pay", "bye"}));
    }
    // The PDF is named after the subject, first in the user's temporary folder and then again in
    // the queue, because the request names a file lying beside it.
    EXPECT_EQ(folder_.read("tmpdata/jdoe/Cheque Stubs.pdf"), "%PDF-1.4 converted");
    EXPECT_EQ(folder_.read("queue/Cheque Stubs.pdf"), "%PDF-1.4 converted");
    EXPECT_EQ(folder_.read("queue/qorq.7"),
              "START\n<ACTION>Email</ACTION>\n<DEST>a@b.ca</DEST>\n"
              "<SUBJECT>Cheque Stubs</SUBJECT>\n<FILE>Cheque Stubs.pdf</FILE>\nEND\n");

    // Without one the desktop's mail program gets the PDF; PDF documents need no conversion.
    g_session.remoteQueue.clear();
    // The print file already is the PDF here, so its own bytes are expected in the copy and no
    // host is needed.
    table_.pdfDocument = true;
    EXPECT_EQ(deliver("<LOCALEMAIL>"), 1);
    const std::string full = folder_.path().string() + "/tmpdata/jdoe/report.pdf";
    EXPECT_EQ(folder_.read("tmpdata/jdoe/report.pdf"), "\x1b"
                                                       "E report text");
    // The attachment is given by its full path, and with no address passed in the argument for it
    // is left out. The last entry shows that the mail program did not inherit the password.
    EXPECT_EQ(started("xdg-email"),
              (std::vector<std::string>{"--subject", "Emailing report.pdf", "--attach", full, "pass=unset"}));

    ::unlink(folder_.file("xdg-email.rec").c_str());
    // The exit code 4 must come back in the message, so the delivery has to wait for the mail
    // program to finish.
    fakeProgram("bin/xdg-email", "xdg-email", 4);
    EXPECT_EQ(deliver("<LOCALEMAIL>", "Stubs", "a@b.ca"), 0);
    EXPECT_EQ(started("xdg-email"),
              (std::vector<std::string>{"--subject", "Stubs", "--attach",
                                        folder_.path().string() + "/tmpdata/jdoe/Stubs.pdf", "a@b.ca",
                                        "pass=unset"}));
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"MAPI error: 4"});
}

TEST_F(ReportDeliveryTest, ConversionFailuresStopTheDelivery) {
    ScriptedServer server({S::login("Auth Failed\n")});
    g_session.serverPort = server.port();
    // The host's refusal is shown to the user word for word, and the delivery stops before any PDF
    // is opened.
    EXPECT_EQ(deliver("<PDF>"), 0);
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Auth Failed"});
    EXPECT_FALSE(exists("xdg-open.rec"));
}

TEST_F(ReportDeliveryTest, PdfGoesToTheViewer) {
    struct Case {
        const char* name;
        const char* destination;
        int sessionState;
        const char* program;           // the fake that was started
        std::vector<std::string> args; // the file last
        const char* policy;            // the viewer's policy file, null when none is written
    };
    // On the desktop the system opens the PDF and no policy is written. In session state 2 the
    // bundled viewer runs restricted, with disk and printer access off. Printing uses the same
    // viewer with its print dialog, and its policy has to allow both, or the dialog could do
    // nothing.
    const Case cases[] = {
        {"desktop", "<PDF>", 0, "xdg-open", {}, nullptr},
        {"remote desktop",
         "<PDF>",
         2,
         "viewer",
         {"-restrict"},
         "[Policies]\nInternetAccess=0\nSavePreferences=0\nRegistryAccess=0\nCopySelection=1\nDiskAccess=0\n"
         "PrinterAccess=0\n"},
        {"printing",
         "<Local>",
         0,
         "viewer",
         {"-presentation", "-print-dialog", "-exit-when-done"},
         "[Policies]\nInternetAccess=0\nSavePreferences=0\nRegistryAccess=0\nCopySelection=1\nDiskAccess=1\n"
         "PrinterAccess=1\n"},
    };
    for (const Case& c : cases) {
        ScriptedServer server({convertScript()});
        g_session.serverPort = server.port();
        g_session.sessionState = c.sessionState;
        ::unlink("pdf/sumatrapdfrestrict.ini");
        ::unlink(folder_.file(std::string(c.program) + ".rec").c_str());
        EXPECT_EQ(deliver(c.destination), 1) << c.name;
        EXPECT_EQ(folder_.read("tmpdata/jdoe/printtmp.7.PDF"), "%PDF-1.4 converted") << c.name;
        std::vector<std::string> args = c.args;
        // The file follows the options, and the line about the password comes last because the
        // fake writes it after its arguments.
        args.push_back("tmpdata/jdoe/printtmp.7.PDF");
        args.push_back("pass=unset");
        EXPECT_EQ(started(c.program), args) << c.name;
        if (c.policy) {
            EXPECT_EQ(folder_.read("pdf/sumatrapdfrestrict.ini"), c.policy) << c.name;
        } else {
            EXPECT_FALSE(exists("pdf/sumatrapdfrestrict.ini")) << c.name;
        }
    }
    EXPECT_TRUE(messages_.texts().empty());
}

TEST_F(ReportDeliveryTest, PdfViewerFailures) {
    // With a PDF document no conversion takes place, so the viewer is reached without a host.
    table_.pdfDocument = true;
    ::unlink("pdf/SumatraPDF.qor");
    EXPECT_EQ(deliver("<Local>"), 0);
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Error :2 trying to load pdf/SumatraPDF.qor"});
    messages_.clear();
    // The delivery is bypassed here to reach the check for a missing document, which has a message
    // of its own.
    EXPECT_EQ(pdfview_open("missing.pdf", "missing.pdf", 0, 0, 0), 0);
    EXPECT_EQ(messages_.texts(),
              std::vector<std::string>{"Error 2 occurred spawning PDF Reader, Contact QOR\n\n"
                                       "The specified file was not found.  \nFile:missing.pdf"});
}

TEST_F(ReportDeliveryTest, TheUsersPcShowsOrPrintsThroughTheQueue) {
    g_session.remoteQueue = folder_.file("queue");
    table_.pdfDocument = true;
    EXPECT_EQ(deliver("<Local>"), 1);
    g_session.ccVersion = 1.07; // too old to print: the PDF is shown instead
    EXPECT_EQ(deliver("<Local>"), 1);
    EXPECT_EQ(folder_.read("queue/printtmp.7"), "\x1b"
                                                "E report text");
    // The second request is added after the first in the same file, so requests that the PC has
    // not yet fetched are kept. Both name the PDF by its file in the queue.
    EXPECT_EQ(folder_.read("queue/qorq.7"),
              "START\n<ACTION>PrintPDF</ACTION>\n<DATA>printtmp.7</DATA>\n<ARG1></ARG1>\nEND\n"
              "START\n<ACTION>OpenPDF</ACTION>\n<DATA>printtmp.7</DATA>\n<ARG1></ARG1>\nEND\n");
    EXPECT_FALSE(exists("viewer.rec"));
}

TEST_F(ReportDeliveryTest, ThePrintersOfThePc) {
    g_session.remoteQueue = folder_.file("queue");
    table_.windowsPrinters = true;
    // A name from the PC's own printer list sends the print file unconverted, and the printer's
    // name travels in ARG1.
    EXPECT_EQ(deliver("HP LaserJet"), 1);
    EXPECT_EQ(folder_.read("queue/printtmp.7"), "\x1b"
                                                "E report text");
    EXPECT_EQ(folder_.read("queue/qorq.7"),
              "START\n<ACTION>PrintRAW</ACTION>\n<DATA>printtmp.7</DATA>\n<ARG1>HP LaserJet</ARG1>\nEND\n");

    // A pseudo destination is never taken for a printer's name.
    ::unlink(folder_.file("queue/qorq.7").c_str());
    ScriptedServer server({convertScript()});
    g_session.serverPort = server.port();
    // The PC's printers are still switched on, yet the name in angle brackets leads to a
    // conversion and an OpenPDF request for the converted file.
    EXPECT_EQ(deliver("<PDF>"), 1);
    EXPECT_EQ(folder_.read("queue/qorq.7"),
              "START\n<ACTION>OpenPDF</ACTION>\n<DATA>printtmp.7.PDF</DATA>\n<ARG1></ARG1>\nEND\n");
}

// The print dialog and the text page printer, recording what reaches the page.
class PagePrinter : public ReportPrinterLayer {
public:
    bool choosePrinter(std::string& device, std::string& port) override {
        device = "Office";
        port = "usb";
        return true;
    }
    // Assigns and returns true in one step, so the job goes on and the test can tell afterwards
    // that the raw route was taken.
    bool rawStart(const std::string&) override { return raw = true; }
    void rawWrite(const char*, std::size_t) override {}
    bool rawEnd() override { return true; }
    bool pageStart() override { return true; }
    void pageWrite(const char* text) override { page += text; }
    void pageSetColumn(int) override {}
    void pageSetFontSize(int) override {}
    bool pageEnd() override { return true; }
    std::string page;
    bool raw = false;
};

TEST_F(ReportDeliveryTest, LocalInThePayrollAlonePrintsOnThePagePrinter) {
    // With this set, "<Local>" skips conversion and viewer and prints the text on the page
    // printer.
    g_session.payAlone = 1;
    folder_.write("printtmp.7", "Cheque register\n");
    PagePrinter printer;
    ReportPrinterLayer* previous = report_setPrinterLayer(&printer);
    EXPECT_EQ(deliver("<Local>"), 1);
    // The earlier layer goes back before the local printer object goes out of scope, since the
    // writer keeps only a pointer.
    report_setPrinterLayer(previous);
    EXPECT_NE(printer.page.find("Cheque register"), std::string::npos);
    EXPECT_FALSE(printer.raw);
    EXPECT_FALSE(exists("viewer.rec"));
}

// Window steps that report an export already open in a window of the given kind.
class OpenWindow : public SessionWindowSteps {
public:
    explicit OpenWindow(int kind) : kind_(kind) {}
    // Answers with the fixed kind whatever is asked, and keeps the question so that the test can
    // check title and flags together.
    int findWindowByTitle(const char* text, int flags) override {
        asked = std::string(text) + "|" + std::to_string(flags);
        return kind_;
    }
    std::string asked;

private:
    int kind_;
};

TEST_F(ReportDeliveryTest, PdfViewOnTheMakersOwnServers) {
    folder_.write("Stubs.pdf", "%PDF-1.4 stubs");
    SessionSettings settings;
    // This matches the session's server set in SetUp, which is what brings the window check into
    // play.
    settings.internalTestServers = {"127.0.0.1"};
    session_setSettings(settings);
    g_session.sessionState = 2;
    OpenWindow viewer(3);
    session_setWindowSteps(&viewer);
    // Kind 3 means that a viewer already shows the document. The copy, with the user's name in
    // front, is still made, but no second viewer is started.
    EXPECT_EQ(pdfview_open("Stubs.pdf", "Stubs.pdf", 2, 0, 0), 1);
    EXPECT_EQ(viewer.asked, "Stubs.pdf|4");
    EXPECT_EQ(folder_.read("tmpdata/jdoe/jdoe-Stubs.pdf"), "%PDF-1.4 stubs");
    EXPECT_FALSE(exists("viewer.rec")) << "the viewer already shows it";

    OpenWindow other(1);
    session_setWindowSteps(&other);
    // Kind 1 brings a warning and does not stop the call: the viewer starts all the same, on the
    // file as named and not on a copy.
    EXPECT_EQ(pdfview_open("Stubs.pdf", "Stubs.pdf", 0, 0, 0), 1);
    // Both window objects are local, so the session must let go of them before they are destroyed.
    session_setWindowSteps(nullptr);
    session_setSettings(SessionSettings{});
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Warning, PDF export file is already open."});
    EXPECT_EQ(started("viewer"), (std::vector<std::string>{"-restrict", "Stubs.pdf", "pass=unset"}));
}

TEST(DeliveryTextTest, FileNamePartsFromSubjects) {
    struct Case {
        std::string text;
        std::string part;
    };
    // Path separators, colons and control characters each become an underscore, and so does a dot
    // in first place, while later dots stay. So "../../etc/passwd" turns into "_._.._etc_passwd",
    // which can no longer leave its folder. The result is cut at 100 characters.
    const Case cases[] = {
        {"Cheque Stubs", "Cheque Stubs"},
        {"", "report"},
        {"../../etc/passwd", "_._.._etc_passwd"},
        {"C:\\pay\\run", "C__pay_run"},
        {".hidden", "_hidden"},
        {std::string("tab\there\x7f", 9), "tab_here_"},
        {std::string(150, 'x'), std::string(100, 'x')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(delivery_fileNamePart(c.text), c.part) << c.text;
}

TEST(DeliveryTextTest, EmailCharacterRules) {
    struct Case {
        const char* text;
        EmailField field;
        bool allowed;
    };
    // The three fields differ: a blank is refused in an address but accepted in an attachment
    // name, and a slash is refused in both. A subject may hold a comma and a question mark, but no
    // apostrophe and no byte beyond ASCII. The backquote is allowed in an address, which suits the
    // replacement made for apostrophes in the mail command.
    const Case cases[] = {
        {"a.b-c_d@x.ca", EmailAddressField, true},   {"a b@x.ca", EmailAddressField, false},
        {"a;b@x.ca", EmailAddressField, false},      {"a/b@x.ca", EmailAddressField, false},
        {"[a]^`{}~@x.ca", EmailAddressField, true},  {"Cheque Stubs", EmailAttachmentField, true},
        {"Stubs/2026", EmailAttachmentField, false}, {"Stubs, 2026?", EmailSubjectField, true},
        {"Bob's", EmailSubjectField, false},         {"caf\xe9", EmailSubjectField, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(email_textAllowed(c.text, c.field), c.allowed) << c.text;
}

} // namespace
