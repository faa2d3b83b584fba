/*
 * Prepares what a program under test finds when it starts: environment variables, a control file,
 * a security file and pictures. It also runs commands and holds a record lock from a second
 * process. The environment belongs to the whole test process and is copied to a child at its
 * start, so the hand-over has to come before the program is started, and test_clearHandOver after
 * it, before a test that expects other settings.
 */
#include "handover.h"

#include "isam.h"
#include "textcase.h"

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// test_clearHandOver removes just these names, so a variable newly set by a hand-over function, or
// a new module's client variable, must be added here or it stays for later tests.
constexpr const char* kHandOverVariables[] = {"QORPAYALONE", "QORPAYCL",    "QORPAYPATH", "QORUSER",
                                              "QORCTLFILE",  "QORGLCL",     "QORINVCL",   "QORARCL",
                                              "QORAPCL",     "QORFOCUSMENU", "QORUNIXPATH", "QORUSERID"};

// A white 13 x 13 picture of 24 bits, as a bitmap file.
std::string whiteBitmap() {
    // A bitmap row is filled up to a multiple of four bytes: 13 * 3 = 39 becomes 40, which makes
    // 520 bytes of pixels and a file of 574.
    constexpr int side = 13, row = (side * 3 + 3) / 4 * 4, pixels = row * side, size = 54 + pixels;
    std::string b(size, '\0');
    // Stores a number lowest byte first, as the bitmap format wants: 574 in four bytes is 3E 02 00
    // 00.
    auto put = [&b](int at, unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[static_cast<size_t>(at + i)] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, side, 4);
    put(22, side, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    // Sets the 39 colour bytes of a row; the fortieth is padding and stays zero.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side * 3; ++x)
            b[static_cast<size_t>(54 + y * row + x)] = static_cast<char>(0xff);
    return b;
}

} // namespace

std::string test_loginName() {
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

std::string test_commandOutput(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        return out;
    }
    std::array<char, 512> buffer{};
    // A line longer than the buffer arrives in pieces of up to 511 characters, which are joined
    // here without a break.
    while (fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    const int rc = pclose(pipe);
    // An exit code exists only when the command ended by itself; after a signal the status is -1,
    // as when the pipe could not be opened.
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

void test_handOverPayAlone(const fs::path& payFolder, const std::string& client) {
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", client.c_str(), 1);
    setenv("QORPAYPATH", (payFolder.string() + "/").c_str(), 1);
}

void test_handOverSuite(const fs::path& workFolder, const fs::path& winBase,
                        const std::vector<std::pair<std::string, fs::path>>& moduleFolders,
                        const std::string& furtherLines, const std::string& client) {
    std::string control = "winbasepath=" + winBase.string() + "\n";
    for (const auto& [module, folder] : moduleFolders)
        control += module + "=" + folder.string() + "\n";
    // The further lines are added as they stand, so they must bring their own line feeds.
    control += "server=127.0.0.1\n" + furtherLines;
    const fs::path file = workFolder / "qor.ctl";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed over.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << control;
    setenv("QORUSER", test_loginName().c_str(), 1);
    setenv("QORCTLFILE", file.c_str(), 1);
    for (const auto& entry : moduleFolders) {
        // Module "gl" gives the variable QORGLCL.
        std::string name = "QOR";
        for (char c : entry.first)
            name += text_upperAscii(c);
        setenv((name + "CL").c_str(), client.c_str(), 1);
    }
    setenv("QORFOCUSMENU", "NO", 1);
    setenv("QORUNIXPATH", "/usr/data", 1);
}

void test_clearHandOver() {
    for (const char* name : kHandOverVariables)
        unsetenv(name);
}

// The record is 2214 blanks with the user at 0 and the flags at the offset; offset plus flags must
// stay within 2214, or the image no longer matches the record length. CLISAM closes the kit for
// the whole process, so call this while no other kit file is in use.
void test_writeSecurityFile(const fs::path& winBase, const std::string& user, std::size_t offset,
                            const std::string& flags) {
    INTISAM(8, 8, 4);
    const std::string data = (winBase / "qorsecurity").string(), index = (winBase / "qorsecurity_user").string();
    constexpr int kData = 70, kIndex = 71;
    // Each step runs only if the ones before it succeeded, and the outcome is kept in made so that
    // the kit is closed before the exception is thrown.
    bool made = CREDAT(kData, data.c_str(), 2214, 8192, 3) == 0 && CREIDX(kIndex, index.c_str(), 30, 0, 0, 0, 8192, 3) == 0;
    std::string image(2214, ' ');
    image.replace(0, user.size(), user);
    image.replace(offset, flags.size(), flags);
    std::string key = user;
    key.resize(30, ' ');
    const long address = made ? NEWREC(kData) : 0;
    made = made && address > 0 && WRTREC(kData, address, image.data()) == 0 && ADDKEY(kIndex, key.data(), address, 0) == 0;
    CLISAM();
    if (!made)
        throw std::runtime_error("test_writeSecurityFile: could not write the security file in " + winBase.string());
}

void test_installResourcePictures(const fs::path& folder) {
    fs::create_directories(folder / "resource");
    for (const char* name : {"find.bmp", "calendar.bmp"})
        std::ofstream(folder / "resource" / name, std::ios::binary | std::ios::trunc) << whiteBitmap();
}

// Starts the kit tool as a child with its standard output on a pipe and waits for its answer. The
// lock counts as held only when the eight bytes "granted" and a line feed arrive.
LockHolder::LockHolder(const std::string& kitTool, const std::string& dataFile, long address) {
    int out[2];
    if (pipe(out) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string where = std::to_string(address);
    char* argv[] = {const_cast<char*>(kitTool.c_str()), const_cast<char*>("lock"), const_cast<char*>(dataFile.c_str()),
                    const_cast<char*>(where.c_str()), const_cast<char*>("300"), nullptr};
    if (posix_spawn(&pid_, kitTool.c_str(), &actions, nullptr, argv, environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the writing end must be closed before the read; otherwise a child that
    // ends without a word would leave the read waiting forever.
    close(out[1]);
    char text[16] = {};
    locked_ = pid_ > 0 && read(out[0], text, 8) == 8 && std::string(text) == "granted\n";
    close(out[0]);
}

// Waiting for the child makes sure the process is gone on return. Setting pid_ to -1 turns a
// second call into a no-op and keeps the signal from reaching an unrelated process.
void LockHolder::release() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
