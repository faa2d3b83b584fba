#pragma once
// The automatic close-out list "<Windows base>/qorClose/qorClose.config" that the application
// server reads: one block per client, "<client>", key=value lines (client, enabled, comment,
// email), "</client>". Lines outside the blocks belong to the server and are kept on a rewrite.

#include <string>
#include <vector>

inline constexpr int kAutoCloseMaxEntries = 500;

struct AutoCloseEntry {
    std::string client;  // up to 4 characters
    char enabled = 'N';  // 'Y' enabled, 'T' the coming night only, 'N' disabled
    std::string note;    // up to 255 characters
    std::string email;   // up to 123 characters
};

// Owned by the close-out program: the list as read, with the changes made to it.
extern std::vector<AutoCloseEntry> g_autoCloseList;

std::string autoclose_defaultPath();
// Reads the list (empty path: the default one); false when the file cannot be opened (the list
// is then empty). A block whose client is listed replaces that entry; past 500 blocks are dropped.
bool autoclose_read(const std::string& path);
// Rewrites the file: the current file copied first into the user's temporary folder
// ("qortmpcfg.<user id>"), then the file made anew from the copy's lines outside the blocks and
// every entry of the list. False after the message when either step fails (the file stays as it
// was).
bool autoclose_write(const std::string& path);
const AutoCloseEntry* autoclose_find(const std::string& client);
// Adds or replaces an entry; false (nothing changed) when a value holds '=', CR or LF.
bool autoclose_set(const std::string& client, char enabled, const std::string& note, const std::string& email);
bool autoclose_setEmail(const std::string& client, const std::string& email);
