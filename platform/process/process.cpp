/*
 * Starts child processes without a shell, collects their exits, and finds the program folder and
 * the private runtime folder. proc_spawn returns as soon as the child is started; its exit is then
 * collected by a detached reaper thread, by polling with proc_hasEnded, or by proc_waitWithin. A
 * pid can be reaped only once, so a child given to the reaper must not be waited for elsewhere.
 * The chosen program folder is process-wide state that every later lookup reads.
 */
#include "process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Owned by this layer: a folder a program chose for its program files.
std::string& chosenProgramFolder() {
    static std::string folder;
    return folder;
}

// A child nobody waits for is collected the moment it ends, by a thread of its own that waits
// for that one pid only, so it never stands as a zombie under a program that runs for hours
// and never takes the exit of a child someone else waits for.
void reapWhenEnded(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        // Only an interrupted call is retried; any other error, such as a pid already collected,
        // ends the thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// A folder of our own with no access for anyone else; made when missing.
bool ensurePrivateDir(const std::string& dir) {
    // An existing name is not yet a failure, since mkdir does not tell what stands there; the
    // checks below decide.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link is refused even when it leads to a folder
    // of ours.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // Any group or other bit triggers the narrowing: 0755 & 077 is 055, so the mode is reset,
    // while 0700 & 077 is 0 and stays untouched.
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
        return false;
    return true;
}

std::string runtimeBase() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is ignored, because the result would depend on the current folder.
    if (xdg && xdg[0] == '/')
        return xdg;
    std::string run = "/run/user/" + std::to_string(geteuid());
    struct stat st {};
    if (lstat(run.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
        return run;
    const char* tmp = std::getenv("TMPDIR");
    std::string base =
        std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/qor-runtime-" + std::to_string(geteuid());
    // Of the three candidates this is the only one created here, for example /tmp/qor-runtime-1000
    // for uid 1000. The temporary folder is shared, so the name may already belong to someone
    // else; the empty result then passes on to the caller.
    return ensurePrivateDir(base) ? base : std::string();
}

} // namespace

std::string proc_programFolder() {
    if (!chosenProgramFolder().empty())
        return chosenProgramFolder();
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

void proc_setProgramFolder(const std::string& folder) {
    chosenProgramFolder() = folder;
}

std::string proc_resolveProgram(const std::string& program) {
    if (program.empty() || program.find('/') != std::string::npos)
        return program;
    std::string inFolder = proc_programFolder() + "/" + program;
    // This tests existence only: a file without execute permission is still chosen, and its start
    // then fails with EACCES.
    if (access(inFolder.c_str(), F_OK) == 0)
        return inFolder;
    return program;
}

SpawnResult proc_spawn(const std::string& program, const std::vector<std::string>& args,
                       const SpawnOptions& options) {
    // The spawn call wants mutable, null-terminated pointers, so the arguments are copied.
    // argStore must not change after this, or the pointers in argv would dangle.
    std::vector<std::string> argStore = args.empty() ? std::vector<std::string>{program} : args;
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    char** envp = environ;
    std::vector<char*> given;
    if (options.environment) {
        // These pointers borrow the caller's strings, which must stay alive until the spawn call
        // returns.
        for (const std::string& entry : *options.environment)
            given.push_back(const_cast<char*>(entry.c_str()));
        given.push_back(nullptr);
        envp = given.data();
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The programs open their files close-on-exec; this also keeps out any descriptor that a
    // library opened without it.
    if (options.standardInput >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.standardInput, 0);
    if (options.standardOutput >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.standardOutput, 1);
    if (options.standardError >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.standardError, 2);
    // The actions run in the order they were added, so this must come after the dup2 calls. With
    // standardOutput 7, descriptor 7 is first copied onto 1 and then closed; the other order would
    // close it before the copy.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.ownProcessGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group numbered like the child's pid, which is what lets
        // proc_waitWithin signal the whole group through the negative pid.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    SpawnResult result;
    // The error comes back as the return value, not through errno.
    int rc = options.searchPath
                 ? posix_spawnp(&result.pid, program.c_str(), &actions, &attributes, argv.data(), envp)
                 : posix_spawn(&result.pid, program.c_str(), &actions, &attributes, argv.data(), envp);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.pid = -1;
        result.error = rc;
    } else if (options.detached) {
        reapWhenEnded(result.pid);
    }
    return result;
}

void proc_detach(pid_t pid) {
    if (pid > 0)
        reapWhenEnded(pid);
}

bool proc_hasEnded(pid_t pid, int* status) {
    int st = 0;
    pid_t rc;
    do {
        rc = waitpid(pid, &st, WNOHANG);
    } while (rc < 0 && errno == EINTR);
    // Zero means still running. An error such as ECHILD passes on as ended, and status then
    // receives 0.
    if (rc == 0)
        return false;
    if (status)
        *status = st;
    return true;
}

bool proc_waitWithin(pid_t pid, int milliseconds, int* status, int graceMilliseconds) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    auto ended = [&]() { return proc_hasEnded(pid, status); };
    while (Clock::now() < deadline) {
        if (ended())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Catches a child that ended during the last sleep; with a limit of 0 milliseconds this is the
    // only check before the signals.
    if (ended())
        return true;
    auto signal = [pid](int number) {
        // The group signal fails when no group carries this pid, and the child alone is signalled
        // instead.
        if (kill(-pid, number) != 0)
            kill(pid, number);
    };
    signal(SIGTERM);
    auto killAt = Clock::now() + std::chrono::milliseconds(graceMilliseconds);
    while (Clock::now() < killAt) {
        // Ending during the grace period still gives false, since the child needed the signal to
        // stop.
        if (ended())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    signal(SIGKILL);
    int st = 0;
    // SIGKILL cannot be caught or ignored, so this wait needs no time limit.
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (status)
        *status = st;
    return false;
}

std::string proc_privateFolder() {
    std::string base = runtimeBase();
    if (base.empty())
        return {};
    std::string dir = base + "/qor";
    return ensurePrivateDir(dir) ? dir : std::string();
}
