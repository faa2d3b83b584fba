// The server as an attacker on the loopback address meets it: many connections that stall it,
// print files made to exhaust it, links planted in its folders, log-ins that probe it, peers
// that never answer, and names made to break its mail headers.
#include "appserverfixture.h"
#include "isam.h"
#include "scriptedmessages.h"

#include <QImage>
#include <sqlite3.h>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A connection to the server from a loopback address of the test's choosing, so that each
// probe can come from its own peer.
int connectFrom(const std::string& from, int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    // The tests run from left to right, so bind and connect are not reached without a socket. On
    // failure the socket is closed here; on success the caller owns it and must close it.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& text) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return, where SIGPIPE would
    // end the whole test program. A short send counts as a failure and is not continued.
    return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// What the server says until the marker (or its connection ends, or 30 seconds pass).
std::string readUntil(int fd, const std::string& marker) {
    std::string said;
    auto until = Clock::now() + std::chrono::seconds(30);
    // The marker is looked for in all that has been gathered, so one that arrives split over two
    // reads is still found. On a timeout or a closed connection the text comes back without it,
    // which is why callers search the result again.
    while (said.find(marker) == std::string::npos && Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        // Polling for a second at a time lets the loop look at its deadline even when the server
        // says nothing.
        if (poll(&p, 1, 1000) <= 0)
            continue;
        char chunk[512];
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        said.append(chunk, static_cast<std::size_t>(n));
    }
    return said;
}

// One log-in from an address: the time from the password to the server's answer, or -1 when
// the conversation went wrong.
double refusalSeconds(int port, const std::string& from, const std::string& user,
                      const std::string& password) {
    int fd = connectFrom(from, port);
    if (fd < 0)
        return -1;
    // Stays -1 unless the server answers with the refusal itself, so a log-in that succeeds or
    // breaks off is not mistaken for a quick refusal.
    double seconds = -1;
    if (readUntil(fd, "Username: ").find("Username: ") != std::string::npos && sendAll(fd, user + "\n") &&
        readUntil(fd, "Password:  ").find("Password:  ") != std::string::npos) {
        // The clock starts after both prompts have come, so the time to connect and to be given a
        // worker is left out and what remains is the wait and the password check.
        auto begun = Clock::now();
        sendAll(fd, password + "\n");
        if (readUntil(fd, "Auth Failed\n").find("Auth Failed\n") != std::string::npos)
            seconds = std::chrono::duration<double>(Clock::now() - begun).count();
        sendAll(fd, "bye\n");
    }
    close(fd);
    return seconds;
}

// The processor time a process has used, its threads' past and present: what a log-in costs the
// server, which a busy machine stretches far less than the time it takes to be answered.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program's name stands in parentheses and may hold spaces or parentheses itself, so the
    // fields are counted from the last ')'. The 2 skips it and the space after it.
    std::istringstream after(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // Eleven reads take fields 3 to 13, which leaves the stream at field 14, the user time,
    // followed by field 15, the system time.
    for (int i = 3; i < 14; ++i) // the fields before its own user and system times
        after >> field;
    double user = 0, system = 0;
    after >> user >> system;
    // Both times are in clock ticks: at 100 ticks a second, 150 user and 50 system ticks make 2.0
    // seconds.
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The conversion account's conversation for one print file: the server's answer.
std::string convertAnswer(const std::string& name) {
    CHostConnection host;
    if (host.OpenSession(0) != 0 || host.Login("convert", "convert-pass") != 0)
        return "(no log-in)";
    char line[CHostConnection::kLineSize];
    std::string answer = "(lost)";
    // The server speaks first at each step, so a line is read before each text is sent: the print
    // file's name, then the module. A step that fails skips the rest and leaves "(lost)" as the
    // answer.
    if (host.ReadLine(line, 0) > 0 && host.SendText(name + "\n") && host.ReadLine(line, 0) > 0 &&
        host.SendText("pay\n") && host.ReadLine(line, 0) > 0)
        answer = line;
    host.OpenSession(1);
    return answer;
}

// The clerk's mail request for a print file: the server's answer.
std::string mailAnswer(const std::string& file, const std::string& command) {
    CHostConnection host;
    if (host.OpenSession(0) != 0 || host.Login("clerk", "clerk-pass") != 0)
        return "(no log-in)";
    char line[CHostConnection::kLineSize];
    std::string answer = "(lost)";
    // The command prompt carries no line feed: it is read by its length.
    const std::pair<int, std::string> steps[] = {{5, "printfile"}, {0, file}, {0, command}, {0, "pay"}};
    bool ok = true;
    // Once a step fails, ok stays false and the remaining steps neither read nor send, so the
    // conversation does not wait for prompts that will not come.
    for (const auto& [limit, text] : steps)
        ok = ok && host.ReadLine(line, limit) > 0 && host.SendText(text + "\n");
    if (ok && host.ReadLine(line, 0) > 0)
        answer = line;
    host.OpenSession(1);
    return answer;
}

// Looks for entries whose names begin with .qorpdf. directly in the folder; it does not go down
// into subfolders.
bool workFoldersLeft(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".qorpdf.", 0) == 0)
            return true;
    return false;
}

// Thirty connections say nothing, ten send a byte a second without ending a line, and ten ask and
// do not read. Ten programs then convert a file each at the same moment and must all be answered
// within 2 seconds.
TEST_F(AppServerTest, ServesWellBehavedProgramsWhileFiftyOthersStallIt) {
    for (int i = 0; i < 10; ++i)
        folder.write("print/load." + std::to_string(i), "\033*p0x0YLOAD " + std::to_string(i) + "\f");
    ASSERT_TRUE(start("sendseconds=3\n")) << log();
    ScriptedMessages messages;
    // One conversion is done before the descriptors are counted, so whatever the server opens for
    // its first one and keeps is already in the figure that the end of the test compares with.
    ASSERT_EQ(convertAnswer("load.0").rfind("OK ", 0), 0u);
    const int before = settledDescriptors(0);

    std::vector<int> silent, tricklers, deaf;
    for (int i = 0; i < 30; ++i)
        silent.push_back(connectFrom("127.0.0.1", port));
    for (int i = 0; i < 10; ++i)
        tricklers.push_back(connectFrom("127.0.0.1", port));
    // Log in, ask for answers and never read one.
    const std::string flood = "clerk\nclerk-pass\n" + repeated("x\n", 2000);
    for (int i = 0; i < 10; ++i) {
        int fd = connectFrom("127.0.0.1", port);
        for (std::size_t at = 0; fd >= 0 && at < flood.size();) {
            // MSG_DONTWAIT makes send fail when the buffers are full instead of blocking, so a
            // server that has stopped reading cannot hold up the test. What was sent by then is
            // enough.
            ssize_t n = send(fd, flood.data() + at, std::min<std::size_t>(65536, flood.size() - at),
                             MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        deaf.push_back(fd);
    }
    for (const auto* group : {&silent, &tricklers, &deaf})
        for (int fd : *group)
            ASSERT_GE(fd, 0);

    std::atomic<bool> served{false};
    // Sends one letter and no line feed each second, for 15 seconds at most. Looking at served
    // every 100 ms lets the join below return quickly. The thread uses the descriptors in
    // tricklers, so it must be joined before they are closed.
    std::thread trickle([&] {
        for (int second = 0; second < 15 && !served; ++second) {
            for (int fd : tricklers)
                send(fd, "c", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int tick = 0; tick < 10 && !served; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    struct Result {
        int ok = 0;
        double seconds = 0;
    };
    // Sized before the threads start: each one writes its own element, so no lock is needed, and
    // the vector must not grow while they run.
    std::vector<Result> results(10);
    std::vector<std::thread> programs;
    for (int i = 0; i < 10; ++i)
        programs.emplace_back([i, &results] {
            auto begun = Clock::now();
            CHostConnection host;
            results[static_cast<std::size_t>(i)].ok =
                host_convertRequest(host, "load." + std::to_string(i), "pay");
            results[static_cast<std::size_t>(i)].seconds =
                std::chrono::duration<double>(Clock::now() - begun).count();
        });
    for (std::thread& program : programs)
        program.join();
    served = true;
    trickle.join();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(results[static_cast<std::size_t>(i)].ok, 1) << "program " << i;
        EXPECT_LT(results[static_cast<std::size_t>(i)].seconds, 2.0) << "program " << i;
        EXPECT_TRUE(fs::exists(folder.file("print/load." + std::to_string(i) + ".PDF"))) << i;
    }

    // The stalled connections are held open until all ten programs have been judged, and closed
    // before the descriptors are counted again.
    for (const auto* group : {&silent, &tricklers, &deaf})
        for (int fd : *group)
            close(fd);
    EXPECT_LE(settledDescriptors(before), before) << "the stalled conversations leave nothing behind";
    EXPECT_EQ(convertAnswer("load.1").rfind("OK ", 0), 0u) << "the server still answers";
}

TEST_F(AppServerTest, HostilePrintFilesAreConvertedOrRefusedWithinBounds) {
    // A number of 400 digits is beyond even a double, whose largest value is near 1.8e308, so
    // reading it gives no finite position.
    std::string digits(400, '9');
    struct Case {
        const char* name;
        std::string bytes;
        const char* answer; // the start of the server's answer
    };
    // Small files that ask for much. In the first, 900 commands of 9 bytes claim 900 * 10,000 =
    // 9,000,000 rows. In the second, each pair stands for 256 bytes, so 800 bytes unpack to
    // 102,400. In the third, the offset is 31 + 598 * 255 + 1 = 152,522, so one byte lands that
    // far into its row. The form feeds number 1,048,576, and the last file prints its million
    // texts over each other on one line, so the page limit does not stop it.
    const Case cases[] = {
        {"the previous row repeated ten thousand times, again and again",
         "\033*r1A\033*b8W" + std::string(8, '\xff') + repeated("\033*b10000Y", 900) + "\033*rB\f",
         "OK 1 pages"},
        {"run-length rows that grow",
         "\033*b1M\033*r1A" + repeated("\033*b800W" + repeated("\xff\xaa", 400), 10) + "\033*rB\f",
         "OK 1 pages"},
        {"delta rows that grow",
         "\033*b3M\033*r1A" + repeated("\033*b601W\x1f" + std::string(598, '\xff') + "\x01\x55", 13) +
             "\033*rB\f",
         "OK 1 pages"},
        {"a raster of a huge claimed size",
         "\033*t600R\033*r32767T\033*r2147483647S\033*r1A" + repeated("\033*b10000Y", 10) + "\033*rB\f",
         "OK 1 pages"},
        {"a million form feeds", std::string(1 << 20, '\f'),
         "Error: the print file has more than 2000 pages"},
        {"a width of 2^31-1",
         "\033*r2147483647S\033*r1A\033*b2W\xff\xff\033*rB\033&a2147483647H\033(s2147483647H\033(s0."
         "0000001HTEXT"
         "\033*c2147483647a2147483647b0P\033&k2147483647HX\f",
         "OK 1 pages"},
        {"NaN and infinity positions",
         "[QORIMG]nan,inf,logo.pcl[/QORIMG][QORIMG]1e999,-1e999,logo.pcl[/QORIMG]\033*p" + digits + "x-" +
             digits + "YFAR\033&l0.00000001C\033&a999999999R\033&l" + digits + "E\033&a+" + digits + "VX\f",
         "OK 1 pages"},
        {"more texts than the memory limit holds", repeated("a\r", 1000000),
         "Error: the print file needs more than 256 MB to convert"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        folder.write("print/hostile." + std::to_string(i), cases[i].bytes);
    ASSERT_TRUE(start()) << log();
    ScriptedMessages messages;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string name = "hostile." + std::to_string(i);
        std::string answer = convertAnswer(name);
        EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << c.name << ": " << answer;
        // Taken from the answer itself; the checks below then hold the files and the log to it: a
        // PDF exists exactly when the conversion was not refused, and a refusal is logged with the
        // file's path.
        bool refused = answer.rfind("Error:", 0) == 0;
        EXPECT_EQ(fs::exists(folder.file("print/" + name + ".PDF")), !refused) << c.name;
        EXPECT_FALSE(workFoldersLeft(folder.path() / "print")) << c.name << ": no partial output is left";
        if (refused) {
            EXPECT_NE(log().find("conversion of " + folder.file("print/" + name) + " stopped"),
                      std::string::npos)
                << c.name;
        }
    }
    folder.write("print/after", "\033*p0x0YSTILL HERE\f");
    EXPECT_EQ(convertAnswer("after").rfind("OK 1 pages", 0), 0u) << "the server still answers";
    // The server is stopped before its usage is read. The peak therefore covers all the
    // conversions above, and must stay under 512 MB.
    ASSERT_EQ(stop(), 0);
    RecordProperty("server_peak_kb", static_cast<int>(usage.ru_maxrss));
    EXPECT_LT(usage.ru_maxrss, 512L * 1024) << "peak memory of the server, in kB";
}

// Each place where a conversion, a mailing or a copy reads or writes gets a link to a file in
// outside. Afterwards the links at the outputs must have become real files, and the files outside
// must be as they were.
TEST_F(AppServerTest, LinksPlantedInItsFoldersLeadNowhere) {
    fs::create_directories(folder.path() / "outside");
    for (const char* victim :
         {"target.PDF", "tmp", "part", "copy05", "copy05part", "backup01", "backup01part"})
        folder.write(std::string("outside/") + victim, "UNTOUCHED");
    folder.write("outside/secret.txt", "SECRET PAYROLL");
    QImage logo(20, 20, QImage::Format_RGB32);
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(QString::fromStdString(folder.file("outside/logo.jpg")), "JPEG"));
    auto plant = [this](const std::string& link, const std::string& target) {
        fs::create_symlink(folder.file("outside/" + target), folder.file(link));
    };
    // The job names logo.pcl while the link planted is logo.jpg, since that is the file which
    // would supply the image. The links at .PDF, .tmp and .part cover the finished file and names
    // it might be written under first.
    folder.write("print/printtmp.5", "\033*p0x0YSTUB[QORIMG]0,0,logo.pcl[/QORIMG]\f");
    plant("print/printtmp.5.PDF", "target.PDF");
    plant("print/printtmp.5.PDF.tmp", "tmp");
    plant("print/printtmp.5.PDF.part", "part");
    plant("print/logo.jpg", "logo.jpg");
    plant("print/linked", "secret.txt");
    // paymast.01 is the one real file to copy. payytd.01 tests a link as the source of a copy, and
    // the links below test one as its destination or as the partial file beside it.
    folder.write("pay/paymast.01", "MASTER");
    plant("pay/payytd.01", "secret.txt");
    plant("pay/paymast.05", "copy05");
    plant("pay/paymast.05.part", "copy05part");
    fs::create_directories(folder.path() / "backup/pay");
    plant("backup/pay/paymast.01", "backup01");
    plant("backup/pay/paymast.01.part", "backup01part");
    ASSERT_TRUE(start()) << log();
    ScriptedMessages messages;

    EXPECT_EQ(convertAnswer("printtmp.5").rfind("OK 1 pages", 0), 0u) << log();
    // Writing through the link would have left it in place and changed target.PDF.
    EXPECT_FALSE(fs::is_symlink(folder.file("print/printtmp.5.PDF"))) << "the link itself was replaced";
    EXPECT_EQ(folder.read("print/printtmp.5.PDF").rfind("%PDF-", 0), 0u);
    EXPECT_NE(log().find("image not found: logo.pcl"), std::string::npos)
        << "the image behind the link is not read";
    EXPECT_EQ(convertAnswer("linked").rfind("Error:", 0), 0u) << "a print file that leads outside";
    EXPECT_EQ(mailAnswer("linked", "/usr/bin/qormail 'S' 'a@b.ca' 'S' ").rfind("Error:", 0), 0u);
    EXPECT_FALSE(fs::exists(folder.file("bin/sendmail.message"))) << "nothing from outside was mailed";

    // Between them the two styles write pay/paymast.05 and backup/pay/paymast.01, which are
    // checked once both copies are done.
    for (const char* style : {"L", "B"}) {
        CHostConnection copy;
        ASSERT_EQ(copy.OpenSession(0), 0) << style;
        ASSERT_EQ(copy.Login("qorcopy", "copy-pass"), 0) << style;
        speak(
            copy,
            {{0, "Module:", "pay"}, {0, "Client:", "01"}, {0, "Backup client:", "05"}, {0, "Style:", style}},
            style);
        char line[CHostConnection::kLineSize];
        std::string last;
        // Keeps the latest line before END, which is the summary. It counts 1 file because
        // payytd.01, being a link, is passed over.
        while (copy.ReadLine(line, 0) > 0 && std::string(line) != "END")
            last = line;
        EXPECT_EQ(last, "Copied 1 files") << style;
        copy.OpenSession(1);
    }
    EXPECT_FALSE(fs::is_symlink(folder.file("pay/paymast.05")));
    EXPECT_EQ(folder.read("pay/paymast.05"), "MASTER");
    EXPECT_FALSE(fs::is_symlink(folder.file("backup/pay/paymast.01")));
    EXPECT_EQ(folder.read("backup/pay/paymast.01"), "MASTER");
    EXPECT_FALSE(fs::exists(folder.file("backup/pay/payytd.01")))
        << "a link in the data folder is not copied";
    // All the files in outside apart from the logo and the secret were written as UNTOUCHED, so a
    // write through any planted link shows up here.
    for (const auto& entry : fs::directory_iterator(folder.path() / "outside")) {
        if (entry.path().extension() != ".jpg" && entry.path().filename() != "secret.txt") {
            EXPECT_EQ(folder.read("outside/" + entry.path().filename().string()), "UNTOUCHED")
                << entry.path();
        }
    }
    EXPECT_EQ(folder.read("outside/secret.txt"), "SECRET PAYROLL");
}

TEST_F(AppServerTest, RefusedLogInsTellNothingAndAreSlowedAndLoggedShort) {
    iterations = 100000; // a hash that takes a measurable while, as real ones do
    ASSERT_TRUE(start()) << log();
    // Each known account refused three times and each unknown name once, so that no account's
    // pacing comes into it (the peer's short wait costs no processor); taken in turns, so that
    // the machine's load weighs on both kinds alike.
    double known = 0, unknown = 0;
    for (int i = 0; i < 15; ++i) {
        // The order flips each round: known first when i is even, unknown first when it is odd.
        for (bool isKnown : {i % 2 == 0, i % 2 != 0}) {
            double before = cpuSeconds(pid);
            double seconds = refusalSeconds(port, "127.0.0." + std::to_string(isKnown ? 10 + i : 40 + i),
                                            isKnown ? kAccounts[i % 5].user : "nobody" + std::to_string(i), "wrong");
            ASSERT_GT(seconds, 0) << i << (isKnown ? " known" : " unknown");
            (isKnown ? known : unknown) += cpuSeconds(pid) - before;
        }
    }
    // Guards the comparison below, which would be between two figures near zero if hashing cost
    // next to nothing.
    EXPECT_GT(known, 0.05) << "the hash takes a measurable while";
    // With 1.0 s for the known names, the unknown ones may come to 0.7 s but not less. If unknown
    // names were refused without hashing, their total would be near zero and the difference nearly
    // the whole of known.
    EXPECT_LE(std::abs(known - unknown), 0.3 * std::max(known, unknown))
        << "known " << known << " s, unknown " << unknown << " s of the server's processor";

    std::string user(4096, 'A');
    EXPECT_GT(refusalSeconds(port, "127.0.0.97", user, "x"), 0);
    std::string text = log();
    EXPECT_NE(text.find("log-in refused for " + std::string(64, 'A') + "...\n"), std::string::npos);
    // No run of 65 letters may be in the log, so the long name is not written in full on some
    // other line either.
    EXPECT_EQ(text.find(std::string(65, 'A')), std::string::npos) << "the log keeps 64 bytes of a user name";
    // The name holds an escape sequence that clears a terminal, and a tab. The log must show them
    // as \x1B and \x09, so that reading it on a terminal does not act on them.
    EXPECT_GT(refusalSeconds(port, "127.0.0.96", "evil\x1b[2J\tlogged in as clerk", "x"), 0);
    EXPECT_NE(log().find("log-in refused for evil\\x1B[2J\\x09logged in as clerk"), std::string::npos)
        << log();
}

// A log-in from 127.0.0.1 spoken byte by byte: the user line after its prompt, the password line
// and whatever follows it after the next; the connection, or -1.
int sendLogIn(int port, const std::string& user, const std::string& passwordAndMore) {
    int fd = connectFrom("127.0.0.1", port);
    // Each prompt is read before its line goes out, but whether the prompts came is not checked.
    // The server's answer is left unread for the caller, who also closes the connection.
    if (fd >= 0) {
        readUntil(fd, "Username: ");
        sendAll(fd, user + "\n");
        readUntil(fd, "Password:  ");
        sendAll(fd, passwordAndMore);
    }
    return fd;
}

// The server's own account of the waits of a user's log-ins: a busy machine can stretch any
// refusal past a bound, but never shortens the wait it logs.
std::vector<std::string> loggedWaits(const std::string& log, const std::string& user) {
    std::istringstream lines(log);
    std::string line, head = "log-in of " + user + " waits ", tail = " ms after refusals";
    std::vector<std::string> found;
    while (std::getline(lines, line)) {
        // The head may stand anywhere in the line, after whatever the log puts first, but the tail
        // must end it. From "log-in of clerk waits 1000 ms after refusals" the text between them,
        // "1000", is kept.
        std::size_t at = line.find(head);
        if (at != std::string::npos && line.ends_with(tail))
            found.push_back(line.substr(at + head.size(), line.size() - tail.size() - at - head.size()));
    }
    return found;
}

// Seven wrong passwords for one account come from one, ten or two loopback addresses, and the
// waits must be the same each time, which shows that they are counted by account and not by
// address.
TEST_F(AppServerTest, GuessesFromManyLoopbackAddressesAreSlowedLikeGuessesFromOne) {
    struct Case {
        const char* name;
        int addresses;
    };
    const Case cases[] = {{"one address", 1}, {"ten addresses", 10}, {"two addresses", 2}};
    for (const Case& c : cases) {
        ASSERT_TRUE(start()) << log();
        std::vector<double> seconds;
        for (int i = 0; i < 7; ++i)
            seconds.push_back(refusalSeconds(port, "127.0." + std::to_string(i % c.addresses) + ".9", "clerk",
                                             "guess" + std::to_string(i)));
        for (int i = 0; i < 5; ++i)
            EXPECT_GT(seconds[static_cast<std::size_t>(i)], 0) << c.name << ": guess " << i + 1;
        // The sixth guess has index 5. The bounds lie 50 ms under the waits of 1000 and 2000 ms,
        // and the log is then compared for the exact figures; its two entries also show that the
        // first five guesses had no logged wait.
        EXPECT_GE(seconds[5], 0.95) << c.name << ": the sixth guess waits";
        EXPECT_GE(seconds[6], 1.95) << c.name << ": and the next twice as long";
        EXPECT_EQ(loggedWaits(log(), "clerk"), (std::vector<std::string>{"1000", "2000"})) << c.name;
        stop();
        // Each case begins with a new server and an empty log, so waits logged in one case are not
        // counted in the next.
        std::filesystem::remove(folder.file("server.log"));
    }
}

TEST_F(AppServerTest, AnHonestLogInAfterAnotherUsersRefusalsWaitsNoLongerThanTheBound) {
    ASSERT_TRUE(start()) << log();
    folder.write("print/small", "\033*p0x0YSMALL\f");
    // Seven refusals from the address that the conversion below also uses, but for another user,
    // so what is measured is the wait that the peer passes on and not the account's own.
    for (int i = 0; i < 7; ++i)
        ASSERT_GT(refusalSeconds(port, "127.0.0.1", "nobody", "guess" + std::to_string(i)), 0);
    auto begun = Clock::now();
    EXPECT_EQ(convertAnswer("small").rfind("OK 1 pages", 0), 0u) << log();
    const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
    const std::vector<std::string> waits = loggedWaits(log(), "convert");
    // The log-in may have waited once or not at all; either will do as long as a wait is no longer
    // than 250 ms.
    ASSERT_LE(waits.size(), 1u);
    if (!waits.empty()) {
        EXPECT_LE(std::stoi(waits[0]), 250) << "the bound of a peer's refusals";
    }
    EXPECT_LT(seconds, 5.0) << "far below the guessed account's pace";

    // A right log-in ends its account's pacing; the peer's short wait stays.
    for (int i = 0; i < 5; ++i)
        ASSERT_GT(refusalSeconds(port, "127.0.0.1", "info", "guess" + std::to_string(i)), 0);
    CHostConnection host;
    ASSERT_EQ(host.OpenSession(0), 0);
    EXPECT_EQ(host.Login("info", "info"), 0);
    host.OpenSession(1);
    EXPECT_GT(refusalSeconds(port, "127.0.0.2", "info", "again"), 0);
    // The five wrong guesses wait 250 ms each, as the peer was already refused seven times. The
    // right log-in is the sixth for the account and still waits 1000 ms. The last guess would have
    // waited 2000 ms had the account's count gone on, but it waits the peer's 250 ms, even from
    // 127.0.0.2.
    EXPECT_EQ(loggedWaits(log(), "info"), (std::vector<std::string>{"250", "250", "250", "250", "250", "1000", "250"})) << log();
}

TEST_F(AppServerTest, ACarriageReturnInsideALogInLineRefusesTheLogIn) {
    ASSERT_TRUE(start()) << log();
    struct Case {
        const char* user;
        const char* password;
        const char* answer;
    };
    // A carriage return is dropped when it ends a line and refused elsewhere, even at the start.
    // Removing it from the middle would turn "cl\rerk" into clerk and let the first log-in
    // through.
    const Case cases[] = {
        {"cl\rerk", "clerk-pass", "Auth Failed\n"},
        {"clerk", "clerk\r-pass", "Auth Failed\n"},
        {"\rclerk", "clerk-pass", "Auth Failed\n"},
        {"clerk\r", "clerk-pass\r", "Welcome clerk\n"}, // a line ended by CR LF
        {"clerk", "clerk-pass", "Welcome clerk\n"},
    };
    for (const Case& c : cases) {
        int fd = sendLogIn(port, c.user, std::string(c.password) + "\n");
        ASSERT_GE(fd, 0);
        EXPECT_NE(readUntil(fd, "\n").find(c.answer), std::string::npos) << "case " << (&c - cases);
        sendAll(fd, "bye\n");
        close(fd);
    }
    EXPECT_NE(log().find("log-in refused for cl\\x0Derk: a carriage return inside its lines"), std::string::npos)
        << log();
}

// A hundred conversations of 250 unknown commands, 100 bytes each, send 2.5 MB in all against a
// log bounded at 64 KB.
TEST_F(AppServerTest, TheLogStaysUnderItsBoundWhileAClientSendsMegabytesOfUnknownCommands) {
    ASSERT_TRUE(start("logkilobytes=64\n")) << log();
    const std::string commands = repeated(std::string(99, 'x') + "\n", 250); // 25 KB a conversation
    for (int i = 0; i < 100; ++i) {
        int fd = sendLogIn(port, "clerk", "clerk-pass\n" + commands + "bye\n");
        ASSERT_GE(fd, 0);
        // The marker is text the server is not expected to say, so this reads on until the server
        // closes the connection after the bye, and the size checked below includes the whole
        // conversation.
        readUntil(fd, "(the end of the conversation)");
        close(fd);
        // Checked after each conversation, so growth past the bound is noticed even if a later
        // rotation would hide it.
        ASSERT_LE(fs::file_size(folder.file("server.log")), 64u * 1024) << "conversation " << i;
    }
    ASSERT_TRUE(fs::exists(folder.file("server.log.1"))) << "the log rotated once";
    EXPECT_LE(fs::file_size(folder.file("server.log.1")), 64u * 1024);
    EXPECT_FALSE(fs::exists(folder.file("server.log.2")));
    // The older log comes first, so the text reads in the order it was written and the line looked
    // for is found whichever file holds it.
    const std::string text = folder.read("server.log.1") + log();
    // Of the 250 unknown commands in a conversation 20 are logged singly, and the other 230 are
    // given as one count.
    EXPECT_NE(text.find("230 more refused or unknown lines not logged"), std::string::npos) << log();
}

TEST_F(AppServerTest, TheConversionAnswersTheNameItWrote) {
    ASSERT_TRUE(start()) << log();
    folder.write("print/real_in", "\033*p0x0YLINKED\f");
    // The link's target is relative, so it leads to real_in in the same folder. Such a link is
    // followed, unlike one that leads out of the folder, and the PDF takes the name of the file it
    // leads to.
    fs::create_symlink("real_in", folder.path() / "print" / "link_in");
    const std::string answer = convertAnswer("link_in");
    ASSERT_EQ(answer.rfind("OK 1 pages in ", 0), 0u) << answer;
    // The name is cut out of the answer and used as it stands to find the PDF, as a program
    // reading the answer would do. A line end after it has to go first.
    std::string named = answer.substr(std::string("OK 1 pages in ").size());
    while (!named.empty() && (named.back() == '\n' || named.back() == '\r'))
        named.pop_back();
    EXPECT_EQ(named, "real_in.PDF");
    EXPECT_TRUE(fs::exists(folder.path() / "print" / named));
}

TEST_F(AppServerTest, HonestLogInsAreServedWhileThreeHundredSilentConnectionsHoldSlots) {
    for (int i = 0; i < 10; ++i)
        folder.write("print/load." + std::to_string(i), "\033*p0x0YLOAD " + std::to_string(i) + "\f");
    ASSERT_TRUE(start("firstlineseconds=2\n")) << log();
    std::atomic<bool> done{false};
    // 300 silent connections, each opened again as soon as the server drops it.
    std::thread silent([&] {
        // The list belongs to this thread alone, which opens, replaces and closes all of the
        // connections, so it needs no lock.
        std::vector<int> open;
        for (int i = 0; i < 300; ++i)
            open.push_back(connectFrom("127.0.0.1", port));
        // Ends when done is set, or after 600 rounds, at least 12 seconds of sleeping, so that the
        // thread does not run on without end.
        for (int round = 0; round < 600 && !done; ++round) {
            // Taken by reference, so that a reopened connection takes the dropped one's place in
            // the list.
            for (int& fd : open) {
                pollfd p{fd, POLLIN, 0};
                char chunk[256];
                // A recv of 0 means the server has closed the connection. When it returns text
                // instead, such as a prompt, the text is thrown away and the connection stays open
                // and silent.
                if (fd >= 0 && poll(&p, 1, 0) > 0 && recv(fd, chunk, sizeof chunk, MSG_DONTWAIT) == 0) {
                    close(fd);
                    fd = connectFrom("127.0.0.1", port);
                } else if (fd < 0) {
                    fd = connectFrom("127.0.0.1", port);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (int fd : open)
            if (fd >= 0)
                close(fd);
    });
    // Silent connections are dropped after firstlineseconds=2, so after 3 seconds the timings
    // below fall into the steady round of drops and new connections.
    std::this_thread::sleep_for(std::chrono::seconds(3)); // past the first drop and reopening
    double longest = 0, total = 0;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 10; ++i) {
            auto begun = Clock::now();
            CHostConnection host;
            EXPECT_EQ(host_convertRequest(host, "load." + std::to_string(i), "pay"), 1) << round << " " << i;
            const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
            longest = std::max(longest, seconds);
            total += seconds;
        }
    // Must be set before the join, which would otherwise wait until the thread has gone through
    // all its rounds.
    done = true;
    silent.join();
    // Three rounds of ten conversions make the 30 that the total is divided by. The figures are
    // printed even when the test passes.
    std::printf("honest conversion with 300 silent connections: %.3f s on average, %.3f s at most\n",
                total / 30, longest);
    EXPECT_LT(longest, 2.0);
    EXPECT_EQ(log().find("refused: every worker is busy"), std::string::npos) << "300 fit in the waiting room";
}

TEST_F(AppServerTest, ScriptsAndMailThatNeverEndAreEndedAtTheirLimits) {
    // The script prints its own process number, which the test uses below as the number of its
    // process group, and then sleeps far past the limit of 2 seconds.
    folder.write("scripts/forever", "#!/bin/sh\necho \"started $$\"\nsleep 1000\necho never\n");
    fs::permissions(folder.file("scripts/forever"), fs::perms::owner_all);
    // The exec keeps the process number already written to chatter.pid, so it names the process
    // that goes on printing lines without end.
    folder.write("scripts/chatter",
                 "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/chatter.pid\"\nexec yes PAYROLL LINE\n");
    fs::permissions(folder.file("scripts/chatter"), fs::perms::owner_all);
    folder.write("bin/deaf-sendmail", "#!/bin/sh\nexec sleep 1000\n");
    fs::permissions(folder.file("bin/deaf-sendmail"), fs::perms::owner_all);
    // 20,000 lines of 32 bytes make 640,000 bytes, more than a pipe holds by default on Linux, so
    // a mailer that reads nothing brings the writing to a stop.
    folder.write("print/big", repeated("PAY STUB LINE OF A LONG REPORT\r\n", 20000));
    folder.write("print/small", "\033*p0x0YSMALL\f");
    ASSERT_TRUE(start(
        "scriptseconds=2\nmailseconds=2\nsendseconds=2\nsendmail=" + folder.file("bin/deaf-sendmail") + "\n"))
        << log();
    ScriptedMessages messages;
    // Signal 0 to a negative number sends nothing and asks whether the process group has members;
    // ESRCH says that it has none. The script's children count as well. It gives up after 1000
    // tries of 10 ms, 10 seconds.
    auto groupEnds = [](pid_t group) {
        for (int i = 0; i < 1000; ++i) {
            if (kill(-group, 0) != 0 && errno == ESRCH)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };

    {
        CHostConnection host;
        ASSERT_EQ(host.OpenSession(0), 0);
        ASSERT_EQ(host.Login("clerk", "clerk-pass"), 0);
        speak(host, {{5, "qor>", "runscript"}, {0, "Script:", "forever"}, {0, "Arguments:", ""}}, "forever");
        char line[CHostConnection::kLineSize];
        ASSERT_GT(host.ReadLine(line, 0), 0);
        std::string started = line;
        ASSERT_EQ(started.rfind("started ", 0), 0u) << started;
        // "started " is 8 characters long, so the number begins right after it: "started 4242"
        // gives 4242.
        pid_t group = std::atoi(started.c_str() + 8);
        // The clock starts once the script is known to run; the bound of 8 seconds leaves 6 above
        // its limit for a busy machine.
        auto begun = Clock::now();
        ASSERT_GT(host.ReadLine(line, 0), 0);
        EXPECT_STREQ(line,
                     "QORSTATUS=ERROR Error: forever ran past its time limit of 2 seconds and was ended");
        EXPECT_LT(Clock::now() - begun, std::chrono::seconds(8));
        host.OpenSession(1);
        EXPECT_TRUE(groupEnds(group)) << "the script and what it started are ended";
    }
    {
        // A program that starts a script and reads none of what it says.
        CHostConnection host;
        ASSERT_EQ(host.OpenSession(0), 0);
        ASSERT_EQ(host.Login("clerk", "clerk-pass"), 0);
        speak(host, {{5, "qor>", "runscript"}, {0, "Script:", "chatter"}, {0, "Arguments:", ""}}, "chatter");
        // The newline written by echo shows that the number is complete. The test reads nothing
        // from the connection meanwhile, so the server's sending comes to a halt and its limit of
        // 2 seconds applies.
        std::string pid = folder.readOnceWritten("scripts/chatter.pid", "\n");
        ASSERT_FALSE(pid.empty());
        EXPECT_TRUE(groupEnds(std::atoi(pid.c_str()))) << "a script whose program stopped reading is ended";
        EXPECT_NE(log().find("the program took no answer within 2 seconds"), std::string::npos) << log();
        host.OpenSession(1);
    }

    std::string mailed;
    // The thread writes mailed and the test reads it after the join, so the two do not touch it at
    // once.
    std::thread mail([&] { mailed = mailAnswer("big", "/usr/bin/qormail 'Big' 'a@b.ca' 'Big' "); });
    // Gives the mail request time to reach the program that does not read. The conversion must
    // then end by 300 + 1500 = 1800 ms, before the mail's 2 seconds are over, so it cannot have
    // waited for them.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto begun = Clock::now();
    EXPECT_EQ(convertAnswer("small").rfind("OK 1 pages", 0), 0u) << "served while the mail waits";
    EXPECT_LT(Clock::now() - begun, std::chrono::milliseconds(1500));
    mail.join();
    EXPECT_EQ(mailed,
              "Error: " + folder.file("bin/deaf-sendmail") + " did not take the message within 2 seconds");
    // The first server has to end here, as the next one is started with an SMTP address in place
    // of the sendmail program.
    ASSERT_EQ(stop(), 0);

    // An SMTP server that takes the connection and never says a word.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // No port was given, so bind takes a free one, and getsockname puts it into address, from
    // which the settings below take it.
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The test does not call accept: the system completes connections to a listening socket by
    // itself, so the server connects and then waits for a greeting that does not come.
    ASSERT_EQ(listen(listener, 4), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ASSERT_TRUE(
        start("mailseconds=2\nsmtp=smtp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "\n"))
        << log();
    begun = Clock::now();
    std::string answer = mailAnswer("small", "/usr/bin/qormail 'Small' 'a@b.ca' 'Small' ");
    EXPECT_EQ(answer.rfind("Error: the SMTP server did not take the message", 0), 0u) << answer;
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(6));
    close(listener);
}

TEST_F(AppServerTest, AQuoteInAnAttachmentNameStaysInTheName) {
    folder.write("print/stub", "\033*p0x0YSTUB\f");
    ASSERT_TRUE(start()) << log();
    ScriptedMessages messages;
    EXPECT_EQ(mailAnswer("stub", "/usr/bin/qormail 'Stubs' 'a@b.ca' 'a\"b.pdf' PDF"),
              "OK mailed a\"b.pdf to a@b.ca");
    std::string message = folder.file("bin/sendmail.message");
    ASSERT_TRUE(fs::exists(message));
    // A bare quote inside the quoted name would end it after the a, and a reader would see an
    // attachment called a.
    EXPECT_EQ(folder.read("bin/sendmail.message").find("filename=\"a\""), std::string::npos);
    // Python's email module reads the message as a mail program would, so the check rests on a
    // parser other than the server's own code. It prints the attachment names joined by a bar, so
    // a second name would show.
    std::string command =
        "python3 -c 'import email,sys; m = email.message_from_binary_file(open(sys.argv[1], \"rb\")); "
        "print(\"|\".join(p.get_filename() for p in m.walk() if p.get_filename()))' '" +
        message + "'";
    std::FILE* python = popen(command.c_str(), "r");
    ASSERT_NE(python, nullptr);
    char buffer[256] = {};
    std::string names;
    while (std::fgets(buffer, sizeof buffer, python))
        names += buffer;
    // pclose returns the command's exit status, so a message that python3 failed to read is told
    // apart from one without a name. The newline in the comparison below is print's own.
    ASSERT_EQ(pclose(python), 0) << "python3 read the message";
    EXPECT_EQ(names, "a\"b.pdf\n");
}

TEST_F(AppServerTest, MalformedAccountLinesAreRefusedAtStart) {
    // The parts are divided by $ signs: the scheme, the number of rounds, then two encoded values.
    // The rows spoil one thing or several: bad encoding, empty parts, a part too many, nothing at
    // all, and round counts that are negative, past 32 bits (9000000000) or past 64 bits (the one
    // of twenty digits).
    const char* const hashes[] = {
        "pbkdf2-sha256$1$====$AAAA",
        "pbkdf2-sha256$1000$!!!!$AAAA",
        "pbkdf2-sha256$1000$AAAA$A===",
        "pbkdf2-sha256$$$",
        "pbkdf2-sha256$1000$$",
        "pbkdf2-sha256$1000$AAAA$",
        "pbkdf2-sha256$99999999999999999999$AAAA$AAAA",
        "pbkdf2-sha256$9000000000$AAAA$AAAA",
        "pbkdf2-sha256$-5$AAAA$AAAA",
        "pbkdf2-sha256$1000$AAAA$AAAA",
        "pbkdf2-sha256$1000$AAAA$AAAA$AAAA",
        "",
    };
    for (const char* hash : hashes) {
        folder.write("bad.conf", std::string("account.clerk=") + hash + "\n");
        // Readable by its owner alone, so the file's mode gives no other ground to refuse it; the
        // text looked for in the error then shows that the account line was the reason.
        chmod(folder.file("bad.conf").c_str(), 0600);
        AppServerSettings loaded;
        std::string error;
        EXPECT_FALSE(appserver_loadSettings(folder.file("bad.conf"), loaded, error)) << hash;
        EXPECT_NE(error.find("the account clerk"), std::string::npos) << hash << ": " << error;
        // The check refuses the same hash when given it directly, so it does not depend on the
        // settings having been loaded first.
        EXPECT_FALSE(appserver_checkPassword("x", hash)) << hash;
    }
    // One value under, over or outside what each setting takes: port 65536 is one above the
    // highest port, the page limit has twenty digits and does not fit in 64 bits, and lots is no
    // number.
    for (const char* number : {"workers=0", "idleseconds=-1", "pagelimit=99999999999999999999", "port=65536",
                               "conversionmemory=lots"}) {
        folder.write("bad.conf", std::string(number) + "\n");
        chmod(folder.file("bad.conf").c_str(), 0600);
        AppServerSettings loaded;
        std::string error;
        EXPECT_FALSE(appserver_loadSettings(folder.file("bad.conf"), loaded, error)) << number;
        EXPECT_NE(error.find("must be a number"), std::string::npos) << number << ": " << error;
    }

    // The server itself says so and does not start.
    folder.write("bad.conf", "port=0\naccount.clerk=pbkdf2-sha256$1$====$AAAA\n");
    chmod(folder.file("bad.conf").c_str(), 0600);
    int errors = open(folder.file("errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    SpawnOptions options;
    // The server's error output goes into a file that is read after it has ended. The test's own
    // descriptor is closed once the server has been started.
    options.standardError = errors;
    pid_t server =
        proc_spawn(QOR_APPSERVER, {QOR_APPSERVER, "--settings", folder.file("bad.conf")}, options).pid;
    close(errors);
    ASSERT_GT(server, 0);
    int exit = 0;
    ASSERT_TRUE(proc_waitWithin(server, 20000, &exit));
    // The exit must be an ordinary one with status 1; a crash would end the server by a signal and
    // fail WIFEXITED.
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 1);
    EXPECT_NE(folder.read("errors").find("the account clerk"), std::string::npos) << folder.read("errors");
}

TEST_F(AppServerTest, AnIndexClaimingAHugeKeyIsRefusedUnread) {
    const std::string index = folder.file("pay/payhuge.01");
    // The kit makes no such file: one is written by hand.
    ASSERT_EQ(CREIDX(7, index.c_str(), 10, 0, 0, 0, 0, ISAM_SHARED), 0);
    // The kit must have let go of the file before SQLite opens it to change the key length.
    CLSFIL(7, 0);
    // The index file is an SQLite database whose table kit_meta holds the key length, so an UPDATE
    // turns the 10 given at creation into 100,000,000 and leaves the rest of the file as the kit
    // made it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(index.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE kit_meta SET keylen=100000000", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(start()) << log();
    CHostConnection host;
    ASSERT_EQ(host.OpenSession(0), 0);
    ASSERT_EQ(host.Login("reports", "reports-pass"), 0);
    char line[CHostConnection::kLineSize];
    ASSERT_GT(host.ReadLine(line, 0), 0);
    // All four answers are sent without waiting in between, the third of them an empty line. The
    // next line read is the server's verdict on the index.
    for (const char* value : {"pay", "payhuge.01", "", "10"})
        host.SendText(std::string(value) + "\n");
    ASSERT_GT(host.ReadLine(line, 0), 0);
    // The kit refuses the file at its open, before anything is allocated on its word.
    EXPECT_STREQ(line, "Error: the index payhuge.01 cannot be opened");
    host.OpenSession(1);
}

} // namespace
