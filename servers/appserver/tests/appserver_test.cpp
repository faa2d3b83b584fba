// The server's conversations, spoken to by the programs' own server connection.
#include "appserverfixture.h"
#include "appsettings.h"
#include "hostconnection.h"
#include "isam.h"
#include "mailer.h"
#include "payrollfixture.h"
#include "process.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "testcups.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each case runs on its own connection: log in, replay the steps, close. The mail case also leaves
// files behind, which are checked after the loop, so the cases after it must not send a mail of
// their own.
TEST_F(AppServerTest, SpeaksEachConversationAsTheProgramsExpect) {
    ASSERT_TRUE(start()) << log();
    folder.write("print/printtmp.7", "\033*p0x0YSTUB\f");
    // A step holds the text the server must send and the program's answer to it; a null answer
    // means there is nothing to reply. The blanks after a prompt's colon belong to the text, one
    // after Username and two after Password.
    const std::vector<Step> login = {{0, "QOR application server ready", nullptr},
                                     {11, "Username: ", "clerk"},
                                     {12, "Password:  ", "clerk-pass"},
                                     {0, "Welcome clerk", nullptr}};
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // In the mail case setreturnemail comes before printfile on the same connection, because the
    // return address is kept by the conversation and ends up in that mail's Reply-To. The refused
    // requests answer with one line and, where a further step follows, the prompt comes back, so
    // an error does not end the conversation.
    const Case cases[] = {
        {"mail with a return address",
         {{5, "qor>", "setreturnemail"},
          {0, "Return address:", "boss@example.com"},
          {3, "ok", nullptr},
          {5, "qor>", "printfile"},
          {0, "File:", "printtmp.7"},
          {0, "Printer:", "/usr/bin/qormail 'Pay Stubs' 'clerk@example.com' 'Pay Stubs' PDF"},
          {0, "Module:", "pay"},
          {0, "OK mailed Pay Stubs.pdf to clerk@example.com", nullptr},
          {5, "qor>", nullptr}}},
        {"unknown command",
         {{5, "qor>", "mailEverything"}, {0, "Unknown Command", nullptr}, {5, "qor>", nullptr}}},
        {"stored documents' mail with a header of another length",
         {{5, "qor>", "advancedEmail"},
          {0, "Module:", "inv"},
          {0, "Header length:", "540"},
          {0, "Error: the header is 544 bytes, not 540", nullptr},
          {5, "qor>", nullptr}}},
        {"missing print file",
         {{5, "qor>", "printfile"},
          {0, "File:", "../printtmp.7"},
          {0, "Printer:", "laser"},
          {0, "Module:", "pay"},
          {0, "Error: the name ../printtmp.7 is not a file of the server's folder", nullptr}}},
    };
    for (const Case& c : cases) {
        CHostConnection host;
        ASSERT_EQ(host.Connect("127.0.0.1", port), 0) << c.name;
        speak(host, login, c.name);
        speak(host, c.steps, c.name);
        host.OpenSession(1);
    }
    // The mail went to the mail transfer agent with the PDF of the print file attached.
    EXPECT_EQ(folder.read("bin/sendmail.args"), "-t -i\n");
    std::string message = folder.read("bin/sendmail.message");
    for (const char* header :
         {"From: payroll@example.com\r\n", "To: clerk@example.com\r\n", "Reply-To: boss@example.com\r\n",
          "Subject: Pay Stubs\r\n", "Content-Type: application/pdf; name=\"Pay Stubs.pdf\""})
        EXPECT_NE(message.find(header), std::string::npos) << header << " in\n" << message.substr(0, 600);
    // The five bytes %PDF- fill six base 64 characters and four bits of the seventh. The last two
    // bits come from the version digit that follows, and they are zero for 0 to 9, so the seventh
    // character is 0 whatever the digit.
    EXPECT_NE(message.find("JVBERi0"), std::string::npos) << "the attachment is a PDF (%PDF- in base 64)";
    // The extension is added to the whole name, so printtmp.7 becomes printtmp.7.PDF and the print
    // file keeps its own name.
    EXPECT_TRUE(fs::exists(folder.file("print/printtmp.7.PDF")));
    EXPECT_EQ(log().find("clerk-pass"), std::string::npos) << "no password in the log";
}

TEST_F(AppServerTest, RequestsOfTheReportEngineAndAWrongPassword) {
    ASSERT_TRUE(start()) << log();
    // The print file holds a reset, an orientation escape, a text one inch from the left and the
    // top, and a rule of 600 by 6 dots, which is 2 inches wide at 300 dots an inch. The form feed
    // ends its one page. The orientation escape is the one the reader skips.
    folder.write("print/printtmp.3", "\033E\033&l1O\033*p300x300YGROSS PAY\033*p0x400Y\033*c600a6b0P\f");
    ScriptedMessages messages;

    CHostConnection host;
    // The connection is not opened beforehand; the request does that itself. Unlike a print
    // request it is given no user or password, and it returns 1 when the PDF has been made.
    EXPECT_EQ(host_convertRequest(host, "printtmp.3", "pay"), 1);
    ASSERT_TRUE(fs::exists(folder.file("print/printtmp.3.PDF")));
    // Searching backwards from position 0 can match nowhere but at the start, so this is a test
    // for a prefix.
    EXPECT_EQ(folder.read("print/printtmp.3.PDF").rfind("%PDF-", 0), 0u);
    // The skipped escape is logged without its value: ESC&l1O counts under ESC&lO, so the same
    // escape with other values would add to one count.
    EXPECT_NE(log().find("converted " + folder.file("print/printtmp.3") +
                         ": 1 pages, 1 escapes skipped: ESC&lO x1"),
              std::string::npos)
        << log();

    HostPrintRequest mail;
    mail.fileName = "printtmp.3";
    // No format follows the last quoted name, and the report then goes out as plain text with .txt
    // added to the attachment's name.
    mail.printer = "/usr/bin/qormail 'Report' 'a@example.com' 'Report' ";
    mail.moduleKey = "pay";
    EXPECT_EQ(host_printRequest(host, "clerk", "clerk-pass", mail), 1);
    // Read before the refused requests below, so the message is the one sent by the accepted
    // request.
    std::string message = folder.read("bin/sendmail.message");
    EXPECT_NE(message.find("Content-Type: text/plain; name=\"Report.txt\""), std::string::npos);

    EXPECT_EQ(host_printRequest(host, "clerk", "wrong", mail), 0);
    // An assertion that stops the test, because back() on an empty list is undefined.
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_NE(messages.texts().back().find("Auth Failed"), std::string::npos);
    // An unknown user gets the same text as a wrong password, so the program cannot tell which of
    // the two was at fault. The server's log names the account.
    EXPECT_EQ(host_printRequest(host, "nobody", "clerk-pass", mail), 0);
    EXPECT_NE(messages.texts().back().find("Auth Failed"), std::string::npos);
    EXPECT_NE(log().find("log-in refused for nobody"), std::string::npos);
}

TEST_F(AppServerTest, PrintsThroughTheSpooler) {
    TestCups cups({"laser"});
    // A machine that cannot run a scheduler reports the test as skipped instead of failed.
    if (!cups.running())
        GTEST_SKIP() << "no CUPS scheduler of our own: " << cups.reason();
    // The CUPS library reads CUPS_SERVER from its process's environment, so the address has to be
    // handed over when the server is started.
    ASSERT_TRUE(start("", {"CUPS_SERVER=" + cups.socket()})) << log();
    std::string pcl = "\033E\033*p0x0YCHEQUE\f";
    folder.write("print/printtmp.9", pcl);
    CHostConnection host;
    HostPrintRequest request;
    request.fileName = "printtmp.9";
    request.printer = "laser";
    request.moduleKey = "pay";
    EXPECT_EQ(host_printRequest(host, "clerk", "clerk-pass", request), 1);
    // The scheduler prints after the request has returned, hence the wait for as many bytes as
    // were sent. The comparison is byte for byte: the escapes must reach the printer unchanged,
    // with nothing added or converted.
    EXPECT_EQ(cups.waitForOutput("laser", pcl.size()), pcl);
    EXPECT_NE(log().find("printed printtmp.9 on laser"), std::string::npos) << log();
}

TEST_F(AppServerTest, RunsOnlyScriptsOfItsFolder) {
    // The script shows its first two arguments, the second in brackets, so that the output reveals
    // where the argument line was split.
    folder.write("scripts/scripts",
                 "#!/bin/sh\necho Windows Start\necho \"ran $1 [$2]\"\necho QORSTATUS=done\n");
    folder.write("scripts/failing", "#!/bin/sh\necho trying\nexit 3\n");
    folder.write("scripts/plain", "#!/bin/sh\necho never\n");
    fs::permissions(folder.file("scripts/scripts"), fs::perms::owner_all);
    fs::permissions(folder.file("scripts/failing"), fs::perms::owner_all);
    // Readable and writable but not executable: the server must refuse it with the same words as a
    // script that does not exist, and its echo must not appear.
    fs::permissions(folder.file("scripts/plain"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(start()) << log();
    struct Case {
        const char* script;
        const char* arguments;
        std::vector<std::string> lines;
    };
    // The quoted part of the argument line arrives as one argument without its quotes: /srv/pre
    // "month end" gives $1 = /srv/pre and $2 = month end. After a script that ends with 0 the
    // server adds OK. After one that ends with 3 it keeps the output so far and adds a status line
    // with the number.
    const Case cases[] = {
        {"scripts",
         "/srv/pre \"month end\"",
         {"Windows Start", "ran /srv/pre [month end]", "QORSTATUS=done", "OK"}},
        {"failing", "", {"trying", "QORSTATUS=ERROR Error: failing ended with status 3"}},
        {"../../bin/sh", "-c id", {"QORSTATUS=ERROR Error: ../../bin/sh is not a script of this server"}},
        {"/bin/sh", "", {"QORSTATUS=ERROR Error: /bin/sh is not a script of this server"}},
        {"plain", "", {"QORSTATUS=ERROR Error: plain is not a script of this server"}},
        {"missing", "", {"QORSTATUS=ERROR Error: missing is not a script of this server"}},
    };
    for (const Case& c : cases) {
        CHostConnection host;
        // OpenSession(0) opens the connection and returns 0 when that worked; OpenSession(1)
        // closes it again.
        ASSERT_EQ(host.OpenSession(0), 0) << c.script;
        ASSERT_EQ(host.Login("clerk", "clerk-pass"), 0) << c.script;
        speak(host, {{5, "qor>", "runscript"}, {0, "Script:", c.script}, {0, "Arguments:", c.arguments}},
              c.script);
        std::vector<std::string> got;
        char line[CHostConnection::kLineSize];
        // The count is tested first, so no further read is started once the expected lines are in;
        // such a read could wait for a line that never comes.
        while (got.size() < c.lines.size() && host.ReadLine(line, 0) > 0)
            got.push_back(line);
        EXPECT_EQ(got, c.lines) << c.script;
        host.OpenSession(1);
    }
    EXPECT_NE(log().find("runscript refused: ../../bin/sh"), std::string::npos);
}

TEST_F(AppServerTest, ServiceAccountsAnswerInformationAndClientCopies) {
    // The extension is the client's number. Client 01 has two files, which gives the "Copied 2
    // files" below, and the file of client 02 must stay out of that count.
    folder.write("pay/paymast.01", "MASTER");
    folder.write("pay/payytd.01", "YTD");
    folder.write("pay/paymast.02", "OTHER CLIENT");
    // Settings that begin with info. are handed on in the information answer under the rest of
    // their name: info.UpdateUser=updates is sent as UpdateUser=updates.
    ASSERT_TRUE(start("info.UpdateUser=updates\ninfo.DefaultUserID=500\n")) << log();

    // Collects lines up to and including the one that begins with END. It also stops when a read
    // gives nothing more, so a caller has to check that the last line really is END.
    auto readUntilEnd = [](CHostConnection& host) {
        std::vector<std::string> lines;
        char line[CHostConnection::kLineSize];
        while (host.ReadLine(line, 0) > 0) {
            lines.push_back(line);
            if (lines.back().rfind("END", 0) == 0)
                break;
        }
        return lines;
    };
    CHostConnection host;
    ASSERT_EQ(host.OpenSession(0), 0);
    // The account decides the conversation: after this log-in the server sends its information
    // without being asked, while qorcopy below is led through the questions of a copy.
    ASSERT_EQ(host.Login("info", "info"), 0);
    std::vector<std::string> info = readUntilEnd(host);
    host.OpenSession(1);
    // Each line is looked for anywhere in the answer, so neither the order nor additional lines
    // matter.
    for (const std::string& expected :
         {std::string("Lumden Version:3"), std::string("Server Version=2.110"),
          "scriptpath=" + folder.file("scripts"), std::string("UpdateUser=updates"),
          std::string("DefaultUserID=500"), std::string("END")})
        EXPECT_NE(std::find(info.begin(), info.end(), expected), info.end()) << expected;

    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* last;
        const char* copied; // a file that must hold "MASTER" afterwards, or null
    };
    // Kept in a named string so that the pointer taken from it below stays valid while the cases
    // run.
    const std::string backupPath = folder.file("backup/month");
    // Style L copies within the module's folder and changes the number, so paymast.01 becomes
    // paymast.05. Style B copies to the module's folder under backup, where the same number is
    // allowed because the folder differs. Style C asks one more question, the path, and accepts it
    // only inside the backup folder. Style L from 01 to 01 would make each file its own target and
    // is refused.
    const Case cases[] = {
        {"local copy to client 05",
         {{0, "Module:", "pay"}, {0, "Client:", "01"}, {0, "Backup client:", "05"}, {0, "Style:", "L"}},
         "Copied 2 files",
         "pay/paymast.05"},
        {"backup folder",
         {{0, "Module:", "pay"}, {0, "Client:", "01"}, {0, "Backup client:", "01"}, {0, "Style:", "B"}},
         "Copied 2 files",
         "backup/pay/paymast.01"},
        {"path inside the backup folder",
         {{0, "Module:", "pay"},
          {0, "Client:", "01"},
          {0, "Backup client:", "07"},
          {0, "Style:", "C"},
          {0, "Path:", backupPath.c_str()}},
         "Copied 2 files",
         "backup/month/paymast.07"},
        {"path outside the backup folder",
         {{0, "Module:", "pay"},
          {0, "Client:", "01"},
          {0, "Backup client:", "07"},
          {0, "Style:", "C"},
          {0, "Path:", "/tmp"}},
         "Error: the path /tmp is not inside the server's backup folder",
         nullptr},
        {"same client",
         {{0, "Module:", "pay"}, {0, "Client:", "01"}, {0, "Backup client:", "01"}, {0, "Style:", "L"}},
         "Error: the backup client is the client itself",
         nullptr},
    };
    for (const Case& c : cases) {
        CHostConnection copy;
        ASSERT_EQ(copy.OpenSession(0), 0) << c.name;
        ASSERT_EQ(copy.Login("qorcopy", "copy-pass"), 0) << c.name;
        speak(copy, c.steps, c.name);
        std::vector<std::string> lines = readUntilEnd(copy);
        copy.OpenSession(1);
        // The outcome is the line before END. With fewer than two lines the unsigned size() - 2
        // would wrap round to a huge index.
        ASSERT_GE(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[lines.size() - 2], c.last) << c.name;
        EXPECT_EQ(lines.back(), "END") << c.name;
        if (c.copied) {
            EXPECT_EQ(folder.read(c.copied), "MASTER") << c.name;
        }
    }
    // A finished copy leaves no .part file beside the client's files.
    EXPECT_FALSE(fs::exists(folder.file("pay/paymast.05.part")));
}

TEST_F(AppServerTest, StreamsTheEntriesOfASearchIndex) {
    const std::string index = folder.file("pay/paynidx.01");
    // The index is built here with the ISAM calls, under file number 7, and its keys are padded
    // with blanks to the length of 10 given here.
    ASSERT_EQ(CREIDX(7, index.c_str(), 10, 0, 0, 0, 0, ISAM_SHARED), 0);
    struct Entry {
        const char* key;
        long address;
    };
    // The addresses do not rise with the keys (384, 128, 256), so the expected lines show that
    // entries come in the order of their keys and not of their addresses.
    for (const Entry& e : {Entry{"JONES     ", 384}, Entry{"SMITH     ", 128}, Entry{"SMYTHE    ", 256}})
        ASSERT_EQ(ADDKEY(7, e.key, e.address, 0), 0);
    // Closed before the server starts, so that the server opens a finished index and not one this
    // process still holds.
    CLSFIL(7, 0);
    ASSERT_TRUE(start()) << log();
    struct Case {
        const char* name;
        const char* index;
        const char* key;
        const char* count;
        std::vector<std::string> lines;
    };
    // An entry is sent as its address, a tab and the key without its padding. The fourth value can
    // carry flags as well as a count: with 18 the key sm is raised to SM before the walk, and with
    // 17 ?one finds JONES in spite of the case. END[QOR] closes the answer even when nothing
    // matched or the index was refused.
    const Case cases[] = {
        {"prefix", "paynidx.01", "SM", "10", {"128\tSMITH", "256\tSMYTHE", "END[QOR]"}},
        {"every key, a count of four", "paynidx.01", "", "4", {"384\tJONES", "128\tSMITH", "256\tSMYTHE", "END[QOR]"}},
        {"flags: a prefix walk upper-cased", "paynidx.01", "sm", "18", {"128\tSMITH", "256\tSMYTHE", "END[QOR]"}},
        {"flags: every key holding the text", "paynidx.01", "?one", "17", {"384\tJONES", "END[QOR]"}},
        {"flags: a pattern with no match", "paynidx.01", "Q", "16", {"END[QOR]"}},
        {"no match", "paynidx.01", "X", "10", {"END[QOR]"}},
        {"outside the folder",
         "../paynidx.01",
         "",
         "10",
         {"Error: the index ../paynidx.01 of pay is not there", "END[QOR]"}},
    };
    for (const Case& c : cases) {
        CHostConnection host;
        ASSERT_EQ(host.OpenSession(0), 0) << c.name;
        ASSERT_EQ(host.Login("reports", "reports-pass"), 0) << c.name;
        char line[CHostConnection::kLineSize];
        // One line has to be taken off the connection after the log-in; left there, it would be
        // counted as the first entry.
        ASSERT_GT(host.ReadLine(line, 0), 0) << c.name;
        // The four values go out together, without waiting for a prompt between them. An empty key
        // is sent as a bare line end, which keeps the count in fourth place.
        for (const char* value : {"pay", c.index, c.key, c.count})
            host.SendText(std::string(value) + "\n");
        std::vector<std::string> got;
        while (host.ReadLine(line, 0) > 0) {
            got.push_back(line);
            if (got.back().rfind("END[QOR]", 0) == 0)
                break;
        }
        EXPECT_EQ(got, c.lines) << c.name;
        host.OpenSession(1);
    }
}

// An SMTP server that takes one message and keeps what it was told.
class SmtpSink {
public:
    // The port is left at 0 so that the system picks a free one, and getsockname then tells which.
    // If binding or listening fails, port() stays 0 and no thread is started, which the test
    // checks before it uses the sink.
    SmtpSink() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 1) != 0)
            return;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, when the socket listens and the port is stored, so the thread and the test
        // do not touch port_ at the same time.
        thread_ = std::thread([this] { serve(); });
    }
    ~SmtpSink() {
        // On Linux this wakes a thread still blocked in accept; without it the join below would
        // wait forever if no client had come.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        // transcript() may have joined the thread already, and a second join would throw.
        // Destroying a thread that was never joined would end the process.
        if (thread_.joinable())
            thread_.join();
    }
    int port() const { return port_; }
    // Waits until the client has quit or hung up, and then reads the text without a lock because
    // its one writer is gone. Call it after the mail request: with no client at all it would wait
    // in accept.
    std::string transcript() {
        if (thread_.joinable())
            thread_.join();
        return transcript_;
    }

private:
    // Serves a single connection as a small state machine: in command mode a line ends with CR LF,
    // in data mode the message ends with a dot on a line of its own. DATA switches to data mode
    // and the end of the message switches back.
    void serve() {
        int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0)
            return;
        // A client that has hung up must give a failed send, not a SIGPIPE that kills the test
        // program.
        auto say = [fd](const char* text) { send(fd, text, std::strlen(text), MSG_NOSIGNAL); };
        say("220 sink\r\n");
        std::string pending;
        bool data = false;
        char chunk[4096];
        while (true) {
            ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            // Received bytes go two ways: pending is used up as lines are recognised, while the
            // transcript keeps the whole conversation for the test.
            pending.append(chunk, static_cast<std::size_t>(n));
            transcript_.append(chunk, static_cast<std::size_t>(n));
            std::size_t end;
            // Works off whatever is complete, as one read may bring several commands or half of
            // one. From "DATA\r" nothing is taken; the "\n" of the next read completes it.
            while ((end = data ? pending.find("\r\n.\r\n") : pending.find("\r\n")) != std::string::npos) {
                std::string line = pending.substr(0, end);
                // The terminator goes as well: 5 bytes after a message, 2 after a command.
                pending.erase(0, end + (data ? 5 : 2));
                if (data) {
                    data = false;
                    say("250 queued\r\n");
                } else if (line == "DATA") {
                    data = true;
                    say("354 go on\r\n");
                } else if (line == "QUIT") {
                    say("221 bye\r\n");
                    close(fd);
                    return;
                } else {
                    // EHLO also ends up here. A single 250 line names no extensions, so the client
                    // goes on without encryption or a log-in.
                    say("250 ok\r\n");
                }
            }
        }
        close(fd);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string transcript_;
};

TEST_F(AppServerTest, MailsThroughAnSmtpServer) {
    // The sink comes before the server because its port is written into the server's settings.
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0);
    ASSERT_TRUE(start("smtp=smtp://127.0.0.1:" + std::to_string(sink.port()) + "\n")) << log();
    folder.write("print/stubs.pdf", "%PDF-1.4 stub copies");
    CHostConnection host;
    HostPrintRequest request;
    request.fileName = "stubs.pdf";
    // With MULTI no attachment name follows the address, and the file is then named after the
    // subject: Stubs.pdf.
    request.printer = "/usr/bin/qormail 'Stubs' 'emp@example.com' MULTI";
    request.moduleKey = "pay";
    request.returnAddress = "office@example.com";
    request.pdfDocument = true;
    EXPECT_EQ(host_printRequest(host, "clerk", "clerk-pass", request), 1);
    std::string said = sink.transcript();
    // The sender in the envelope remains the server's own address; the return address of the
    // request appears in Reply-To alone.
    for (const char* expected : {"MAIL FROM:<payroll@example.com>", "RCPT TO:<emp@example.com>",
                                 "Reply-To: office@example.com", "filename=\"Stubs.pdf\""})
        EXPECT_NE(said.find(expected), std::string::npos) << expected << " in\n" << said.substr(0, 800);
    EXPECT_FALSE(fs::exists(folder.file("bin/sendmail.message"))) << "not through the local agent";
}

TEST_F(AppServerTest, ServesClientsOneAfterTheOtherAndStopsOnSigterm) {
    folder.write("print/printtmp.1", "TEXT\f");
    ASSERT_TRUE(start()) << log();
    ScriptedMessages messages;
    CHostConnection first;
    // One conversation goes ahead of the count, so that descriptors the server opens once and
    // keeps are part of the baseline.
    ASSERT_EQ(host_convertRequest(first, "printtmp.1", "pay"), 1);
    int descriptors = settledDescriptors(0);
    ASSERT_GT(descriptors, 0);
    // Each round holds three conversations: one that succeeds, one refused at the log-in and one
    // that is dropped in silence. A descriptor lost in just one of these kinds would raise the
    // count by five.
    for (int i = 0; i < 5; ++i) {
        CHostConnection host;
        EXPECT_EQ(host_convertRequest(host, "printtmp.1", "pay"), 1) << i;
        HostPrintRequest request;
        request.fileName = "printtmp.1";
        request.printer = "laser";
        EXPECT_EQ(host_printRequest(host, "clerk", "wrong", request), 0) << i;
        // A program that connects and goes away without a word.
        CHostConnection silent;
        ASSERT_EQ(silent.Connect("127.0.0.1", port), 0);
        silent.OpenSession(1);
    }
    CHostConnection last;
    EXPECT_EQ(host_convertRequest(last, "printtmp.1", "pay"), 1);
    EXPECT_EQ(settledDescriptors(descriptors), descriptors) << "no descriptor is left behind by a conversation";

    // Stopped while a program is connected and silent.
    CHostConnection waiting;
    ASSERT_EQ(waiting.Connect("127.0.0.1", port), 0);
    auto begun = std::chrono::steady_clock::now();
    // The server must not wait for the silent client's answer before it ends, and its exit status
    // has to be 0 even so.
    EXPECT_EQ(stop(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(3));
    EXPECT_NE(log().find("stopped"), std::string::npos);
}

TEST_F(AppServerTest, ListensOnAUnixSocketInstead) {
    std::string path = folder.file("server.sock");
    ASSERT_TRUE(start("socket=" + path + "\n")) << log();
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure was zeroed and the last byte is not copied over, so the path stays terminated.
    // A path too long for the field would be cut off and the connect would fail.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::string said;
    char chunk[256];
    // A stream may deliver the greeting in pieces, so reading goes on until the prompt is there or
    // the server closes. The prompt has no line end, so waiting for a full line would not return.
    while (said.find("Username: ") == std::string::npos) {
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        said.append(chunk, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(said, "QOR application server ready\nUsername: ");
    close(fd);
    EXPECT_EQ(stop(), 0);
    EXPECT_FALSE(fs::exists(path)) << "the socket goes with the server";
}

TEST_F(AppServerTest, RefusesSettingsOthersCanRead) {
    std::string settings = folder.file("open.conf");
    folder.write("open.conf", settingsText(""));
    // Set explicitly, because the mode of a newly written file depends on the umask.
    chmod(settings.c_str(), 0644);
    AppServerSettings loaded;
    std::string error;
    EXPECT_FALSE(appserver_loadSettings(settings, loaded, error));
    EXPECT_NE(error.find("0600"), std::string::npos) << error;
    // The same file is accepted once its mode is 0600, which shows that the mode and not the
    // content was the reason for the refusal.
    chmod(settings.c_str(), 0600);
    EXPECT_TRUE(appserver_loadSettings(settings, loaded, error)) << error;
    EXPECT_EQ(loaded.accounts.size(), std::size(kAccounts));

    folder.write("bad.conf", "colour=blue\n");
    // Needed so that the refusal below comes from the unknown setting and not from the file's
    // mode.
    chmod(folder.file("bad.conf").c_str(), 0600);
    EXPECT_FALSE(appserver_loadSettings(folder.file("bad.conf"), loaded, error));
    EXPECT_NE(error.find("unknown setting colour"), std::string::npos) << error;

    // The control file gives the port unless the settings name one.
    folder.write("qor.ctl", "server=127.0.0.1\nserverport=7001\npay=/data/pay/\n");
    folder.write("ctl.conf", "controlfile=" + folder.file("qor.ctl") + "\n");
    chmod(folder.file("ctl.conf").c_str(), 0600);
    // Must hold before the lookup below, since at() throws for a module that is not there. The
    // control file's line pay=/data/pay/ becomes the folder of the module pay.
    ASSERT_TRUE(appserver_loadSettings(folder.file("ctl.conf"), loaded, error)) << error;
    EXPECT_EQ(loaded.port, 7001);
    EXPECT_EQ(loaded.moduleFolders.at("pay"), "/data/pay/");
}

TEST(AppServerPasswords, SaltedHashesCompare) {
    std::string one = appserver_hashPassword("secret", 1000);
    std::string two = appserver_hashPassword("secret", 1000);
    EXPECT_NE(one, two) << "every hash has its own salt";
    // The text carries the method and the number of rounds in front, separated by dollar signs, so
    // hashes made with different numbers of rounds can be stored side by side.
    EXPECT_EQ(one.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_TRUE(appserver_checkPassword("secret", one));
    EXPECT_FALSE(appserver_checkPassword("Secret", one));
    EXPECT_FALSE(appserver_checkPassword("", one));
    // Stored text that cannot be used counts as a wrong password: nothing at all, no fields, zero
    // rounds, and fields that are not base 64.
    for (const char* broken : {"", "secret", "pbkdf2-sha256$0$AAAA$AAAA", "pbkdf2-sha256$1000$!!$??"})
        EXPECT_FALSE(appserver_checkPassword("secret", broken)) << broken;
}

TEST(MailCommand, ReadsTheCommandLineTheProgramsSend) {
    struct Case {
        const char* line;
        bool ok;
        MailCommand expected;
    };
    // Quoted parts are taken as they stand, the backtick in T4 `s included, and an empty
    // attachment name or a missing format is allowed. An unknown format, an open quote and a
    // longer program name such as qormailx are refused.
    const Case cases[] = {
        {"/usr/bin/qormail 'Pay Stubs' 'a@b.ca' 'Pay_Stubs' PDF",
         true,
         {"Pay Stubs", "a@b.ca", "Pay_Stubs", "PDF"}},
        {"/usr/bin/qormail 'T4 `s' 'a@b.ca' '' ", true, {"T4 `s", "a@b.ca", "", ""}},
        {"/usr/bin/qormail 'Docs' 'a@b.ca' MULTI", true, {"Docs", "a@b.ca", "", "MULTI"}},
        {"/usr/bin/qormail 'Docs' 'a@b.ca' 'x' EXE", false, {}},
        {"/usr/bin/qormail 'unterminated", false, {}},
        {"/usr/bin/qormailx 'a' 'b' 'c' PDF", false, {}},
    };
    for (const Case& c : cases) {
        MailCommand got;
        ASSERT_EQ(mail_parseCommand(c.line, got), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(got.subject, c.expected.subject) << c.line;
        EXPECT_EQ(got.address, c.expected.address) << c.line;
        EXPECT_EQ(got.attachment, c.expected.attachment) << c.line;
        EXPECT_EQ(got.format, c.expected.format) << c.line;
    }
    std::vector<std::string> to;
    // Comma and semicolon both separate addresses, and one at the end adds no empty address.
    EXPECT_TRUE(mail_splitAddresses("a@b.ca, c.d@e.org;", to));
    EXPECT_EQ(to, (std::vector<std::string>{"a@b.ca", "c.d@e.org"}));
    // The address with a line break matters most: written into a header, it would add a Bcc line
    // of its own to the mail.
    for (const char* bad : {"", "nobody", "a@b", "a b@c.ca", "a@b.ca\r\nBcc: x@y.ca", "<a@b.ca>"})
        EXPECT_FALSE(mail_splitAddresses(bad, to)) << bad;
}

} // namespace

// The shared library's own requests, through the programs' connection, against the server.
TEST_F(AppServerTest, AnswersTheSharedLibrarysInformationAndIndexRequests) {
    fs::create_directories(folder.path() / "inv");
    otherFixture_createClient(folder.path() / "inv", "01");
    ASSERT_TRUE(start("folder.inv=" + folder.file("inv") + "\ninfo.DefaultUserID=500\n")) << log();
    // Starts from the settings in force and changes two passwords, so the others, such as where
    // the server is reached, stay as they were.
    HostSettings host = host_settings();
    host.infoPassword = "info";
    host.reportsPassword = "reports-pass";
    host_setSettings(host);

    CHostConnection connection;
    ASSERT_EQ(connection.RequestServerInfo(), 0);
    const ServerInfo& info = connection.serverInfo();
    EXPECT_STREQ(info.ServerVersion, "2.110");
    EXPECT_EQ(info.ProductVersion, 3);
    EXPECT_EQ(info.DefaultUserId, 500);
    EXPECT_STREQ(info.ScriptPath, folder.file("scripts").c_str());
    EXPECT_EQ(std::strlen(info.ServerDate), 6u) << "MMDDYY";
    // The information request closes its connection itself. The index request below leaves it
    // open, since the caller still has to read the entries, and must then be closed by the caller.
    EXPECT_FALSE(connection.isConnected());

    ASSERT_EQ(connection.RequestSearchIndex("inv", "invpidx.01", "", 128), 0);
    std::vector<std::string> entries;
    char line[CHostConnection::kLineSize];
    while (connection.ReadLine(line, 0) > 0) {
        entries.emplace_back(line);
        if (entries.back().rfind("END[QOR]", 0) == 0)
            break;
    }
    connection.OpenSession(1);
    ASSERT_EQ(entries.size(), 3u);
    // The entry is searched, not compared, because the address comes before the key. The blanks
    // inside the key stay: OFFICE is padded to 10 characters and a number of 15 digits follows.
    EXPECT_NE(entries[0].find("OFFICE    000000000005678"), std::string::npos) << entries[0];
    EXPECT_NE(entries[1].find("PAPER     000000000001234"), std::string::npos) << entries[1];
    EXPECT_EQ(entries[2], "END[QOR]");
}
