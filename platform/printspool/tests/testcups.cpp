/*
 * Runs a private cupsd in a folder of its own and reads back what its queues received. The
 * TestCups constructor writes the configuration, queue and driver files, starts the daemon and
 * waits until its socket accepts a connection; on failure it stores a reason instead of throwing.
 * CupsSuite shares one such scheduler among the tests of a suite and publishes its socket in
 * CUPS_SERVER, which is how the code under test finds it. startCups() has to run before the first
 * SetUp(), which dereferences server_.
 */
#include "testcups.h"

#include "process.h"

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A driver file whose filter passes the job through unchanged, for raw jobs and for the PDF the
// platform's printer sends (a queue that takes only raw jobs refuses that document and the job
// is cancelled at 0 bytes). A pass-through filter is needed: the scheduler sends a job of a queue
// without any filter nowhere, not even to its file device.
const char* kRawDriver = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QORRAW.PPD"
*Manufacturer: "Generic"
*Product: "(Raw)"
*ModelName: "Raw Queue"
*ShortNickName: "Raw Queue"
*NickName: "Raw Queue"
*PSVersion: "(3010.000) 0"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: ""
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
)PPD";

// A file that is missing gives an empty string, so waitForOutput() can poll before a queue has
// written anything.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Tells whether the scheduler is really listening, which the mere presence of a socket file would
// not show.
bool canConnect(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The zeroed address keeps the copy terminated. On Linux sun_path holds 108 bytes, so a socket
    // path may have at most 107 characters.
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

} // namespace

TestCups::TestCups(const std::vector<std::string>& queues, const std::vector<std::string>& refusing) {
    const std::string cupsd = "/usr/sbin/cupsd";
    if (access(cupsd.c_str(), X_OK) != 0) {
        reason_ = "cupsd is not installed (Debian package cups)";
        return;
    }
    const fs::path& dir = folder_.path();
    // The filters run as "lp" when the scheduler runs as root: they must reach the folder.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    for (const char* sub : {"ppd", "log", "out"})
        fs::create_directory(dir / sub);
    fs::create_directory(dir / "tmp");
    // World-writable with the sticky bit, like /tmp, so that filters running under another user
    // can create their temporary files here.
    fs::permissions(dir / "tmp", fs::perms::all | fs::perms::sticky_bit);

    // The scheduler listens on the one local socket, and the open policy lets the test's user
    // create and cancel jobs without a password.
    std::ofstream(dir / "cupsd.conf") << "Listen " << socket() << "\n"
                                      << "LogLevel info\nWebInterface No\nBrowsing No\n"
                                      << "DefaultAuthType None\nMaxJobs 0\n"
                                      << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                      << "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                      << "  </Limit>\n</Policy>\n";
    // Spool, cache, state and logs all go below the folder, apart from any system scheduler.
    // FileDevice must be on because CUPS refuses file: devices by default.
    std::ofstream(dir / "cups-files.conf") << "ServerRoot " << dir.string() << "\n"
                                           << "RequestRoot " << (dir / "spool").string() << "\n"
                                           << "CacheDir " << (dir / "cache").string() << "\n"
                                           << "StateDir " << (dir / "state").string() << "\n"
                                           << "TempDir " << (dir / "tmp").string() << "\n"
                                           << "ErrorLog " << (dir / "log/error_log").string() << "\n"
                                           << "AccessLog " << (dir / "log/access_log").string() << "\n"
                                           << "PageLog " << (dir / "log/page_log").string() << "\n"
                                           << "FileDevice Yes\n";
    std::ofstream printers(dir / "printers.conf");
    bool first = true;
    std::vector<std::string> all = queues;
    all.insert(all.end(), refusing.begin(), refusing.end());
    for (const std::string& queue : all) {
        bool accepting = std::find(refusing.begin(), refusing.end(), queue) == refusing.end();
        // The first queue is written as the default: for {"laser", "plain"} that is "laser". With
        // abort-job a failing job is dropped and does not stop its queue for the tests that
        // follow.
        printers << (first ? "<DefaultPrinter " : "<Printer ") << queue << ">\n"
                 << "Info " << queue << "\nDeviceURI file://" << outputFile(queue) << "\n"
                 << "State Idle\nType 4\nAccepting " << (accepting ? "Yes" : "No")
                 << "\nShared No\nJobSheets none none\n"
                 << "ErrorPolicy abort-job\n</" << (first ? "DefaultPrinter" : "Printer") << ">\n";
        // The scheduler finds a queue's driver by name, as ppd/<queue>.ppd below ServerRoot.
        std::ofstream(dir / "ppd" / (queue + ".ppd")) << kRawDriver;
        first = false;
    }
    // Flushes the queue list before cupsd reads it. The other files are written through
    // temporaries, which close at the end of their statement.
    printers.close();

    // With -f the daemon stays in the foreground, so the pid returned is the scheduler itself and
    // can be watched and signalled.
    SpawnResult started = proc_spawn(
        cupsd, {cupsd, "-f", "-c", (dir / "cupsd.conf").string(), "-s", (dir / "cups-files.conf").string()});
    if (started.pid <= 0) {
        reason_ = "cupsd could not be started";
        return;
    }
    pid_ = started.pid;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!canConnect(socket())) {
        int status = 0;
        if (proc_hasEnded(pid_, &status) || std::chrono::steady_clock::now() > until) {
            // The scheduler's own log goes into the reason, which SetUp() prints when it skips a
            // test.
            reason_ = "cupsd did not start: " + readFile((dir / "log/error_log").string());
            if (!proc_hasEnded(pid_))
                kill(pid_, SIGKILL);
            while (!proc_hasEnded(pid_))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Keeps the destructor from signalling a process that has already ended.
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Asks the scheduler to stop, and after five seconds kills it. Returning only once it has ended
// means folder_, destroyed after this body, outlives the daemon.
TestCups::~TestCups() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!proc_hasEnded(pid_)) {
        if (std::chrono::steady_clock::now() > until)
            kill(pid_, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string TestCups::outputFile(const std::string& queue) const {
    return folder_.file("out/" + queue + ".prn");
}

// Returns as soon as the file holds at least size bytes, or whatever is there when the time is up,
// so a caller's comparison shows short output as well as surplus bytes.
std::string TestCups::waitForOutput(const std::string& queue, std::size_t size, double seconds) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        std::string bytes = readFile(outputFile(queue));
        if (bytes.size() >= size || std::chrono::steady_clock::now() > until)
            return bytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> TestCups::jobTitles(const std::string& queue) const {
    std::vector<std::string> titles;
    // Connects to this scheduler's socket directly, so the result does not depend on CUPS_SERVER.
    http_t* http =
        httpConnect2(socket().c_str(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (!http)
        return titles;
    cups_job_t* jobs = nullptr;
    // Asks for the jobs of all users, finished ones included. A failure returns -1, and the loop
    // then adds no titles.
    int count = cupsGetJobs2(http, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i)
        titles.emplace_back(jobs[i].title ? jobs[i].title : "");
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return titles;
}

std::unique_ptr<TestCups> CupsSuite::server_;

void CupsSuite::startCups(const std::vector<std::string>& queues, const std::vector<std::string>& refusing) {
    server_ = std::make_unique<TestCups>(queues, refusing);
    // Set only for a running scheduler; otherwise SetUp() skips the tests before they can connect
    // anywhere.
    if (server_->running())
        setenv("CUPS_SERVER", server_->socket().c_str(), 1);
}

void CupsSuite::TearDownTestSuite() {
    // Cleared first, so later suites in the same process are not pointed at a socket that is gone.
    unsetenv("CUPS_SERVER");
    server_.reset();
}

void CupsSuite::SetUp() {
    if (!server_->running())
        GTEST_SKIP() << "no CUPS scheduler of our own: " << server_->reason();
}
