/*
 * Turns each request for the user's PC into a block of tagged lines between START and END and
 * appends it to a per-user file in the shared folder. A request function checks its fields, copies
 * the files it names into the folder and only then passes the record to writeRecord, which opens,
 * locks, writes and closes the request file. That order means the agent does not meet a record
 * whose file has not arrived. A file-open request goes on to poll the reply file until an answer
 * or a stop comes.
 */
#include "localqueue.h"

#include "deliverytext.h"
#include "msgseam.h"
#include "prefs.h"
#include "privatefile.h"
#include "sessionenvironment.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owned by localq_open and localq_close: the one open request or reply stream of this program.
struct QueueStreams {
    // Index 0 is the request stream and index 1 the reply stream; null means not open.
    FILE* stream[2] = {nullptr, nullptr};
};

QueueStreams& streams() {
    static QueueStreams s;
    return s;
}

const char* const kOutOfSync =
    "Cannot access local resources, Local Queue out of Sync\n\nPlease\n- Log all the way "
    "out, wait 2 minutes, Log back in\n-Ensure QOR Duzed Ovaduve is up to date";

bool hasQueue() {
    return !g_session.remoteQueue.empty();
}

// With prefix "qor", kind "q" and user id 42 this gives "<folder>/qorq.42".
std::string queueFile(const char* prefix, const char* kind) {
    return g_session.remoteQueue + "/" + prefix + kind + "." + std::to_string(g_session.userId);
}

// An open-file-description lock belongs to this one open, not to the process, so a second open of
// the file in the same program conflicts too. F_OFD_SETLK fails at once when the range is taken.
// The 4 bytes may lie past the end, so an empty file can be locked as well.
bool lockStart(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 4;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Opens for appending, creating the file with read and write for owner and group.
int openForAppend(const std::string& path) {
    // O_EXCL tells a file created here from one already there. Only the new one gets fchmod, which
    // is needed because the umask may have cut the group's write bit from the 0660 given to open.
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0660);
    if (fd >= 0) {
        fchmod(fd, 0660);
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    return ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
}

// The Mac agent reads its own file: the records join it under its lock, and the request file
// goes only once they are there, so no record the agent has not read is ever lost.
void handOverToMac() {
    const std::string request = queueFile("qor", "q");
    const std::string mac = queueFile("osxqor", "q");
    int in = ::open(request.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return;
    std::string bytes;
    char chunk[8192];
    ssize_t got;
    while ((got = ::read(in, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<size_t>(got));
    ::close(in);
    // A read error leaves the request file in place with nothing passed on. So does a failed open
    // or lock of the Mac file, and the next close of the request file tries again.
    if (got < 0)
        return;
    int out = openForAppend(mac);
    if (out < 0)
        return;
    bool ok = false;
    if (lockStart(out, F_WRLCK)) {
        // One write call under the lock carries all the records. Anything short of the full size
        // counts as failed and keeps the request file.
        ok = ::write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        lockStart(out, F_UNLCK);
    }
    ::close(out);
    if (ok)
        ::unlink(request.c_str());
}

// A name in the queue folder is one plain file name.
bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool copyIntoQueue(const std::string& source, const std::string& name) {
    // The agent on the PC reads the folder as the request file's group does.
    if (plainName(name) && private_copyFile(source, g_session.remoteQueue + "/" + name, 0660))
        return true;
    msg_box("Could not copy " + source + " to the local queue");
    return false;
}

// Needs no message of its own for a failed open, since localq_open has shown one. The lock is held
// from that open until localq_close.
bool writeRecord(const std::string& record) {
    if (!localq_open(0, 0))
        return false;
    FILE* f = streams().stream[0];
    bool ok = std::fwrite(record.data(), 1, record.size(), f) == record.size();
    localq_close(0, 0);
    return ok;
}

// Tag "ACTION" with value "Email" gives "<ACTION>Email</ACTION>" and a line end. The value goes in
// unescaped, so callers check it beforehand.
std::string tagLine(const char* tag, const std::string& value) {
    return std::string("<") + tag + ">" + value + "</" + tag + ">\n";
}

// A null argument becomes an empty field; building a std::string from null would be undefined.
std::string text(const char* value) {
    return value ? value : "";
}

} // namespace

std::string localq_fileName(int reply) {
    if (!hasQueue())
        return std::string();
    return queueFile("qor", reply ? "c2s" : "q");
}

bool localq_open(int reply, int truncate) {
    if (!hasQueue())
        return false;
    const int which = reply ? 1 : 0;
    const std::string path = localq_fileName(reply);
    // This call only clears the way for a new answer: it opens no stream, needs no localq_close,
    // and gives true even when there was no old file.
    if (reply && truncate) {
        ::unlink(path.c_str());
        return true;
    }
    // A stream still open from an earlier call holds its own lock, which would make the new write
    // lock fail, and overwriting the pointer would leak it.
    if (streams().stream[which])
        localq_close(reply, 0);
    int fd = reply ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : openForAppend(path);
    if (fd < 0) {
        if (!reply)
            msg_box(kOutOfSync, "Error:LocalQueue(1)");
        return false;
    }
    // The reply is opened read-only, and a write lock needs a writable descriptor, so it takes a
    // read lock. That fails while someone else holds a write lock on those bytes.
    if (!lockStart(fd, reply ? F_RDLCK : F_WRLCK)) {
        ::close(fd);
        if (!reply)
            msg_box(kOutOfSync, "Error:LocalQueue(2)");
        return false;
    }
    // From here the stream owns the descriptor and fclose closes it; only when fdopen fails must
    // it be closed by hand.
    FILE* f = fdopen(fd, reply ? "rb" : "ab+");
    if (!f) {
        ::close(fd);
        if (!reply)
            msg_box(kOutOfSync, "Error:LocalQueue(3)");
        return false;
    }
    streams().stream[which] = f;
    return true;
}

FILE* localq_stream(int reply) {
    return streams().stream[reply ? 1 : 0];
}

// Closing the descriptor is what releases the lock. The steps after it run even when no stream was
// open, and remove takes precedence over the hand-over to the Mac file.
void localq_close(int reply, int remove) {
    const int which = reply ? 1 : 0;
    if (FILE* f = streams().stream[which]) {
        std::fflush(f);
        std::fclose(f);
        streams().stream[which] = nullptr;
    }
    if (!hasQueue())
        return;
    if (remove)
        ::unlink(localq_fileName(reply).c_str());
    else if (!reply && g_session.remoteIsMac)
        handOverToMac();
}

bool localq_writeRequest(const char* action, const char* data, const char* detail) {
    if (!hasQueue())
        return false;
    // The record is read line by line, so a line break inside a value would start a line of its
    // own.
    if (!delivery_singleLineFields({text(action), text(data), text(detail)}))
        return false;
    return writeRecord("START\n" + tagLine("ACTION", text(action)) + tagLine("DATA", text(data)) +
                       tagLine("ARG1", text(detail)) + "END\n");
}

bool localq_requestPdf(const char* name, const char* pdfPath, int print) {
    if (!hasQueue())
        return false;
    // The name is checked before the copy, so a refused name leaves no file in the folder, and a
    // failed copy stops the record.
    if (!delivery_singleLineFields({text(name)}) || !copyIntoQueue(text(pdfPath), text(name)))
        return false;
    return localq_writeRequest(print ? "PrintPDF" : "OpenPDF", name, "");
}

bool localq_requestPrintRaw(const char* name, const char* filePath, const char* printer) {
    if (!hasQueue())
        return false;
    if (!delivery_singleLineFields({text(name), text(printer)}) || !copyIntoQueue(text(filePath), text(name)))
        return false;
    return localq_writeRequest("PrintRAW", name, printer);
}

bool localq_requestEmail(const char* filePath, const char* name, const char* bodyFile, const char* subject,
                         const char* address) {
    if (!hasQueue())
        return false;
    if (!delivery_singleLineFields({text(name), text(subject), text(address)}))
        return false;
    const bool body = bodyFile && *bodyFile;
    // The body goes under the fixed name "body.html", whatever bodyFile is called. A null or empty
    // bodyFile means no body, and the BODYFILE line is then left out.
    if (!copyIntoQueue(text(filePath), text(name)) || (body && !copyIntoQueue(bodyFile, "body.html")))
        return false;
    std::string record = "START\n" + tagLine("ACTION", "Email") + tagLine("DEST", text(address)) +
                         tagLine("SUBJECT", text(subject)) + tagLine("FILE", text(name));
    if (body)
        record += tagLine("BODYFILE", "body.html");
    return writeRecord(record + "END\n");
}

bool localq_requestFileSave(const char* name, const char* ext, const char* title, const char* filter) {
    if (!hasQueue())
        return false;
    if (!delivery_singleLineFields({text(name), text(ext), text(title), text(filter)}))
        return false;
    return writeRecord("START\n" + tagLine("ACTION", "FileSave") + tagLine("FNAME", text(name)) +
                       tagLine("EXT", text(ext)) + tagLine("FILTER", text(filter)) +
                       tagLine("TITLE", text(title)) + "END\n");
}

// Follows links and counts a folder as existing too; a null path gives 0.
int file_exists(const char* path) {
    struct stat st;
    return path && ::stat(path, &st) == 0 ? 1 : 0;
}

// The flag is set under the mutex so that a waiter between its test and its sleep cannot miss the
// notification. Nothing clears it again: a stopped object stays stopped for later requests.
void LocalQueueWait::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

bool LocalQueueWait::stopped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
}

// The predicate covers a stop made before the wait began as well as spurious wake-ups; on a
// timeout it gives the flag's current value.
bool LocalQueueWait::waitStop(int milliseconds) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopped_; });
}

namespace {

// The agent names what it uploaded; anything but one plain file name is refused, so that a
// reply cannot reach outside the queue folder or the program's tmpdata.
bool bareUploadName(const std::string& name) {
    // The leading dot test also refuses hidden names. The loop reads unsigned bytes, so bytes from
    // 0x80 up, as in UTF-8 names, pass instead of comparing as negative.
    if (name.empty() || name.size() > 255 || name[0] == '.' || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// Copies into a new file beside the target and renames it into place: a reader never sees half
// a copy, and a link in the queue folder is not followed.
// The upload as the agent left it: a plain file, never a link into the user's other files.
bool copyUpload(const std::string& source, const std::string& target) {
    // lstat describes a link itself rather than its target, so a link is not a regular file here
    // and is refused.
    struct stat st;
    return ::lstat(source.c_str(), &st) == 0 && S_ISREG(st.st_mode) && private_copyFile(source, target, 0600);
}

} // namespace

const char* localq_requestFileOpen(char* chosenName, const char* ext, const char* title, const char* filter,
                                   int maxSize, LocalQueueWait* wait) {
    static std::string result;
    result.clear();
    if (!hasQueue())
        return result.c_str();
    const std::string fields[] = {text(ext), text(title), text(filter)};
    // These texts stand between tags, where a '<' or '>' could end a field early.
    for (const std::string& f : fields)
        if (f.find_first_of("<>") != std::string::npos) {
            msg_box("A text of this request holds '<' or '>' and cannot be sent.");
            return result.c_str();
        }
    if (!delivery_singleLineFields({fields[0], fields[1], fields[2]}))
        return result.c_str();
    // An answer left from an earlier request must go before the new record is written, or the loop
    // below would take it at once.
    localq_open(1, 1);
    if (!writeRecord("START\n" + tagLine("ACTION", "FileOpen") + tagLine("EXT", fields[0]) +
                     tagLine("FILTER", fields[2]) + tagLine("TITLE", fields[1]) +
                     tagLine("MAXSIZE", std::to_string(maxSize)) + tagLine("UID", std::to_string(g_session.userId)) +
                     "END\n"))
        return result.c_str();

    LocalQueueWait own;
    LocalQueueWait& w = wait ? *wait : own;
    // A failed open means no answer yet, or one still locked by its writer. Without a caller's
    // wait object nobody can stop the local one, so the loop then runs until an answer can be
    // opened.
    while (!localq_open(1, 0)) {
        if (w.waitStop(1000))
            return result.c_str();
    }
    localq_close(1, 0);
    // A stop that arrives together with the answer still wins, and the reply file and the upload
    // stay where they are.
    if (w.stopped())
        return result.c_str();
    const std::string reply = localq_fileName(1);
    const std::string uploaded = prefs_readTagFile(reply.c_str(), "FileUpload");
    ::unlink(reply.c_str());
    if (uploaded.empty() || !bareUploadName(uploaded))
        return result.c_str();
    // The size passed is that of the name, not of the buffer: chosenName must have room for 256
    // bytes, the longest accepted name and its terminator.
    std::snprintf(chosenName, uploaded.size() + 1, "%s", uploaded.c_str());
    if (w.status)
        w.status("Uploading...");
    private_makeSharedTemp();
    const std::string source = g_session.remoteQueue + "/" + uploaded;
    const std::string target = "tmpdata/" + uploaded;
    bool copied = copyUpload(source, target);
    // The upload is deleted only after a complete copy, so a failure leaves it in the queue
    // folder.
    if (copied)
        ::unlink(source.c_str());
    if (w.status)
        w.status("");
    if (copied)
        result = target;
    else
        msg_box("Could not copy " + uploaded + " from the local queue");
    return result.c_str();
}
