/*
 * Carries changes from spool files into database rows, and can bring one table in line with its
 * whole data file. A pass runs from runOnce to takeSpoolFile, which renames a spool file to a work
 * name, then to applyWorkFile, which parses it and hands the changes to applyChanges; there the
 * records are read again and end up in writeRows or deleteRows. load reaches the same two
 * functions by walking a data file address by address. Both paths share one connection, its
 * prepared statements, the set of tables already made and the map of open data files. connect must
 * succeed before a statement is sent, and disconnect empties the statements and the table set
 * along with the connection.
 */
#include "mirrorservice.h"

#include "isam.h"
#include "numtext.h"
#include "sqldb.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Rows in one INSERT. Every row takes a parameter for its address and one for each column, so a
// table of 30 columns needs 100 * 31 = 3100 of them. The protocol counts parameters in 16 bits,
// which limits how far this can be raised.
constexpr std::size_t kWriteBatch = 100;
// A delete needs one parameter per address, so its batches can be larger: 1200 addresses go out as
// 500, 500 and 200.
constexpr std::size_t kDeleteBatch = 500;
// takeSpoolFile turns "sqlupdate.42" into "work.sqlupdate.42.<stamp>". Neither prefix begins the
// other, so filesOf cannot list a taken file as a fresh one, and the lock files, whose names begin
// with a point, match neither.
constexpr const char* kWorkPrefix = "work.";
constexpr const char* kSpoolPrefix = "sqlupdate.";

// A text shorter than the prefix compares unequal, so empty lines and short names need no check of
// their own.
bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The lines of a spool record: "START", "TYPE:", "SOURCE:", "FILE:", "DRN:", "END".
bool lineValue(const std::string& line, const char* key, std::string& value) {
    // value is set on a match alone, and is empty when nothing follows the key. The match is
    // exact: a leading space or a lower-case key makes the line one that the parser passes over.
    if (!startsWith(line, key))
        return false;
    value = line.substr(std::strlen(key));
    return true;
}

// The file's stem (before the first point of its name) and its client (after the last one).
void stemAndClient(const std::string& path, std::string& stem, std::string& client) {
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "/data/orders.dat.07" gives the stem "orders" and the client "07". A name without a point is
    // all stem and has an empty client.
    std::size_t firstDot = name.find('.');
    std::size_t lastDot = name.rfind('.');
    stem = name.substr(0, firstDot);
    client = lastDot == std::string::npos ? std::string() : name.substr(lastDot + 1);
}

struct FolderFile {
    std::string name;
    long long mtime = 0;
};

// The plain files of the folder whose names begin with the prefix, oldest first.
std::vector<FolderFile> filesOf(const std::string& folder, const char* prefix) {
    std::vector<FolderFile> found;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return found;
    while (dirent* item = readdir(dir)) {
        std::string name = item->d_name;
        if (!startsWith(name, prefix))
            continue;
        // lstat does not follow links, so a symbolic link counts as no plain file and is left out,
        // as is a file that vanished since readdir named it.
        struct stat st {};
        if (lstat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Seconds and nanoseconds are joined in one number, so files written within the same
        // second still sort by age: 5 s and 20 ns become 5000000020.
        found.push_back({name, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec});
    }
    closedir(dir);
    // readdir promises no order. The name settles equal times, so that two passes over the same
    // files take them in the same order.
    std::sort(found.begin(), found.end(), [](const FolderFile& a, const FolderFile& b) {
        return a.mtime != b.mtime ? a.mtime < b.mtime : a.name < b.name;
    });
    return found;
}

bool readFrom(const std::string& path, std::size_t offset, std::string& bytes) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bytes.clear();
    char buffer[65536];
    if (lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        close(fd);
        return false;
    }
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return true;
}

} // namespace

// Walks whole lines with one state, inside a record or not. Offsets count from the start of text,
// so a caller that passes the last consumed back in resumes just after what it has handled. A
// record still open at the end of the text is neither returned nor counted as torn: consumed stays
// before its START, and a later call with more text reads it from there.
SpoolParse mirror_parseSpool(const std::string& text, std::size_t offset) {
    SpoolParse parse;
    parse.consumed = offset;
    bool open = false;
    SpoolChange change;
    bool haveFile = false, haveAddress = false;
    std::size_t pos = offset;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            break; // a line without its end: the record is not complete yet
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        pos = end + 1;
        std::string value;
        if (line == "START") {
            // A START inside an open record means that its writer broke off. The half record is
            // counted and its fields are reset, so that none of them leaks into the new one.
            if (open)
                ++parse.torn;
            open = true;
            change = SpoolChange{};
            haveFile = haveAddress = false;
        } else if (!open) {
            continue;
        } else if (lineValue(line, "TYPE:", value)) {
            change.type = value;
        } else if (lineValue(line, "FILE:", value)) {
            change.file = value;
            haveFile = !value.empty();
        } else if (lineValue(line, "DRN:", value)) {
            char* after = nullptr;
            errno = 0;
            // The whole value must be a number above zero. "512" passes; an empty value, "512x",
            // "0" and a number too large for long long leave haveAddress false, and END then
            // counts the record as torn.
            change.address = std::strtoll(value.c_str(), &after, 10);
            haveAddress = errno == 0 && after != value.c_str() && *after == '\0' && change.address > 0;
        } else if (line == "END") {
            // TYPE is not required, since applyChanges decides by reading the record and does not
            // look at the type.
            if (haveFile && haveAddress)
                parse.changes.push_back(change);
            else
                ++parse.torn;
            open = false;
            // consumed moves past a broken record as well once its END is seen, or the caller
            // would meet the same record again at each call.
            parse.consumed = pos;
        }
    }
    if (!open && parse.consumed < pos)
        parse.consumed = pos; // blank lines and noise after the last record
    return parse;
}

// The data folders are resolved here, once, because servedPath compares them with resolved file
// names. A folder that is missing now stays unserved for the life of this object, even if it
// appears later. The loop must read settings_, as the parameter has been moved from.
MirrorService::MirrorService(MirrorSettings settings) : settings_(std::move(settings)) {
    for (const std::string& folder : settings_.dataFolders) {
        char resolved[PATH_MAX];
        if (realpath(folder.c_str(), resolved) != nullptr)
            dataFolders_.push_back(resolved);
        else
            log("the data folder %s cannot be found, its files are not mirrored", folder.c_str());
    }
    // Remembers whether the start succeeded, so that the destructor shuts down only a kit that
    // this object started.
    startedKit_ = INTISAM(12, 64, 4) == 0;
    // A program may be writing the file right now: the kit waits for it rather than fail.
    isam_setBusyTimeout(10000);
}

// Data files are closed while the kit still runs. The claim on the spool folder goes last, so that
// a waiting successor cannot begin while this service still holds files or a connection.
MirrorService::~MirrorService() {
    closeDataFiles();
    disconnect();
    if (startedKit_)
        CLISAM();
    if (claimFd_ >= 0)
        close(claimFd_);
}

// Falls back to stderr when no log file is set or it cannot be opened, so the message is not lost.
// The file is opened anew for every line, so a log that was moved away is simply created again;
// O_APPEND keeps the lines of several processes from overwriting each other.
void MirrorService::log(const char* format, ...) {
    va_list values;
    va_start(values, format);
    std::string text = num_vprintf(format, values);
    va_end(values);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S ", &local);
    std::string line = when + text + "\n";
    if (settings_.logFile.empty()) {
        std::fputs(line.c_str(), stderr);
        return;
    }
    int fd = open(settings_.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fputs(line.c_str(), stderr);
        return;
    }
    (void)!write(fd, line.data(), line.size());
    close(fd);
}

// The claim is a lock on the open file, not the existence of ".MIRROR": the kernel releases it
// when the process ends, even by a crash, so a file left behind blocks nobody. claimFd_ has to
// stay open for as long as the claim should hold.
bool MirrorService::claimSpoolFolder(std::string& error) {
    std::string path = settings_.spoolFolder + "/.MIRROR";
    claimFd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (claimFd_ < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // The zeroed fields matter: a length of 0 locks the whole file, and locks of the F_OFD kind
    // demand a process id of 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(claimFd_, F_OFD_SETLK, &lock) != 0) {
        error = "another qor-sqlmirror serves " + settings_.spoolFolder;
        close(claimFd_);
        claimFd_ = -1;
        return false;
    }
    return true;
}

// An existing handle is taken as connected without asking the server. After a failed statement the
// callers therefore have to call disconnect, or the next pass would reuse a dead connection.
bool MirrorService::connect() {
    if (connection_ != nullptr)
        return true;
    connection_ = mysql_init(nullptr);
    if (connection_ == nullptr) {
        const std::string missing = sqldb_clientLibraryError();
        log("cannot connect to the mirror database: %s",
            missing.empty() ? "no client handle" : missing.c_str());
        return false;
    }
    // Options take effect only between mysql_init and mysql_real_connect.
    unsigned int timeout = 10;
    mysql_options(connection_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // Record texts are single-byte Windows-1252, the server's latin1.
    mysql_options(connection_, MYSQL_SET_CHARSET_NAME, "latin1");
    // Null, unlike an empty string, lets the client library choose its defaults: the local host
    // and the standard socket.
    const char* host = settings_.host.empty() ? nullptr : settings_.host.c_str();
    const char* socket = settings_.socket.empty() ? nullptr : settings_.socket.c_str();
    if (mysql_real_connect(connection_, host, settings_.user.c_str(), settings_.password.c_str(),
                           settings_.database.c_str(), static_cast<unsigned>(settings_.port), socket, 0) == nullptr) {
        log("cannot connect to the mirror database: %s", mysql_error(connection_));
        mysql_close(connection_);
        connection_ = nullptr;
        return false;
    }
    return true;
}

// The statements belong to the connection and are closed before it. readyTables_ is emptied too,
// so that the next connection checks its tables again. Calling this without a connection does no
// harm.
void MirrorService::disconnect() {
    for (auto& [key, prepared] : statements_)
        mysql_stmt_close(prepared);
    statements_.clear();
    readyTables_.clear();
    if (connection_ != nullptr)
        mysql_close(connection_);
    connection_ = nullptr;
}

bool MirrorService::run(const std::string& statement) {
    if (mysql_query(connection_, statement.c_str()) != 0) {
        log("statement failed: %s", mysql_error(connection_));
        return false;
    }
    return true;
}

// On a hit the text is ignored, so the key must settle the text completely. The callers build it
// from table name, operation and row count: 230 rows use "/write/100" twice and "/write/30" once.
// The statements stay owned by the map; callers must not close them.
MYSQL_STMT* MirrorService::statement(const std::string& key, const std::string& text) {
    auto found = statements_.find(key);
    if (found != statements_.end())
        return found->second;
    MYSQL_STMT* prepared = mysql_stmt_init(connection_);
    if (prepared == nullptr)
        return nullptr;
    if (mysql_stmt_prepare(prepared, text.c_str(), text.size()) != 0) {
        log("cannot prepare a statement: %s", mysql_stmt_error(prepared));
        mysql_stmt_close(prepared);
        return nullptr;
    }
    statements_[key] = prepared;
    return prepared;
}

// The name is remembered only after the statement succeeded, so a failure is tried again, while a
// success costs one round trip per connection.
bool MirrorService::ensureTable(const Table& table) {
    if (readyTables_.count(table.name))
        return true;
    if (!run(mirror_createStatement(table.name, table.columns)))
        return false;
    readyTables_.insert(table.name);
    return true;
}

// addresses and rows run in parallel, and each row must hold one value per column of the table, in
// column order; the parameters are numbered by that rule. Empty input sends nothing and succeeds.
// A failure leaves earlier batches executed, so the caller has to roll back.
bool MirrorService::writeRows(const Table& table, const std::vector<long long>& addresses,
                              const std::vector<std::vector<MirrorValue>>& rows) {
    for (std::size_t from = 0; from < rows.size(); from += kWriteBatch) {
        std::size_t count = std::min(kWriteBatch, rows.size() - from);
        std::string placeholders = "(?";
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            placeholders += ",?";
        placeholders += ")";
        std::string text = "INSERT INTO " + mirror_quoteIdentifier(table.name) + " (`CtreeDRN`";
        for (const MirrorColumn& column : table.columns)
            text += "," + mirror_quoteIdentifier(column.name);
        text += ") VALUES " + placeholders;
        for (std::size_t r = 1; r < count; ++r)
            text += "," + placeholders;
        // A row whose key is already there is overwritten in place, which lets the same change be
        // applied again with the same result.
        text += " ON DUPLICATE KEY UPDATE ";
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            std::string name = mirror_quoteIdentifier(table.columns[c].name);
            text += (c ? "," : "") + name + "=VALUES(" + name + ")";
        }
        MYSQL_STMT* prepared = statement(table.name + "/write/" + std::to_string(count), text);
        if (prepared == nullptr)
            return false;

        // The vector zeroes the binds, as the library expects for members left unset. lengths and
        // keys get their full size before any address is taken from them: growing them later would
        // leave the binds pointing at freed memory. All of these, and rows itself, must live until
        // the execute below.
        std::vector<MYSQL_BIND> binds(count * (table.columns.size() + 1));
        std::vector<unsigned long> lengths(binds.size());
        std::vector<long long> keys(addresses.begin() + static_cast<long>(from),
                                    addresses.begin() + static_cast<long>(from + count));
        std::size_t b = 0;
        for (std::size_t r = 0; r < count; ++r) {
            binds[b].buffer_type = MYSQL_TYPE_LONGLONG;
            binds[b].buffer = &keys[r];
            ++b;
            for (const MirrorValue& value : rows[from + r]) {
                MYSQL_BIND& bind = binds[b];
                if (value.null) {
                    bind.buffer_type = MYSQL_TYPE_NULL;
                } else if (value.isNumber) {
                    bind.buffer_type = MYSQL_TYPE_DOUBLE;
                    bind.buffer = const_cast<double*>(&value.number);
                } else {
                    bind.buffer_type = MYSQL_TYPE_STRING;
                    // Texts are bound with an explicit length and without a copy, so zero bytes
                    // inside a value do not cut it short.
                    bind.buffer = const_cast<char*>(value.text.data());
                    lengths[b] = value.text.size();
                    bind.buffer_length = lengths[b];
                    bind.length = &lengths[b];
                }
                ++b;
            }
        }
        if (mysql_stmt_bind_param(prepared, binds.data()) != 0 || mysql_stmt_execute(prepared) != 0) {
            log("cannot write rows of %s: %s", table.name.c_str(), mysql_stmt_error(prepared));
            return false;
        }
        counts_.written += static_cast<long>(count);
    }
    return true;
}

// An address without a row is no error, and counts_.deleted grows by the rows that were really
// there, not by the addresses sent. An empty list sends nothing.
bool MirrorService::deleteRows(const Table& table, const std::vector<long long>& addresses) {
    for (std::size_t from = 0; from < addresses.size(); from += kDeleteBatch) {
        std::size_t count = std::min(kDeleteBatch, addresses.size() - from);
        std::string text = "DELETE FROM " + mirror_quoteIdentifier(table.name) + " WHERE `CtreeDRN` IN (?";
        for (std::size_t r = 1; r < count; ++r)
            text += ",?";
        text += ")";
        MYSQL_STMT* prepared = statement(table.name + "/delete/" + std::to_string(count), text);
        if (prepared == nullptr)
            return false;
        std::vector<long long> keys(addresses.begin() + static_cast<long>(from),
                                    addresses.begin() + static_cast<long>(from + count));
        std::vector<MYSQL_BIND> binds(count);
        for (std::size_t r = 0; r < count; ++r) {
            binds[r].buffer_type = MYSQL_TYPE_LONGLONG;
            binds[r].buffer = &keys[r];
        }
        if (mysql_stmt_bind_param(prepared, binds.data()) != 0 || mysql_stmt_execute(prepared) != 0) {
            log("cannot delete rows of %s: %s", table.name.c_str(), mysql_stmt_error(prepared));
            return false;
        }
        counts_.deleted += static_cast<long>(mysql_stmt_affected_rows(prepared));
    }
    return true;
}

// The file as it is named after every link is followed, when that lies inside one of the data
// folders served; empty otherwise. Anyone may write a spool record, so its file name is taken
// for nothing but a name to look for.
std::string MirrorService::servedPath(const std::string& path) const {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return {};
    const std::string file = resolved;
    for (const std::string& folder : dataFolders_) {
        // The closing slash keeps a sibling out: with the folder "/data/a", the file "/data/ab/x"
        // would pass a bare prefix test. The root already ends in one.
        const std::string inside = folder == "/" ? folder : folder + "/";
        if (file.size() > inside.size() && file.compare(0, inside.size(), inside) == 0)
            return file;
    }
    return {};
}

// Returns an entry in every case, never null; callers must test usable. Unusable entries stay in
// files_ as well, so a bad path is looked up and logged once until closeDataFiles, not once per
// change. The pointer holds until then, because a map does not move its elements.
MirrorService::OpenFile* MirrorService::openDataFile(const std::string& path) {
    auto found = files_.find(path);
    if (found != files_.end())
        return &found->second;
    OpenFile& file = files_[path];
    std::string stem, client;
    stemAndClient(path, stem, client);
    file.table.entry = mirror_findTable(stem.c_str());
    if (file.table.entry == nullptr)
        return &file; // not a mirrored file: its changes are passed over
    const std::string served = servedPath(path);
    if (served.empty()) {
        log("%s: not a file of the data folders served, its changes are skipped", path.c_str());
        return &file;
    }
    // The resolved name is the one opened: its folder has just been checked.
    std::string resolvedStem, resolvedClient;
    stemAndClient(served, resolvedStem, resolvedClient);
    // The table is chosen by stem and client. If a link led to a file with another stem or client,
    // that file's records would land in the wrong table, so both names must agree.
    if (resolvedStem != stem || resolvedClient != client) {
        log("%s: a link to %s, its changes are skipped", path.c_str(), served.c_str());
        return &file;
    }
    file.table.name = mirror_tableName(*file.table.entry, client);
    if (file.table.name.empty()) {
        log("%s: not a two-digit client, its changes are dropped", path.c_str());
        return &file;
    }
    // One above the highest number in use: with 1 and 2 open the next is 3. The entry just added
    // still has number 0 and does not disturb this.
    int number = 1;
    for (const auto& [name, other] : files_)
        number = std::max(number, other.number + 1);
    if (OPNFIL(number, served.c_str(), ISAM_SHARED) != 0) {
        log("%s: cannot open (error %d), its changes are dropped", path.c_str(), isam_error());
        return &file;
    }
    // Set only after a successful open and before the length is checked, so that closeDataFiles
    // closes a file refused for its length but skips one that did not open.
    file.number = number;
    long length = GETFIL(number, 0);
    if (length != file.table.entry->recordLength) {
        log("%s: records of %ld bytes where %s has %d, its changes are dropped", path.c_str(), length,
            file.table.entry->stem, file.table.entry->recordLength);
        return &file;
    }
    file.table.columns = mirror_columns(*file.table.entry);
    file.usable = true;
    return &file;
}

void MirrorService::closeDataFiles() {
    for (auto& [path, file] : files_) {
        if (file.number > 0)
            CLSFIL(file.number, ISAM_SHARED);
    }
    files_.clear();
}

bool MirrorService::readRow(OpenFile& file, long long address, std::vector<MirrorValue>& row,
                            std::vector<char>& buffer) {
    // Cleared for each record, so nothing of the previous one remains, with one zero byte more
    // than the record holds.
    buffer.assign(static_cast<std::size_t>(file.table.entry->recordLength) + 1, '\0');
    if (READREC(file.number, static_cast<long>(address), buffer.data()) != 0)
        return false;
    // clear also makes row usable again after a caller has moved its contents away.
    row.clear();
    row.reserve(file.table.columns.size());
    for (const MirrorColumn& column : file.table.columns)
        row.push_back(mirror_value(column, buffer.data()));
    return true;
}

bool MirrorService::applyChanges(const std::vector<SpoolChange>& changes) {
    // Each change is applied as the record now stands, so a record changed several times in
    // one file is read once.
    std::vector<std::string> order;
    std::map<std::string, std::vector<long long>> byFile;
    // Files keep the order of their first change. The changes A/10, B/5, A/10, A/20 give the order
    // A, B with the addresses 10, 20 for A and 5 for B.
    std::set<std::pair<std::string, long long>> seen;
    for (const SpoolChange& change : changes) {
        if (!seen.insert({change.file, change.address}).second)
            continue;
        auto& addresses = byFile[change.file];
        if (addresses.empty())
            order.push_back(change.file);
        addresses.push_back(change.address);
    }
    if (!run("START TRANSACTION"))
        return false;
    std::vector<char> buffer;
    for (const std::string& path : order) {
        OpenFile* file = openDataFile(path);
        const std::vector<long long>& addresses = byFile[path];
        // Changes of an unusable file are counted and passed over instead of failing the batch;
        // otherwise one bad path would keep the work file, and those behind it, waiting forever.
        if (!file->usable) {
            counts_.skipped += static_cast<long>(addresses.size());
            continue;
        }
        if (!ensureTable(file->table)) {
            run("ROLLBACK");
            return false;
        }
        std::vector<long long> written, gone;
        std::vector<std::vector<MirrorValue>> rows;
        std::vector<MirrorValue> row;
        for (long long address : addresses) {
            if (readRow(*file, address, row, buffer)) {
                written.push_back(address);
                rows.push_back(std::move(row));
            } else {
                gone.push_back(address);
            }
        }
        if (!writeRows(file->table, written, rows) || !deleteRows(file->table, gone)) {
            run("ROLLBACK");
            return false;
        }
    }
    return run("COMMIT");
}

// Repeats read, parse and apply until nothing is left, then removes the file. On a failure the
// file stays and the next pass starts it from the beginning, which is harmless because rows are
// overwritten, not added to.
bool MirrorService::applyWorkFile(const std::string& path) {
    std::size_t offset = 0;
    for (;;) {
        std::string bytes;
        // Read from the start each time, since offset is a position in the whole file and the
        // parser expects it so.
        if (!readFrom(path, 0, bytes)) {
            log("%s: cannot read: %s", path.c_str(), std::strerror(errno));
            return false;
        }
        if (bytes.size() <= offset)
            break;
        SpoolParse parse = mirror_parseSpool(bytes, offset);
        if (parse.torn > 0)
            log("%s: %d broken change records dropped", path.c_str(), parse.torn);
        // Without this test the loop would not end: with a last complete record ending at 260 of
        // 300 bytes, each further parse would return no change and 260 again.
        if (parse.changes.empty() && parse.consumed == offset) {
            // What is left cannot become a record any more: its writer let go of the file.
            log("%s: a torn last change record dropped", path.c_str());
            break;
        }
        if (!applyChanges(parse.changes)) {
            closeDataFiles();
            disconnect();
            return false;
        }
        offset = parse.consumed;
        // Records a writer appended meanwhile are applied before the file goes.
    }
    closeDataFiles();
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        log("%s: cannot remove: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// True also when the file has already gone, as there is nothing left to take. Once renamed, the
// file is found by its work prefix, in this pass or after a restart.
bool MirrorService::takeSpoolFile(const std::string& name) {
    // The writers of a user's spool files hold that user's byte of ".LOCKING" while they append.
    long userId = 0;
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        char* end = nullptr;
        // "sqlupdate.42" locks byte 42. A name whose last part is not a positive number falls back
        // to byte 0. The byte need not exist, since a lock may lie past the end of a file.
        long value = std::strtol(name.c_str() + dot + 1, &end, 10);
        if (end != name.c_str() + dot + 1 && *end == '\0' && value > 0)
            userId = value;
    }
    int fd = open((settings_.spoolFolder + "/.LOCKING").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        log("cannot open the spool lock: %s", std::strerror(errno));
        return false;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = userId;
    lock.l_len = 1;
    // This call waits for the writer. A signal can interrupt the wait, and it is then taken up
    // again.
    while (fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
        if (errno != EINTR) {
            log("cannot take the spool lock: %s", std::strerror(errno));
            close(fd);
            return false;
        }
    }
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // rename replaces a file of the same name, so the stamp sets this batch apart from an earlier
    // one of the same user that still waits to be applied.
    std::string work = settings_.spoolFolder + "/" + kWorkPrefix + name + "." + std::to_string(stamp);
    bool moved = rename((settings_.spoolFolder + "/" + name).c_str(), work.c_str()) == 0;
    // errno is saved before close, which may change it. Closing the descriptor also releases the
    // lock, so the rename has to come first.
    int error = moved ? 0 : errno;
    close(fd);
    if (!moved && error != ENOENT)
        log("%s: cannot take: %s", name.c_str(), std::strerror(error));
    return moved || error == ENOENT;
}

// Takes all spool files before connecting, so writers start new files even while the database is
// down. Renaming keeps a file's time, so leftovers and new work files sort together by age. The
// first failure ends the pass, which keeps later changes from overtaking earlier ones.
bool MirrorService::runOnce() {
    for (const FolderFile& file : filesOf(settings_.spoolFolder, kSpoolPrefix))
        takeSpoolFile(file.name);
    std::vector<FolderFile> work = filesOf(settings_.spoolFolder, kWorkPrefix);
    if (work.empty())
        return true;
    if (!connect())
        return false;
    for (const FolderFile& file : work) {
        if (!applyWorkFile(settings_.spoolFolder + "/" + file.name))
            return false;
    }
    return true;
}

// Two sweeps: every record found is written, then the rows whose address was not found are
// deleted. From ensureTable on, ok carries the first failure through, so that the later steps are
// skipped and the rollback is reached.
bool MirrorService::load(const std::string& dataFile) {
    if (!connect())
        return false;
    OpenFile* file = openDataFile(dataFile);
    if (!file->usable) {
        if (file->table.entry == nullptr)
            log("%s: the mirror holds no table of this file", dataFile.c_str());
        closeDataFiles();
        return false;
    }
    Table table = file->table;
    bool ok = ensureTable(table) && run("START TRANSACTION");
    std::set<long long> present;
    long total = DATENT(file->number);
    long length = table.entry->recordLength;
    std::vector<char> buffer;
    std::vector<long long> addresses;
    std::vector<std::vector<MirrorValue>> rows;
    std::vector<MirrorValue> row;
    // Records sit at whole multiples of the record length; a run of empty places this long
    // means the last one has been passed.
    long misses = 0;
    for (long long n = 1; ok && static_cast<long>(present.size()) < total && misses < 1000000; ++n) {
        // With records of 128 bytes the addresses tried are 128, 256, 384 and so on; address 0 is
        // not tried.
        long long address = n * length;
        if (!readRow(*file, address, row, buffer)) {
            ++misses;
            continue;
        }
        misses = 0;
        present.insert(address);
        addresses.push_back(address);
        rows.push_back(std::move(row));
        // Rows are handed over a thousand at a time, ten full statements, so memory does not grow
        // with their texts; only the set of addresses does. What remains is written after the
        // loop.
        if (rows.size() >= kWriteBatch * 10) {
            ok = writeRows(table, addresses, rows);
            addresses.clear();
            rows.clear();
        }
    }
    ok = ok && writeRows(table, addresses, rows);
    std::vector<long long> gone;
    if (ok && (ok = run("SELECT `CtreeDRN` FROM " + mirror_quoteIdentifier(table.name)))) {
        // The whole result is fetched to the client and freed before deleteRows sends its own
        // statements on the same connection.
        MYSQL_RES* result = mysql_store_result(connection_);
        while (MYSQL_ROW cells = result ? mysql_fetch_row(result) : nullptr) {
            long long address = cells[0] ? std::atoll(cells[0]) : 0;
            if (!present.count(address))
                gone.push_back(address);
        }
        if (result)
            mysql_free_result(result);
    }
    ok = ok && deleteRows(table, gone) && run("COMMIT");
    if (!ok) {
        run("ROLLBACK");
        disconnect();
    } else {
        log("%s: %zu records written to %s, %zu rows of gone records dropped", dataFile.c_str(), present.size(),
            table.name.c_str(), gone.size());
    }
    closeDataFiles();
    return ok;
}
