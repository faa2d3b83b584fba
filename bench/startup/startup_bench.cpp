// How long a module takes from its start by the menu to its first shown window, beside an empty
// Qt dialog program started the same way in the same run (the machine is shared: only the ratio
// means something). Each program is started as the menu starts it, on a client of the tests'
// sample data, on the offscreen platform; its first window writes the mark (QOR_BENCH_SHOWN),
// then the program is ended.
// Usage: startup_bench [starts] (default 20).

#include "payrollfixture.h"
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Program {
    const char* name;
    const char* path;
    std::vector<double> ms;
};

// One start: milliseconds from the spawn to the mark, or a negative number when no window came.
double startOnce(const Program& program, const std::vector<std::string>& baseEnv, const fs::path& mark,
                 const fs::path& errors) {
    fs::remove(mark);
    std::vector<std::string> env = baseEnv;
    env.push_back("QOR_BENCH_SHOWN=" + mark.string());
    SpawnOptions options;
    options.environment = &env;
    options.ownProcessGroup = true;
    // What the program says on its way (the offscreen platform's remarks) is kept aside.
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    options.standardError = err;
    const long long from = monotonicNs();
    SpawnResult r = proc_spawn(program.path, {program.name}, options);
    close(err);
    if (r.pid <= 0)
        return -1;
    double ms = -1;
    const long long deadline = from + 120LL * 1000000000LL;
    while (monotonicNs() < deadline) {
        std::ifstream in(mark);
        long long at = 0;
        if (in >> at) {
            ms = static_cast<double>(at - from) / 1e6;
            break;
        }
        if (proc_hasEnded(r.pid))
            return -1;
        usleep(500);
    }
    // The window is up: nothing more to measure.
    kill(-r.pid, SIGKILL);
    int status = 0;
    proc_waitWithin(r.pid, 10000, &status);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // TMPDIR picks the disk measured.
    std::string pattern = (std::filesystem::temp_directory_path() / "startup_bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    const fs::path data = root / "data";
    fs::create_directories(data);
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    PayrollFixtureOptions options;
    options.pendingPayments = PayrollFixture::kEmployees;
    payrollFixture_createClient(data, "01", options);

    const char* path = std::getenv("PATH");
    const std::vector<std::string> env = {"QORPAYCL=01",
                                          "QORPAYPATH=" + data.string() + "/",
                                          "QORPAYALONE=YES",
                                          "QORFOCUSMENU=YES",
                                          "QORSCR_TOP=0",
                                          "QORSCR_LEFT=0",
                                          "QT_QPA_PLATFORM=offscreen",
                                          "HOME=" + root.string(),
                                          "XDG_RUNTIME_DIR=" + (root / "run").string(),
                                          std::string("PATH=") + (path ? path : "/usr/bin:/bin")};
    std::vector<Program> programs = {{"empty dialog", QOR_EMPTY_DIALOG, {}},
                                     {"wagerun.qor", QOR_WAGERUN, {}},
                                     {"staffbook.qor", QOR_STAFFBOOK, {}}};
    const fs::path mark = root / "shown";
    // Interleaved, so that a busy moment of the machine falls on every program alike.
    for (int i = 0; i < starts; ++i)
        for (Program& p : programs) {
            const double ms = startOnce(p, env, mark, root / "stderr.txt");
            if (ms < 0) {
                std::ifstream said(root / "stderr.txt");
                std::fprintf(stderr, "%s showed no window; it said:\n%s\n", p.name,
                             std::string(std::istreambuf_iterator<char>(said), {}).c_str());
                fs::remove_all(root);
                return 1;
            }
            p.ms.push_back(ms);
        }
    const double base = median(programs[0].ms);
    std::printf("%-16s %12s %8s   (%d starts each)\n", "program", "median ms", "ratio", starts);
    for (const Program& p : programs)
        std::printf("%-16s %12.1f %8.2f\n", p.name, median(p.ms), median(p.ms) / base);
    fs::remove_all(root);
    return 0;
}
