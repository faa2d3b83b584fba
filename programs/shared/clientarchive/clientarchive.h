#pragma once
// A client's files packed into one archive ("payroll-<client>.qorarchive", a ZIP file), restored
// from one into the same or another client number, duplicated into another number and deleted,
// for both menus. Every operation works under the client's exclusive lock; a restore is staged so
// that a failure leaves the destination as it was. The clients are those of the data folder of
// MKN_SETUP. The dialogs that lead here are the menus'; what they ask goes through the message
// seam and the hooks below.

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ClientArchiveHooks {
    // The message window; an empty text clears it.
    std::function<void(const std::string&)> showMessage;
    // Asks the password of a client ("Please enter password"); empty or nothing stops.
    std::function<std::optional<std::string>(const std::string& client)> askPassword;
};
ClientArchiveHooks archive_setHooks(ClientArchiveHooks hooks);

// "payroll-<client>.qorarchiveTMP" in the data folder.
std::string archive_tempPath(const std::string& client);
// Packs the client's files (and, with documents, its folders) into the temporary archive: 1, or
// 0 after "Error creating archive, ensure files are not open in another window" (caption
// "Backup Creation Failed"). A client with a password asks it first (0 when not given).
int archive_create(const std::string& client, bool includeDocuments);
// Copies the temporary archive to the path the user chose: 1, or 0 after the copy-failure message.
int archive_saveCopy(const std::string& from, const std::string& to);

// What an archive holds: its client and company name, or why it is refused (the message has been
// shown).
struct ArchiveInfo {
    bool valid = false;
    std::string client;
    std::string companyName;
    std::string detail; // "File:   %s\nClient: %s - %s"
};
ArchiveInfo archive_inspect(const std::string& archivePath);

// Extracts the archive of client S into client D: every entry whose first path component ends
// in ".S" becomes ".D"; unsafe entries are skipped. The destination ends with exactly the
// archive's files; its document folders are replaced too unless keepDocuments. 1, or 0 with the
// destination as it was.
int archive_extract(const std::string& archivePath, const std::string& source, const std::string& destination,
                    bool keepDocuments = false);
// Removes the client's stub and T4 folders.
void archive_clearDocuments(const std::string& client);

// The Restore button: the destination typed or chosen ("00" asks none here: the caller passes the
// typed number), the overwrite questions, then the extraction. 1 when restored.
int archive_restore(const std::string& archivePath, const std::string& destination);
// Duplicates client S into the typed destination D; doneText, followed by D, is the closing
// message. 1 when a duplicate was made.
int client_duplicate(const std::string& source, const std::string& destination, bool includeDocuments,
                     const char* doneText = "Selected client duplicated into client ");
// Deletes the client's files (with their side files) under the lock; document and archive
// folders stay. The names of files that could not be removed are given back (and shown); false
// when the lock was refused.
bool client_delete(const std::string& client, std::vector<std::string>* notRemoved = nullptr);

// Whether a directory entry of the data folder belongs to the client: "<name>.<client>" or one
// of its side files ("<name>.<client>-journal", "<name>.<client>.lck", ...), never the client lock.
bool archive_isClientFile(const std::string& name, const std::string& client);
