#pragma once
// The SQL mirror service: applies the change spool that every program writes to the MariaDB
// tables the searches read, and loads a data file whole.
//
// A spool file is taken under its writers' own lock (byte <user id> of ".LOCKING") by renaming
// it to a work name; its changes are applied in one transaction, each by reading the record as
// it now stands, so that applying a file twice, or after a crash, gives the same rows. The work
// file goes only after the commit.

#include "mirrorsettings.h"
#include "mirrorvalues.h"

#include <mysql.h>

#include <cstdarg>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// One change of the spool: the data file's path, the record address and the operation.
struct SpoolChange {
    std::string file;
    long long address = 0;
    std::string type;
};

// The complete records of spool text from offset on. consumed is the offset after the last
// complete record; torn counts records broken off by a crash (one that a later START cut short).
struct SpoolParse {
    std::vector<SpoolChange> changes;
    std::size_t consumed = 0;
    int torn = 0;
};
SpoolParse mirror_parseSpool(const std::string& text, std::size_t offset);

class MirrorService {
public:
    explicit MirrorService(MirrorSettings settings);
    ~MirrorService();
    MirrorService(const MirrorService&) = delete;
    MirrorService& operator=(const MirrorService&) = delete;

    // One pass over the spool folder: work files left from before first, then every spool file
    // oldest first. False when a file could not be applied; it stays for the next pass.
    bool runOnce();
    // Writes every record of the data file and drops the rows of records that are gone.
    bool load(const std::string& dataFile);
    // Refuses a second service on the same spool folder; false when one is running.
    bool claimSpoolFolder(std::string& error);

    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    struct Counts {
        long written = 0;
        long deleted = 0;
        long skipped = 0;
    };
    const Counts& counts() const { return counts_; }

private:
    struct Table {
        const MirrorTableEntry* entry = nullptr;
        std::string name;
        std::vector<MirrorColumn> columns;
    };
    struct OpenFile {
        int number = 0;
        bool usable = false;
        Table table;
    };

    bool connect();
    void disconnect();
    bool run(const std::string& statement);
    bool takeSpoolFile(const std::string& name);
    bool applyWorkFile(const std::string& path);
    bool applyChanges(const std::vector<SpoolChange>& changes);
    OpenFile* openDataFile(const std::string& path);
    std::string servedPath(const std::string& path) const;
    void closeDataFiles();
    bool ensureTable(const Table& table);
    bool writeRows(const Table& table, const std::vector<long long>& addresses,
                   const std::vector<std::vector<MirrorValue>>& rows);
    bool deleteRows(const Table& table, const std::vector<long long>& addresses);
    MYSQL_STMT* statement(const std::string& key, const std::string& text);
    bool readRow(OpenFile& file, long long address, std::vector<MirrorValue>& row, std::vector<char>& buffer);

    MirrorSettings settings_;
    std::vector<std::string> dataFolders_; // the settings' data folders, resolved
    MYSQL* connection_ = nullptr;
    bool startedKit_ = false;
    int claimFd_ = -1;
    std::map<std::string, OpenFile> files_;
    std::set<std::string> readyTables_;
    std::map<std::string, MYSQL_STMT*> statements_;
    Counts counts_;
};
