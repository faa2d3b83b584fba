/*
 * Carries a modal child's answer back to its parent through a file, and starts the report viewer.
 * The parent creates an empty reply file and later reads and removes it; the child arms itself
 * from the environment, sets its answer and writes it as it ends. Arming must come before writing,
 * because the file's name is recorded then. The parent's last answer and the child's state are
 * separate statics, so a program can be a child and have children of its own.
 */
#include "childprogram.h"

#include "errorreason.h"
#include "filetext.h"
#include "msgseam.h"
#include "process.h"
#include "sessionenvironment.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Owned by the parent side: the answer of the last modal child.
std::string& parentReply() {
    static std::string text;
    return text;
}

// Owned by the child side: what arming recorded and the answer being prepared.
struct ChildState {
    int modal = 0;
    std::string replyFile;
    std::string reply;
};
ChildState& childState() {
    static ChildState state;
    return state;
}

// A single read may deliver fewer bytes than asked, so this loops until size bytes have arrived;
// end of file before that counts as failure.
bool readAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = read(fd, data, size);
        // A signal interrupted the read before any data came, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

const char* tmp_uniqueName(const char* folder, const char* prefix) {
    static bool seeded = false;
    static std::string buffer;
    if (!seeded) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        seeded = true;
    }
    buffer.clear();
    if (folder && *folder) {
        buffer = folder;
        buffer += "/";
    }
    buffer += prefix ? prefix : "";
    buffer += std::to_string(getpid());
    buffer += std::to_string(std::rand());
    return buffer.c_str();
}

std::string child_createReplyFile() {
    std::string folder = proc_privateFolder();
    if (folder.empty()) {
        // The caller sees only an empty name, so errno is set here to give it a reason.
        errno = EACCES;
        return {};
    }
    std::string pattern = folder + "/QORTMP" + std::to_string(getpid()) + "XXXXXX";
    // mkostemp overwrites the six X characters in place, so it needs a writable, NUL-terminated
    // copy of the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    // Only the name is needed from here on; the empty file stays on disk and is reopened by path.
    close(fd);
    return name.data();
}

bool child_readReplyFile(const std::string& path, std::string& text) {
    text.clear();
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool ok = false;
    if (fd >= 0) {
        struct stat st {};
        unsigned char head[4];
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAll(fd, reinterpret_cast<char*>(head), 4)) {
            // Low byte first: 5, 1, 0, 0 gives 261. The top byte is widened to unsigned before the
            // shift, and a set top bit turns into a negative length, which the range check
            // refuses.
            std::int64_t n = static_cast<std::int32_t>(head[0] | head[1] << 8 | head[2] << 16 |
                                                       static_cast<std::uint32_t>(head[3]) << 24);
            // Checked before the buffer is allocated: a 10-byte file claiming 7 bytes of text
            // fails, since 4 + 7 exceeds 10. Bytes beyond the stated length are ignored.
            if (n >= 0 && n <= static_cast<std::int64_t>(kChildReplyMax) && 4 + n <= st.st_size) {
                std::string answer(static_cast<std::size_t>(n), '\0');
                if (readAll(fd, answer.data(), answer.size())) {
                    text = std::move(answer);
                    ok = true;
                }
            }
        }
        close(fd);
    }
    unlink(path.c_str());
    return ok;
}

const std::string& child_replyText() {
    return parentReply();
}

void child_setReplyText(const std::string& text) {
    parentReply() = text;
}

// A missing variable still marks the program as modal but leaves the file name empty, which
// child_writeReply treats as never armed.
void child_armModal() {
    const char* name = std::getenv("QORPIPENAME");
    childState().replyFile = name ? name : "";
    childState().modal = 1;
}

bool child_isModal() {
    return childState().modal != 0;
}

void child_setReply(const std::string& text) {
    childState().reply = text;
}

void child_writeReply() {
    const ChildState& st = childState();
    if (st.replyFile == "NONE")
        return;
    if (st.replyFile.empty()) {
        msg_box("Child close failed, no wininitchild?");
        std::exit(1);
    }
    // The parent made the file; a link put in its place is never followed.
    int fd = open(st.replyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        std::uint32_t n = static_cast<std::uint32_t>(st.reply.size());
        unsigned char head[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                 static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
        file_writeAll(fd, reinterpret_cast<const char*>(head), 4);
        file_writeAll(fd, st.reply.data(), st.reply.size());
        close(fd);
    }
    std::exit(0);
}

std::string child_programPlace(const std::string& program) {
    const std::string resolved = proc_resolveProgram(program);
    // A result with a slash is already a path; a bare name is put into the program folder, unless
    // that folder is unknown.
    if (resolved.find('/') != std::string::npos || proc_programFolder().empty())
        return resolved;
    return proc_programFolder() + "/" + program;
}

bool viewer_launch(int moduleNumber, const char* file) {
    // A developer or profile start hands the viewer no user of its own.
    if (g_session.startFlags & 0x10)
        setenv("QORUSER", "", 1);
    setenv("QORCE", file ? file : "", 1);
    setenv("QORLINENO", std::to_string(moduleNumber).c_str(), 1);
    setenv("QORFOCUSMENU", "NO", 1);
    setenv("QORDOCKMENUHWND", "", 1);
    SpawnOptions options;
    options.detached = true;
    const std::string viewer = proc_resolveProgram("pagepeek.qor");
    SpawnResult r = proc_spawn(viewer, {}, options);
    if (r.pid < 0)
        msg_box(text_startFailure("pagepeek.qor", child_programPlace("pagepeek.qor"), r.error));
    // Only this variable is emptied again after the start; the others set above keep their values
    // in this process.
    setenv("QORLINENO", "", 1);
    return r.pid >= 0;
}
