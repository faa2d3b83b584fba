/*
 * Packs a client's files from the data folder into a zip archive, restores them under the same or
 * another client number, and duplicates or deletes clients. A restore first unpacks everything
 * into a staging folder, then moves the old files aside, and only then renames the new ones into
 * place, so a failure can be undone. Duplicating is an archive followed by an extract into the
 * other number. Creating, extracting and deleting each take an exclusive lock on the client and
 * settle its database files before touching them. Progress texts and password questions go through
 * hooks that the caller sets.
 */
#include "clientarchive.h"

#include "clientlock.h"
#include "datapath.h"
#include "filetext.h"
#include "isam.h"
#include "msgseam.h"
#include "payname.h"
#include "text.h"
#include "zipwriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateFailed = "Error creating archive, ensure files are not open in another window";
constexpr const char* kNumberRange = "Please enter a number between 01 and 99";
// What one restore may unpack: a client's files are far smaller; more is taken for a zip bomb.
constexpr uint64_t kMaxTotalBytes = 4ull << 30;
// Below 1 MiB the ratio is not looked at, because small files of repeated bytes compress very
// well. Above it, an entry packed into 10,000 bytes may unpack to at most 2,000,000.
constexpr uint64_t kRatioCheckFrom = 1u << 20;
constexpr uint64_t kMaxRatio = 200;
// The file number under which settleKitFiles opens its files, one after the other.
constexpr int kSettleFile = 500;
// The high byte of a zip entry's version field names the system that made it; 3 is Unix, whose
// entries carry file mode bits.
constexpr uLong kUnixHost = 3;

// A static inside the function exists from the first call on, whatever the order in which other
// globals are built.
ClientArchiveHooks& hooks() {
    // Owned here: the menu's message window and password question.
    static ClientArchiveHooks h;
    return h;
}

// Without a hook the progress text is dropped. Callers pass an empty text when the work is over.
void show(const std::string& text) {
    if (hooks().showMessage)
        hooks().showMessage(text);
}

std::string dataDir() {
    // The slash lets callers append a name directly; an empty directory stays empty, as a slash
    // alone would mean the root.
    std::string dir = db_dataDirectory();
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

std::string companyFile(const std::string& client) {
    return dataDir() + "payname." + client;
}

bool readable(const std::string& path) {
    return access(path.c_str(), R_OK) == 0;
}

// "08" for a typed 1 to 99; empty for anything else.
std::string clientNumber(const std::string& typed) {
    // 8 and 08 both give 08, while 0, 00, 100 and 1a give an empty string, which callers treat as
    // a refusal. The length is tested first, so atoi sees two digits at most.
    if (typed.empty() || typed.size() > 2 || !text_isDigits(typed.c_str()))
        return "";
    int n = std::atoi(typed.c_str());
    if (n < 1 || n > 99)
        return "";
    char text[4];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// The client's password, asked until it matches; false when the user gives none.
bool passwordGiven(const std::string& client) {
    CompanyHeader header{};
    payname_readHeader(companyFile(client).c_str(), &header, client.c_str());
    // A client without a password needs no question. A company file that cannot be read leaves the
    // header as it was set up here, empty.
    if (header.password[0] == '\0')
        return true;
    while (true) {
        // With no hook set there is no answer, which counts as the user giving up; otherwise the
        // loop would have no end.
        std::optional<std::string> typed =
            hooks().askPassword ? hooks().askPassword(client) : std::optional<std::string>();
        if (!typed || typed->empty())
            return false;
        if (payname_checkPassword(typed->c_str(), header.password)) {
            // The typed text is known to match only here, so this is the place to hand it on with
            // the company file.
            payname_hashOldPassword(companyFile(client).c_str(), typed->c_str());
            return true;
        }
    }
}

// Collects all names before returning, so callers can rename or delete entries while they walk the
// list. Sorting makes the order the same on every run, which readdir does not promise. A folder
// that cannot be opened gives an empty list.
std::vector<std::string> sortedEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (!d)
        return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool endsWith(const std::string& text, const std::string& tail) {
    // The text must be longer than the tail, so a file called just .08 does not belong to client
    // 08.
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool isFolder(const std::string& path) {
    // Uses lstat, so a symbolic link counts neither as a folder nor, in isRegular, as a file.
    // Links are therefore left out of archives and not followed when a tree is walked.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegular(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opening each kit file once settles what a program that crashed left half written.
void settleKitFiles(const std::string& client) {
    // A group a crashed program left half done in the folder is taken back before anything is
    // read or moved.
    isam_recoverFolderOf((dataDir() + "qorkit.grp").c_str());
    for (const std::string& name : sortedEntries(dataDir())) {
        std::string path = dataDir() + name;
        if (!endsWith(name, "." + client) || !isRegular(path))
            continue;
        // Files that do not open are passed over; only one that did open needs to be closed.
        if (OPNFIL(kSettleFile, path.c_str(), 3) == 0) {
            DATENT(kSettleFile);
            CLSFIL(kSettleFile, 3);
        }
    }
}

// Adds the folder's own entry before its contents, so that an empty folder is restored too. The
// base must end in a slash, and paths in the archive are relative to it. The first failure ends
// the whole walk.
bool addFolderTree(CZipWriter& zip, const std::string& base, const std::string& folder) {
    if (!zip.addFolder(folder + "/", base + folder))
        return false;
    for (const std::string& name : sortedEntries(base + folder)) {
        std::string relative = folder + "/" + name;
        std::string path = base + relative;
        if (isFolder(path)) {
            if (!addFolderTree(zip, base, relative))
                return false;
        } else if (isRegular(path)) {
            if (!zip.addFile(relative, path))
                return false;
        }
    }
    return true;
}

mode_t folderMode() {
    // Whoever may read files may also enter folders: each read bit is copied to the execute bit
    // two places below. A file mode of 0644 gives 0755, and 0640 gives 0750.
    return file_newFileMode() | ((file_newFileMode() & 0444) >> 2);
}

struct EntryName {
    // Stays false until every check in mapName has passed, so each early return refuses the entry.
    bool safe = false;
    std::string mapped; // relative path with '/' under the destination
    bool folder = false;
};

// Checks an entry's name and maps the source client's number in its first component.
EntryName mapName(const std::string& raw, size_t rawLength, const std::string& source,
                  const std::string& destination) {
    EntryName out;
    // The name arrives as a C string and would end at a NUL, so a length different from the
    // recorded one shows that part of it is hidden.
    if (raw.empty() || raw.size() != rawLength)
        return out; // a NUL inside the name
    std::string name = raw;
    // Backslashes are turned first, so the checks below see one kind of separator.
    std::replace(name.begin(), name.end(), '\\', '/');
    // Refuses absolute paths and drive letters, which would not stay under the destination.
    if (name[0] == '/' || (name.size() > 1 && name[1] == ':'))
        return out;
    // The closing slash marks a folder; it is taken off so that the split below does not end in an
    // empty part.
    out.folder = name.back() == '/';
    if (out.folder)
        name.pop_back();
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
        size_t slash = name.find('/', at);
        std::string part = name.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        // An empty part, as in a//b, and the dot names refuse the whole entry, since .. would
        // climb out of the staging folder.
        if (part.empty() || part == "." || part == "..")
            return out;
        parts.push_back(part);
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    if (!endsWith(parts[0], "." + source))
        return out; // not a file of the archive's client
    // Only the first component carries the client number. From 01 to 08, PAYSTUBS.01/00042/a.pdf
    // becomes PAYSTUBS.08/00042/a.pdf, and the employee's folder keeps its name.
    parts[0] = parts[0].substr(0, parts[0].size() - source.size()) + destination;
    for (size_t i = 0; i < parts.size(); ++i)
        out.mapped += (i ? "/" : "") + parts[i];
    out.safe = true;
    return out;
}

// The modification time of the central directory's timestamp field, else the DOS time.
time_t entryTime(const unz_file_info64& info, const std::vector<char>& extra) {
    // An extra field is a row of blocks, each with a two-byte id and a two-byte length, low byte
    // first. The loop needs four bytes left for such a head and then skips over blocks of other
    // kinds.
    for (size_t i = 0; i + 4 <= extra.size();) {
        unsigned id = static_cast<unsigned char>(extra[i]) | (static_cast<unsigned char>(extra[i + 1]) << 8);
        unsigned size =
            static_cast<unsigned char>(extra[i + 2]) | (static_cast<unsigned char>(extra[i + 3]) << 8);
        // The timestamp block starts with a flag byte whose lowest bit says that a modification
        // time follows, so five bytes are the least it can have. The block must also end within
        // the field.
        if (id == 0x5455 && size >= 5 && i + 4 + size <= extra.size() && (extra[i + 4] & 1)) {
            uint32_t t = 0;
            for (int b = 0; b < 4; ++b)
                t |= static_cast<uint32_t>(static_cast<unsigned char>(extra[i + 5 + static_cast<size_t>(b)]))
                     << (8 * b);
            return static_cast<time_t>(t);
        }
        i += 4 + size;
    }
    struct tm tm {};
    // The zip library gives the full year, while struct tm counts from 1900.
    tm.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
    tm.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    tm.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    tm.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    tm.tm_min = static_cast<int>(info.tmu_date.tm_min);
    tm.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    // Leaves it to mktime to find out whether daylight time applied, as the DOS time is local and
    // does not say.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

struct Staged {
    // Ends in a slash, so that names can be appended to it.
    std::string folder;
    std::vector<std::string> topLevel;
};

void removeTree(const std::string& path) {
    std::error_code error;
    // The error is taken in and dropped, so a clean-up that fails does not throw or change the
    // caller's result.
    fs::remove_all(path, error);
}

// Unpacks every safe entry of the archive into a new staging folder; false (nothing kept) when
// the archive is damaged or too big.
bool stageArchive(const std::string& archivePath, const std::string& source, const std::string& destination,
                  Staged& staged) {
    unzFile zip = unzOpen64(archivePath.c_str());
    if (!zip) {
        msg_box("Error opening archive");
        return false;
    }
    // The staging folder lies inside the data folder because the files are later moved with
    // rename, which does not work across file systems.
    std::string work = dataDir() + ".qorrestore.XXXXXX";
    // Replaces the six X characters in the string itself with a name not yet in use.
    if (!mkdtemp(work.data())) {
        unzClose(zip);
        msg_box("Could not create path", dataDir());
        return false;
    }
    staged.folder = work + "/";
    std::set<std::string> seen;
    uint64_t total = 0;
    bool ok = true;
    std::vector<char> buffer(65536);
    for (int rc = unzGoToFirstFile(zip); ok && rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[1024];
        std::vector<char> extra(2048);
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, extra.data(),
                                    static_cast<uLong>(extra.size()), nullptr, 0) != UNZ_OK) {
            ok = false;
            break;
        }
        // Cut to the length really present, so that entryTime does not read the zeros behind it as
        // blocks.
        extra.resize(std::min<size_t>(extra.size(), info.size_file_extra));
        EntryName entry = mapName(name, info.size_filename, source, destination);
        uLong host = info.version >> 8;
        // Archives made on Unix keep the file mode in the upper 16 bits of the external
        // attributes.
        unsigned unixMode = static_cast<unsigned>(info.external_fa >> 16);
        if (host == kUnixHost && unixMode != 0) {
            unsigned kind = unixMode & S_IFMT;
            if ((kind != 0 && kind != S_IFREG && kind != S_IFDIR) || (unixMode & 07000))
                entry.safe = false; // links, devices, set-id bits
        }
        // A refused entry is skipped and does not fail the restore. The same goes for a second
        // entry that maps to a name already taken, so the first one wins.
        if (!entry.safe || !seen.insert(entry.mapped).second)
            continue;
        std::string target = staged.folder + entry.mapped;
        std::error_code error;
        // An archive need not list a folder before the files in it, so the parents are made for
        // each entry. A failure here shows when the file is opened.
        fs::create_directories(fs::path(target).parent_path(), error);
        if (entry.folder) {
            fs::create_directories(target, error);
            if (error) {
                msg_box("Could not create path", target);
                ok = false;
            }
            continue;
        }
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            ok = false;
            break;
        }
        // For Unix entries the owner's write bit decides; for others, the DOS read-only bit, the
        // lowest one.
        bool readOnly =
            host == kUnixHost && unixMode != 0 ? (unixMode & 0200) == 0 : (info.external_fa & 1) != 0;
        // The file must be new, and a link in its place is not followed. Only the owner can open
        // it until the content is complete and the final mode is set.
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            unzCloseCurrentFile(zip);
            ok = false;
            break;
        }
        uint64_t written = 0;
        int got;
        while ((got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
            written += static_cast<uint64_t>(got);
            total += static_cast<uint64_t>(got);
            // Counts the bytes as they come out instead of relying on the sizes the archive
            // states, and stops before the offending block is written.
            bool bomb = total > kMaxTotalBytes || written > info.uncompressed_size ||
                        (written > kRatioCheckFrom &&
                         written > kMaxRatio * std::max<uint64_t>(info.compressed_size, 1));
            if (bomb || ::write(fd, buffer.data(), static_cast<size_t>(got)) != got) {
                // A short write or a passed limit is turned into a read error, so the check after
                // the loop handles both.
                got = -1;
                break;
            }
        }
        // After a full read, closing the entry also compares its checksum, so the return code is
        // part of the result.
        int closeRc = unzCloseCurrentFile(zip);
        // With the usual mode 0644, a read-only entry becomes 0444.
        mode_t mode = file_newFileMode() & (readOnly ? ~static_cast<mode_t>(0222) : ~static_cast<mode_t>(0));
        bool fileOk = got == 0 && closeRc == UNZ_OK && fsync(fd) == 0 && fchmod(fd, mode) == 0;
        ::close(fd);
        if (!fileOk) {
            ok = false;
            break;
        }
        time_t t = entryTime(info, extra);
        // The times are set last, since writing the content would have changed them.
        struct timespec times[2] = {{t, 0}, {t, 0}};
        utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    if (unzClose(zip) != UNZ_OK)
        ok = false;
    // The names at the top are noted only for a complete set; these are what archive_extract moves
    // in. After a failure the staging folder goes instead.
    if (ok) {
        for (const std::string& name : sortedEntries(staged.folder))
            staged.topLevel.push_back(name);
        for (const std::string& name : staged.topLevel)
            if (isFolder(staged.folder + name))
                chmod((staged.folder + name).c_str(), folderMode());
    } else {
        removeTree(work);
    }
    return ok;
}

// Moves the staged set in; what it replaces goes aside first and comes back on any failure.
class Installation {
public:
    // Has to run before anything is moved aside, as it makes the folder for the old files. That
    // folder is in the data folder too, so moving in and out of it is a rename.
    bool begin() {
        m_aside = dataDir() + ".qoraside.XXXXXX";
        if (!mkdtemp(m_aside.data()))
            return false;
        m_aside += "/";
        return true;
    }
    bool moveAside(const std::string& relative) {
        std::error_code error;
        fs::create_directories(fs::path(m_aside + relative).parent_path(), error);
        if (std::rename((dataDir() + relative).c_str(), (m_aside + relative).c_str()) != 0)
            return false;
        // Noted only once the rename has worked, so rollBack does not try to bring back a file
        // that never left.
        m_asideNames.push_back(relative);
        return true;
    }
    bool install(const std::string& from, const std::string& relative) {
        if (std::rename(from.c_str(), (dataDir() + relative).c_str()) != 0)
            return false;
        m_installed.push_back(relative);
        return true;
    }
    void rollBack() {
        // New files go first, because they hold the names that the old ones need back. Both lists
        // are undone from the end, the last step first.
        for (auto it = m_installed.rbegin(); it != m_installed.rend(); ++it)
            removeTree(dataDir() + *it);
        for (auto it = m_asideNames.rbegin(); it != m_asideNames.rend(); ++it)
            std::rename((m_aside + *it).c_str(), (dataDir() + *it).c_str());
        removeTree(m_aside);
    }
    // Deletes the replaced files for good; after this there is nothing to roll back to.
    void finish() { removeTree(m_aside); }

private:
    std::string m_aside;
    // Both lists hold paths relative to the data folder, in the order of the moves.
    std::vector<std::string> m_asideNames;
    std::vector<std::string> m_installed;
};

// Merges a staged folder into an existing one file by file (Duplicate keeps the destination's
// document folders).
bool mergeFolder(Installation& inst, const std::string& stagedRoot, const std::string& relative) {
    std::error_code error;
    fs::create_directories(dataDir() + relative, error);
    for (const std::string& name : sortedEntries(stagedRoot + relative)) {
        std::string child = relative + "/" + name;
        if (isFolder(stagedRoot + child)) {
            if (!mergeFolder(inst, stagedRoot, child))
                return false;
            continue;
        }
        // Only a file whose name comes again is moved aside; documents that exist in the
        // destination alone stay where they are.
        if (access((dataDir() + child).c_str(), F_OK) == 0 && !inst.moveAside(child))
            return false;
        if (!inst.install(stagedRoot + child, child))
            return false;
    }
    return true;
}

} // namespace

ClientArchiveHooks archive_setHooks(ClientArchiveHooks h) {
    // The former hooks are returned, so a caller can put them back later.
    ClientArchiveHooks old = hooks();
    hooks() = std::move(h);
    return old;
}

// Takes in more than the files that end in the client number: for client 08 also names such as
// payname.08.bak or list.08-2, where a dot or dash follows. A name like list.081 does not match.
// Names beginning with qorclient. are left out whatever their ending.
bool archive_isClientFile(const std::string& name, const std::string& client) {
    if (name.rfind("qorclient.", 0) == 0)
        return false;
    const std::string tail = "." + client;
    if (endsWith(name, tail))
        return true;
    // The search starts at 1 so that something stands before the number, and goes on after a miss
    // because the number may occur again later in the name.
    for (size_t at = name.find(tail, 1); at != std::string::npos; at = name.find(tail, at + 1)) {
        size_t after = at + tail.size();
        if (after < name.size() && (name[after] == '.' || name[after] == '-'))
            return true;
    }
    return false;
}

std::string archive_tempPath(const std::string& client) {
    // The number follows a dash and not a dot, so archive_isClientFile does not count a leftover
    // archive among the client's own files.
    return dataDir() + "payroll-" + client + ".qorarchiveTMP";
}

// Leaves the finished archive at archive_tempPath, where the caller picks it up, and returns 1;
// any failure returns 0. Only names that end in the client number go in, a narrower choice than
// archive_isClientFile makes. Giving no password ends it without a message.
int archive_create(const std::string& client, bool includeDocuments) {
    CClientLock lock;
    if (!lock.acquire(dataDir(), client, CClientLock::Exclusive)) {
        msg_box(kCreateFailed, "Backup Creation Failed");
        return 0;
    }
    if (!passwordGiven(client))
        return 0;
    // Settled before the first file is read, so the archive does not hold a half-done change.
    settleKitFiles(client);
    CZipWriter zip;
    bool ok = zip.open(archive_tempPath(client));
    for (const std::string& name : sortedEntries(dataDir())) {
        if (!ok)
            break;
        std::string path = dataDir() + name;
        if (!endsWith(name, "." + client))
            continue;
        if (isRegular(path)) {
            show("Please wait, creating archive... ");
            ok = zip.addFile(name, path) && ok;
        } else if (includeDocuments && isFolder(path)) {
            show("Please wait, archiving Folder " + name);
            ok = addFolderTree(zip, dataDir(), name) && ok;
        }
    }
    show("Preparing...");
    // The close stands first in the condition, so it is carried out even when adding a file has
    // failed.
    ok = zip.close() && ok;
    show("");
    if (!ok) {
        msg_box(kCreateFailed, "Backup Creation Failed");
        return 0;
    }
    return 1;
}

int archive_saveCopy(const std::string& from, const std::string& to) {
    std::string bytes, error;
    // Holds the whole archive in memory between reading and writing. The second step is not tried
    // when the first fails, and one message serves both.
    if (!file_readAll(from.c_str(), bytes) || !file_replaceContents(to.c_str(), bytes, &error)) {
        char text[2200];
        std::snprintf(
            text, sizeof text,
            "Could not save file, error %d.  Check permissions on destination\n\nFrom: %s\nTo  : %s", errno,
            from.c_str(), to.c_str());
        msg_box(text);
        return 0;
    }
    return 1;
}

// Finds the client number and company name without unpacking to disk. The result stays invalid on
// every early return, so callers need to test only that flag.
ArchiveInfo archive_inspect(const std::string& archivePath) {
    ArchiveInfo info;
    unzFile zip = unzOpen64(archivePath.c_str());
    if (!zip) {
        msg_box("Error opening archive");
        return info;
    }
    std::string company, entryName;
    bool found = false;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info64 fi{};
        char name[1024];
        if (unzGetCurrentFileInfo64(zip, &fi, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        std::string full = name;
        // Folders in front of the name are cut off, with either kind of slash.
        std::string base =
            full.substr(full.find_last_of("/\\") == std::string::npos ? 0 : full.find_last_of("/\\") + 1);
        size_t dot = base.find_last_of('.');
        std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
        if (stem.rfind("payname", 0) == 0) {
            found = true;
            entryName = full;
            // Takes the two characters after the last dot: payname.01 gives 01. With several such
            // entries, the last one counts.
            info.client = dot == std::string::npos ? "" : base.substr(dot + 1, 2);
        }
    }
    std::string number = clientNumber(info.client);
    // The number has to survive clientNumber unchanged, which refuses a single digit such as 1,
    // since that would come back as 01.
    if (!found || number.empty() || number != info.client) {
        unzClose(zip);
        msg_box("Error - not a valid QOR Archive", found ? info.client : "Missing payname");
        info.client.clear();
        return info;
    }
    // The company file is read in memory; nothing is written for the look.
    if (unzLocateFile(zip, entryName.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        // Only the first line is needed, so the start of the file is enough.
        char buffer[2048];
        int got = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (got > 0)
            company.assign(buffer, static_cast<size_t>(got));
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    if (company.empty()) {
        msg_box("Error - QOR Archive - Unrecognized Client");
        return info;
    }
    // The name ends at the first line break or, failing that, at the first NUL.
    info.companyName = company.substr(0, company.find_first_of("\r\n"));
    info.companyName = info.companyName.substr(0, info.companyName.find('\0'));
    info.detail = "File:   " + archivePath + "\nClient: " + info.client + " - " + info.companyName;
    info.valid = true;
    return info;
}

// Replaces the destination client with the archive's content. The lock is on the destination, the
// client being changed, and the data folder's files are not moved until the whole archive has been
// unpacked and checked.
int archive_extract(const std::string& archivePath, const std::string& source, const std::string& destination,
                    bool keepDocuments) {
    CClientLock lock;
    if (!lock.acquire(dataDir(), destination, CClientLock::Exclusive)) {
        msg_box("Client " + destination + " is open in another window, close it and try again");
        return 0;
    }
    show("Extracting, please wait...");
    Staged staged;
    if (!stageArchive(archivePath, source, destination, staged)) {
        show("");
        msg_box("The archive could not be restored: client " + destination + " was left as it was");
        return 0;
    }
    // Comes after staging, so a damaged archive leaves even this step undone.
    settleKitFiles(destination);
    Installation inst;
    bool ok = inst.begin();
    for (const std::string& name : sortedEntries(dataDir())) {
        if (!ok)
            break;
        std::string path = dataDir() + name;
        bool document = isFolder(path) && endsWith(name, "." + destination);
        // Plain files of the client are all moved aside, including those the archive does not
        // have, so no old file mixes with the new set. Document folders go too unless they are to
        // be kept.
        if ((archive_isClientFile(name, destination) && !isFolder(path)) || (document && !keepDocuments))
            ok = inst.moveAside(name);
    }
    for (const std::string& name : staged.topLevel) {
        if (!ok)
            break;
        std::string from = staged.folder + name;
        // The folder can still be there only when documents are kept; then the two are merged file
        // by file. In the other case the staged folder is renamed as a whole.
        if (isFolder(from) && isFolder(dataDir() + name))
            ok = mergeFolder(inst, staged.folder, name);
        else
            ok = inst.install(from, name);
    }
    if (!ok) {
        // Puts the old files back before the staging folder is removed and the user is told.
        inst.rollBack();
        removeTree(staged.folder);
        show("");
        msg_box("The archive could not be restored: client " + destination + " was left as it was");
        return 0;
    }
    // The old files are given up only here, when every new one is in place.
    inst.finish();
    removeTree(staged.folder);
    show("");
    return 1;
}

void archive_clearDocuments(const std::string& client) {
    for (const char* stem : {"PAYSTUBS.", "PAYT4s."}) {
        std::string path = dataDir() + stem + client + "/";
        // The closing slash is cut for the test, because lstat would follow a link written with
        // one. A folder that cannot be written to is left alone.
        if (isFolder(path.substr(0, path.size() - 1)) && access(path.c_str(), W_OK) == 0)
            removeTree(path);
    }
}

// Puts the questions before any work: the number must be valid and the archive readable before the
// user is asked to overwrite. An existing client needs a yes, a second yes if the archive is of
// another client, and that client's password. The preset answer is No.
int archive_restore(const std::string& archivePath, const std::string& typed) {
    std::string destination = clientNumber(typed);
    if (destination.empty()) {
        msg_box(kNumberRange, typed);
        return 0;
    }
    ArchiveInfo info = archive_inspect(archivePath);
    if (!info.valid)
        return 0;
    if (readable(companyFile(destination))) {
        if (msg_box("Warning, client already exists\n\nOverwrite existing client ?", "Client Exists",
                    MsgYesNo, AnswerNo) != AnswerYes)
            return 0;
        if (info.client != destination && msg_box("Warning, archived client different than destination "
                                                  "client\n\nConfirm Overwrite existing client ?",
                                                  "Destination Client Exists", MsgYesNo, AnswerNo) != AnswerYes)
            return 0;
        if (!passwordGiven(destination))
            return 0;
    }
    if (!archive_extract(archivePath, info.client, destination))
        return 0;
    msg_box("Archive restored into client " + destination, "Restored");
    return 1;
}

int client_duplicate(const std::string& source, const std::string& typed, bool includeDocuments,
                     const char* doneText) {
    // An empty number means the user gave up, so there is no message.
    if (typed.empty())
        return 0;
    std::string destination = clientNumber(typed);
    // Source and destination must differ, as the extract would replace the very files just
    // archived.
    if (!destination.empty() && destination == source) {
        msg_box("Cannot duplicate to active client", "Duplicate");
        return 0;
    }
    if (destination.empty()) {
        msg_box(kNumberRange, typed);
        return 0;
    }
    if (readable(companyFile(destination))) {
        if (msg_box("Warning, client already exists\n\nOverwrite existing client ?", "Client Exists",
                    MsgYesNo, AnswerNo) != AnswerYes)
            return 0;
        if (!passwordGiven(destination))
            return 0;
    }
    show("Copying, please Wait...");
    // The extract runs only if the archive was made. It keeps the destination's documents, so
    // folders of the same name are merged and not replaced.
    int done = archive_create(source, includeDocuments) &&
               archive_extract(archive_tempPath(source), source, destination, true);
    show("");
    if (done)
        msg_box(doneText + destination, "Duplicate");
    return done;
}

// Returns false only when the client is locked elsewhere. Files that could not be deleted are
// listed in a message and in notRemoved, while the result is still true, so a caller that cares
// must look at the list.
bool client_delete(const std::string& client, std::vector<std::string>* notRemoved) {
    CClientLock lock;
    if (!lock.acquire(dataDir(), client, CClientLock::Exclusive)) {
        msg_box("Client " + client + " is open in another window, close it and try again");
        return false;
    }
    settleKitFiles(client);
    std::vector<std::string> failed;
    for (const std::string& name : sortedEntries(dataDir())) {
        std::string path = dataDir() + name;
        // Folders are passed over here, so the client's documents remain.
        if (!archive_isClientFile(name, client) || isFolder(path))
            continue;
        if (::unlink(path.c_str()) != 0)
            failed.push_back(name);
    }
    if (!failed.empty()) {
        std::string text = "Could not delete:";
        for (const std::string& name : failed)
            text += "\n" + name;
        msg_box(text, "Delete");
    }
    // The list may be null; when given, it is overwritten, and an empty one means that every file
    // went.
    if (notRemoved)
        *notRemoved = failed;
    return true;
}
