// The documents program's classes without a window: the listing, the periods, the mail records
// and the two senders.
#include "cabinetdocuments.h"
#include "cabinetmail.h"
#include "emailoptions.h"

#include "datetext.h"
#include "hostconnection.h"
#include "scriptedmessages.h"
#include "scriptedserver.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Struct tm counts years from 1900 and months from 0, so February 2026 becomes 126 and 1. Noon
// keeps the calendar day clear of a shift by an hour, and -1 lets mktime work out daylight saving
// itself.
time_t localMoment(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Gives each test a fixed date, a small data folder for client 01 and two employees. Stub files
// are named by date and payment number, slip files by year, each in a folder per employee.
class CabinetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The relative periods depend on this day: the current month is February 2026, the last
        // month January 2026, and the last year 2025.
        date_setNow(localMoment(2026, 2, 10));
        // The one .txt file repeats payment 1234 under another name; no expected listing contains
        // it twice, so it must be passed over.
        for (const char* f : {"PAYSTUBS.01/00042/20260115-1234.pdf", "PAYSTUBS.01/00042/20260205-1240.pdf",
                              "PAYSTUBS.01/00042/20251220-1200.pdf", "PAYSTUBS.01/00042/20250110-1100.pdf",
                              "PAYSTUBS.01/00042/0115C6-1234.txt", "PAYSTUBS.01/00007/20260115-1235.pdf",
                              "PAYT4s.01/00042/2025.pdf", "PAYT4s.01/00042/2024.pdf", "PAYT4s.01/00007/2025.pdf"}) {
            fs::create_directories((data.path() / f).parent_path());
            data.write(f, "%PDF-1.4\n");
        }
        employees = {{"00007", "Gill, Grace", "grace@example.com"}, {"00042", "Public, Jane", "jane@example.com"}};
    }
    // Replaces the fixed date, so that it does not carry over into later tests.
    void TearDown() override { date_setNow(0); }

    // Turns a listing into short texts that can be compared at once, such as "00042 0205C6 1240"
    // for a stub or "00042 2025" for a slip.
    std::vector<std::string> rows(const CabinetQuery& q) {
        std::vector<std::string> out;
        for (const CabinetDocument& d : cabinet_list(data.dir(), "01", employees, q).documents)
            out.push_back(d.number + " " + (d.kind == 'S' ? d.date + " " + d.paymentId : d.year));
        return out;
    }
    TempFolder data;
    std::vector<CabinetEmployee> employees;
};

// Dates in a listing are month, day and a two-character year: 20260115 comes back as 0115C6 and
// 20251220 as 1220C5. Expected rows go by employee and then by time, so under "A" 1220C5 stands
// before 0115C6 although it sorts after it as text.
TEST_F(CabinetTest, StubsByPeriodAndSlipsByYear) {
    struct Case {
        const char* period;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"M", {"00042 0205C6 1240"}},
        {"L", {"00007 0115C6 1235", "00042 0115C6 1234"}},
        {"Y", {"00007 0115C6 1235", "00042 0115C6 1234", "00042 0205C6 1240"}},
        {"N", {"00042 0110C5 1100", "00042 1220C5 1200"}},
        {"0115C6", {"00007 0115C6 1235", "00042 0115C6 1234"}},
        {"A",
         {"00007 0115C6 1235", "00042 0110C5 1100", "00042 1220C5 1200", "00042 0115C6 1234", "00042 0205C6 1240"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        // The kind is not set, so these cases also rely on a new query asking for pay stubs.
        CabinetQuery q;
        cabinet_periodBounds(c.period, &q.from, &q.to);
        EXPECT_EQ(rows(q), c.want);
    }
    // The bounds are plain numbers of year, month and day, so dates can be compared as integers.
    long from = 0, to = 0;
    cabinet_periodBounds("N", &from, &to);
    EXPECT_EQ(from, 20250101);
    EXPECT_EQ(to, 20251231);

    // In February 2026 the list starts with 2025, the year before, and not with the current one.
    // The window preselects this first entry.
    EXPECT_EQ(cabinet_t4Years(), (std::vector<int>{2025, 2024}));
    CabinetQuery t4;
    t4.kind = 'T';
    t4.year = "2025";
    EXPECT_EQ(rows(t4), (std::vector<std::string>{"00007 2025", "00042 2025"}));
    // Without a year the slips of all years come, the older first within an employee.
    t4.year.clear();
    EXPECT_EQ(rows(t4), (std::vector<std::string>{"00007 2025", "00042 2024", "00042 2025"}));

    // Only the employees passed in are listed, and the address in each document comes from them,
    // not from the folder. Index 1 is the slip of 2025, because 2024 sorts before it.
    const CabinetListing one = cabinet_list(data.dir(), "01", {employees[1]}, t4);
    ASSERT_EQ(one.documents.size(), 2u);
    EXPECT_EQ(one.documents[1].path, data.file("PAYT4s.01/00042/2025.pdf"));
    EXPECT_EQ(one.documents[1].email, "jane@example.com");
    // A missing folder gives nothing.
    EXPECT_TRUE(cabinet_list(data.dir(), "02", employees, t4).documents.empty());
}

TEST_F(CabinetTest, FiveHundredDocumentsAtMost) {
    // Numbers 0000 to 0500 make 501 files, one more than the limit, which is the smallest count
    // that must set the truncated flag.
    for (int i = 0; i < 501; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "PAYSTUBS.01/00099/20260101-%04d.pdf", i);
        fs::create_directories((data.path() / name).parent_path());
        data.write(name, "%PDF");
    }
    const CabinetListing l = cabinet_list(data.dir(), "01", {{"00099", "Many", ""}}, CabinetQuery{});
    EXPECT_EQ(l.documents.size(), 500u);
    EXPECT_TRUE(l.truncated);
}

TEST(CabinetMail, BodyHeaderAndRecords) {
    // An empty template falls back to a standard text that names the kind of document. The name is
    // escaped for HTML, so an ampersand or angle bracket in it cannot change the markup.
    EXPECT_EQ(cabinet_bodyText("", 'T', "O'Neil & <Sons>"),
              "<br>Dear O&#39;Neil &amp; &lt;Sons&gt;<br>Please see attached T4 Slip<br><br>");
    // The placeholder is replaced by the name and the line feed is dropped, while the break tag
    // stays.
    EXPECT_EQ(cabinet_bodyText("Hello %employeeName%<br>\nBye", 'S', "Jane"), "Hello Jane<br>Bye");
    EXPECT_EQ(cabinet_bodyFile("X"), "<html><body>\nX</body></html>\n");

    CabinetMail mail;
    mail.subject = "Jane's Payment Slip Attached";
    mail.sender = "pay@example.com";
    mail.recipient = "jane@example.com";
    mail.attachments = {"a.pdf", "b.pdf"};
    const std::string h = cabinet_mailHeader(mail, true);
    // The header has a fixed size. The texts start 81 bytes apart, at 0, 81 and 162, which leaves
    // room for 80 characters and a closing zero; the bytes from 420 to the end, 544 - 420 = 124,
    // must be zero. The apostrophe in the subject arrives as a backquote.
    ASSERT_EQ(h.size(), 544u);
    EXPECT_EQ(std::string(h.c_str()), "Jane`s Payment Slip Attached");
    EXPECT_EQ(std::string(h.c_str() + 81), "pay@example.com");
    EXPECT_EQ(std::string(h.c_str() + 162), "jane@example.com");
    EXPECT_EQ(h[243], '\0');
    int32_t hasBody = 0, count = 0;
    // The two numbers are copied out because a position in a string's buffer need not be aligned
    // for an int32_t.
    std::memcpy(&hasBody, h.data() + 408, 4);
    std::memcpy(&count, h.data() + 416, 4);
    EXPECT_EQ(hasBody, 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(h.substr(420), std::string(124, '\0')) << "no in-memory references";
    const std::string r = cabinet_mailRecord(16, "/srv/qor/x.pdf");
    // A record starts with its type number and holds the path from byte 4, again in a fixed size.
    ASSERT_EQ(r.size(), 168u);
    EXPECT_EQ(r[0], 16);
    EXPECT_EQ(std::string(r.c_str() + 4), "/srv/qor/x.pdf");

    g_session.winBasePath = "C:\\QOR";
    g_session.unixBasePath = "/srv/qor";
    // The server sees the same files under another root, so the Windows base is swapped for the
    // Unix one and the backslashes are turned. The marker in double angle brackets stands for that
    // root too.
    EXPECT_EQ(cabinet_serverPath("C:\\QOR\\PAY\\PAYT4s.01\\00042\\2025.pdf"), "/srv/qor/PAY/PAYT4s.01/00042/2025.pdf");
    EXPECT_EQ(cabinet_serverPath("<<QOR>>/PAY/x.pdf"), "/srv/qor/PAY/x.pdf");
    // The session is global, so it is reset here for the tests that follow.
    g_session = SessionEnvironment{};

    for (const char* good : {"jane@example.com", "a.b-c@d.ca"})
        EXPECT_TRUE(cabinet_addressValid(good)) << good;
    for (const char* bad : {"", "jane", "a@b@c", "jane@example.com\nBcc: x@y", "a b@c.d"})
        EXPECT_FALSE(cabinet_addressValid(bad)) << bad;
}

// Combining takes at least two documents and a single recipient. Thirteen are too many, except
// with payroll alone, which in turn hides the plain Send button. A remote session hides the button
// for the user's own program. A single document shows the combined choice checked but disabled.
TEST(CabinetMail, OptionStates) {
    struct Case {
        const char* name;
        int count;
        const char* recipient;
        bool payAlone, remote;
        bool enabled, checked;
        const char* text;
        bool send, using_, cancel;
    };
    const std::string one = "One Email - Combine selected attachments into one email and send to ";
    const std::vector<Case> cases = {
        {"one document", 1, "jane@example.com", false, false, false, true, "jane@example.com", true, true, true},
        {"two of one employee", 2, "jane@example.com", false, false, true, true, "jane@example.com", true, true, true},
        {"two of two", 2, "MULTIPLE", false, false, false, false, "one Employee", true, true, true},
        {"thirteen", 13, "jane@example.com", false, false, false, false, "(too many selected)", true, true, true},
        {"thirteen payroll-alone", 13, "jane@example.com", true, false, true, true, "jane@example.com", false, true,
         true},
        {"remote session", 2, "jane@example.com", false, true, true, true, "jane@example.com", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EmailOptionState s = emailoptions_state(c.count, c.recipient, c.payAlone, c.remote, "Thunderbird");
        EXPECT_EQ(s.combineEnabled, c.enabled);
        EXPECT_EQ(s.combineChecked, c.checked);
        EXPECT_NE(s.combineText.find(c.text), std::string::npos) << s.combineText;
        EXPECT_EQ(s.showSend, c.send);
        EXPECT_EQ(s.showSendUsing, c.using_);
        EXPECT_EQ(s.showCancel, c.cancel);
        EXPECT_EQ(s.sendUsingText, "Send using Thunderbird");
    }
}

class AdvancedEmailTest : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        // The body file is written under tmpdata relative to the current folder, so the test moves
        // into its own folder to keep it there and find it again.
        fs::current_path(tmp.path());
        HostSettings settings;
        settings.timeoutSeconds = 10;
        host_setSettings(settings);
        g_session.user = "clerk";
        g_session.password = "secret";
        // The user number ends the names of the files written later, emailtmp.7 and qorq.7.
        g_session.userId = 7;
        g_session.unixBasePath = "/srv/qor";
        g_session.winBasePath = "C:\\QOR";
        mail.subject = "Payment Slip Attached";
        mail.sender = "pay@example.com";
        mail.recipient = "jane@example.com";
        mail.body = cabinet_bodyText("", 'S', "Public, Jane");
        mail.attachments = {"C:\\QOR\\PAY\\PAYSTUBS.01\\00042\\20260115-1234.pdf"};
    }
    void TearDown() override {
        host_setSettings(HostSettings{});
        g_session = SessionEnvironment{};
        // TearDown runs before the members are destroyed, so the process has left the temporary
        // folder by the time that object goes.
        fs::current_path(old);
    }
    // Scripts the server's side: login, prompt, then an answer to each of the three lines of
    // command, argument and header size. The caller picks the last of these answers.
    static ScriptedServer::Script exchange(const std::string& sizeReply) {
        ScriptedServer::Script s = ScriptedServer::login("Welcome\r\n");
        for (auto step : {ScriptedServer::say("qor>"), ScriptedServer::hear(), ScriptedServer::say("ok\r\n"),
                          ScriptedServer::hear(), ScriptedServer::say("ok\r\n"), ScriptedServer::hear(),
                          ScriptedServer::say(sizeReply)})
            s.push_back(step);
        // After an error the client is expected to stop, so the script ends here and waits for no
        // header.
        if (sizeReply.rfind("Error:", 0) == 0)
            return s;
        // The header carries no line feed: it arrives with the next size line.
        for (auto step : {ScriptedServer::say("ok\r\n"), ScriptedServer::hear(), ScriptedServer::say("ok\r\n"),
                          ScriptedServer::say("sent\r\n")})
            s.push_back(step);
        return s;
    }
    TempFolder tmp;
    fs::path old;
    ScriptedMessages messages;
    CabinetMail mail;
};

TEST_F(AdvancedEmailTest, TheServerGetsTheHeaderTheBodyAndTheAttachments) {
    ScriptedServer server({exchange("ok\r\n")});
    g_session.server = "127.0.0.1";
    g_session.serverPort = server.port();
    ASSERT_TRUE(cabinet_sendAdvancedEmail(mail));
    // The server records the last line once the connection closed.
    for (int waited = 0; waited < 400 && server.lines().size() < 7; ++waited)
        ::usleep(50000);
    const std::vector<std::string> lines = server.lines();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "clerk");
    EXPECT_EQ(lines[2], "advancedEmail");
    EXPECT_EQ(lines[3], "inv");
    EXPECT_EQ(lines[4], "544");
    EXPECT_EQ(lines[5], cabinet_mailHeader(mail, true) + "168");
    // The first record announces the body file as type 2, the second the attachment as type 16,
    // with its path already in the server's form. Neither ends in a line feed, so the closing
    // "bye" lands in the same line.
    const std::string records = cabinet_mailRecord(2, "emailtmp.7") +
                                cabinet_mailRecord(16, "/srv/qor/PAY/PAYSTUBS.01/00042/20260115-1234.pdf");
    EXPECT_EQ(lines[6], records + "bye");
    EXPECT_EQ(tmp.read("tmpdata/clerk/emailtmp.7"),
              "<html><body>\n<br>Dear Public, Jane<br>Please see attached Payment Slip<br><br></body></html>\n");
    struct stat st {};
    ASSERT_EQ(::stat(tmp.file("tmpdata/clerk/emailtmp.7").c_str(), &st), 0);
    // The mask covers the rights of group and others: only the owner may read the mail text left
    // on disk.
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(AdvancedEmailTest, AnErrorReplyFailsTheSending) {
    ScriptedServer server({exchange("Error: mail is not set up\r\n")});
    g_session.server = "127.0.0.1";
    g_session.serverPort = server.port();
    EXPECT_FALSE(cabinet_sendAdvancedEmail(mail));
    // The server's line reaches the user as it was sent, without its line ending.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error: mail is not set up"});
}

class OwnProgramTest : public AdvancedEmailTest {
protected:
    void SetUp() override {
        AdvancedEmailTest::SetUp();
        fs::create_directories(tmp.path() / "bin");
        tmp.write("bin/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                       tmp.file("xdg.rec") + "'\nexit ${XDG_FAKE_EXIT:-0}\n");
        ::chmod(tmp.file("bin/xdg-email").c_str(), 0755);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        setenv("PATH", (tmp.file("bin") + ":" + oldPath).c_str(), 1);
        // The base fixture's attachment is a Windows path meant for the server; a local program
        // needs files that exist here.
        mail.attachments = {tmp.file("a.pdf"), tmp.file("b.pdf")};
        tmp.write("a.pdf", "%PDF-A");
        tmp.write("b.pdf", "%PDF-B");
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        unsetenv("XDG_FAKE_EXIT");
        AdvancedEmailTest::TearDown();
    }
    std::string oldPath;
};

TEST_F(OwnProgramTest, OneAttachArgumentPerDocument) {
    ASSERT_TRUE(cabinet_ownProgramInstalled());
    ASSERT_TRUE(cabinet_sendOwnProgram(mail));
    const std::string rec = tmp.read("xdg.rec");
    // Each document gets its own attach option, and the recipient comes last.
    EXPECT_EQ(rec, "--utf8\n--subject\nPayment Slip Attached\n--body\n" + mail.body + "\n--attach\n" +
                       tmp.file("a.pdf") + "\n--attach\n" + tmp.file("b.pdf") + "\njane@example.com\n");
    // A nonzero exit code must count as a failure and be reported. The record was read before this
    // second run, which appends to the same file.
    setenv("XDG_FAKE_EXIT", "3", 1);
    EXPECT_FALSE(cabinet_sendOwnProgram(mail));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Sending Failed"});
}

TEST_F(OwnProgramTest, TheLocalQueueGetsOneRequestPerAttachment) {
    fs::create_directories(tmp.path() / "queue");
    // With a queue folder set, the mail goes there as requests and xdg-email is not run, which the
    // missing xdg.rec confirms at the end.
    g_session.remoteQueue = tmp.file("queue");
    ASSERT_TRUE(cabinet_sendOwnProgram(mail));
    const std::string text = tmp.read("queue/qorq.7");
    int requests = 0;
    // Stepping on by eight characters moves past the start of the tag just found, so the same one
    // is not counted again.
    for (size_t at = 0; (at = text.find("<ACTION>Email</ACTION>", at)) != std::string::npos; at += 8)
        ++requests;
    EXPECT_EQ(requests, 2) << text;
    EXPECT_NE(text.find("<FILE>a.pdf</FILE>"), std::string::npos);
    EXPECT_NE(text.find("<FILE>b.pdf</FILE>"), std::string::npos);
    // The requests name the files without a folder, so the attachments themselves have to lie
    // beside them in the queue.
    EXPECT_TRUE(fs::exists(tmp.path() / "queue" / "a.pdf"));
    EXPECT_TRUE(fs::exists(tmp.path() / "queue" / "b.pdf"));
    EXPECT_FALSE(fs::exists(tmp.file("xdg.rec")));
}

} // namespace
