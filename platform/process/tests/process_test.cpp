/*
 * Exercises the process functions with real programs such as /bin/sh and checks the results
 * through exit codes, file modes and /proc. Several tests change process-wide state, namely
 * environment variables or the program folder, and put it back at their end so that later tests
 * start from the defaults.
 */
#include "process.h"

#include "tempfolder.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Polls every 10 ms for at most 6000 rounds, about a minute, so a stuck child cannot hang the run.
// A child ended by a signal gives -1.
int waitForExit(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 6000 && !proc_hasEnded(pid, &status); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct RuntimeDir {
    TempFolder tmp;
    std::string old;
    // Kept apart from the value, because a variable that was unset must be removed again, not
    // restored as an empty string.
    bool had;
    RuntimeDir() {
        const char* o = std::getenv("XDG_RUNTIME_DIR");
        had = o != nullptr;
        old = o ? o : "";
        setenv("XDG_RUNTIME_DIR", tmp.path().c_str(), 1);
    }
    ~RuntimeDir() {
        if (had)
            setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
};

} // namespace

TEST(Process, SpawnReportsExitAndStartErrors) {
    SpawnResult ok = proc_spawn("/bin/sh", {"sh", "-c", "exit 3"});
    ASSERT_GT(ok.pid, 0);
    EXPECT_EQ(waitForExit(ok.pid), 3);

    TempFolder tmp;
    // This file exists, so its case gets past the lookup and fails on the missing execute
    // permission; the other case fails because there is no file at all.
    tmp.write("notexec.qor", "#!/bin/sh\n");
    struct Case {
        std::string program;
        int error;
    };
    const Case cases[] = {
        {tmp.file("missing.qor"), ENOENT},
        {tmp.file("notexec.qor"), EACCES},
    };
    for (const auto& c : cases) {
        SpawnResult r = proc_spawn(c.program);
        EXPECT_EQ(r.pid, -1) << c.program;
        EXPECT_EQ(r.error, c.error) << c.program;
    }
}

TEST(Process, ChildInheritsNoOpenFiles) {
    TempFolder tmp;
    tmp.write("locked", "x");
    int fd = open(tmp.file("locked").c_str(), O_RDONLY); // deliberately without close-on-exec
    ASSERT_GE(fd, 0);
    // A fixed number lets the shell's script look for it by name. dup2 leaves close-on-exec off on
    // the copy, so only the closing done by proc_spawn can keep it from the child.
    ASSERT_EQ(dup2(fd, 37), 37);
    SpawnResult r = proc_spawn("/bin/sh", {"sh", "-c", "[ -e /proc/$$/fd/37 ] && exit 1; exit 0"});
    ASSERT_GT(r.pid, 0);
    EXPECT_EQ(waitForExit(r.pid), 0) << "descriptor 37 reached the child";
    close(37);
    close(fd);
}

TEST(Process, ProgramFilesResolveInTheProgramFolder) {
    TempFolder tmp;
    tmp.write("wagerun.qor", "");
    proc_setProgramFolder(tmp.path().string());
    struct Case {
        std::string name;
        std::string resolved;
    };
    // Only the first name exists in the chosen folder. The second is bare but absent there and
    // comes back unchanged; the last two contain a slash and skip the lookup.
    const Case cases[] = {
        {"wagerun.qor", tmp.file("wagerun.qor")},
        {"pagepeek.qor", "pagepeek.qor"},
        {"pdf/viewer.qor", "pdf/viewer.qor"},
        {"/opt/x.qor", "/opt/x.qor"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proc_resolveProgram(c.name), c.resolved) << c.name;
    // The choice would outlive this test, so the empty name brings the default back, and the next
    // line proves it.
    proc_setProgramFolder("");
    EXPECT_EQ(proc_programFolder(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

TEST(Process, PrivateFolderIsOursAlone) {
    RuntimeDir rt;
    std::string dir = proc_privateFolder();
    EXPECT_EQ(dir, rt.tmp.file("qor"));
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Widened behind the function's back: the next call must notice the extra bits and set the
    // mode to 0700 again.
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(proc_privateFolder(), dir) << "a widened folder is narrowed again";
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::filesystem::remove(dir);
    std::filesystem::create_directory(rt.tmp.file("elsewhere"));
    // The link leads to a real folder of the same user, so following it would pass the type and
    // owner checks; it is refused only because the link itself is examined.
    std::filesystem::create_directory_symlink(rt.tmp.file("elsewhere"), dir);
    EXPECT_EQ(proc_privateFolder(), "") << "a link in its place is refused";
}

TEST(Process, ChildGetsTheGivenEnvironment) {
    setenv("QORPASS", "secret", 1);
    const std::vector<std::string> outside = {"QORCE=1234", "PATH=/usr/bin:/bin"};
    struct Case {
        const char* name;
        const std::vector<std::string>* environment;
        int exitCode;
    };
    // The script exits 0 only when QORPASS is empty and QORCE is 1234. The inherited environment
    // carries QORPASS, so the first case gives 1; the given list replaces the environment
    // entirely, so the second gives 0.
    const Case cases[] = {{"own environment", nullptr, 1}, {"given environment", &outside, 0}};
    for (const auto& c : cases) {
        SpawnOptions options;
        options.environment = c.environment;
        SpawnResult r =
            proc_spawn("/bin/sh", {"sh", "-c", "[ -z \"$QORPASS\" ] && [ \"$QORCE\" = 1234 ]"}, options);
        ASSERT_GT(r.pid, 0);
        EXPECT_EQ(waitForExit(r.pid), c.exitCode) << c.name;
    }
    unsetenv("QORPASS");
}

// A child nobody waits for leaves no zombie behind, even when no other program is started after
// it: a detached start and a child detached after its start alike.
TEST(Process, DetachedChildrenLeaveNoZombie) {
    auto zombie = [](pid_t pid) {
        FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
        if (!f)
            return false;
        int id = 0;
        char name[64] = {}, state = 0;
        // The third field of the stat line is the state letter. A process whose file cannot be
        // opened is already gone and does not count as a zombie.
        const bool read = std::fscanf(f, "%d %63s %c", &id, name, &state) == 3;
        std::fclose(f);
        return read && state == 'Z';
    };
    SpawnOptions detached;
    detached.detached = true;
    const pid_t first = proc_spawn("/bin/true", {}, detached).pid;
    const pid_t second = proc_spawn("/bin/true").pid;
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    proc_detach(second);
    for (pid_t pid : {first, second}) {
        bool gone = false;
        // The reaping happens on another thread at its own pace, so each pid gets up to 500 rounds
        // of 10 ms, about five seconds, to vanish from /proc.
        for (int i = 0; i < 500 && !gone; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            gone = !zombie(pid) && ::access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0;
        }
        EXPECT_TRUE(gone) << pid << " still stands as a zombie";
    }
}
