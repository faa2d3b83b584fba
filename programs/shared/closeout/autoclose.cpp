/*
 * Keeps the automatic close-out list in memory and carries it between g_autoCloseList and its
 * configuration file. autoclose_read fills the list, autoclose_set and autoclose_setEmail change
 * it in memory, and the changes reach the disk only through autoclose_write. Reading and setting
 * both go through addEntry, which keeps one entry per client. A value is plain text between an
 * equals sign and the end of its line, so values holding either are refused.
 */
#include "autoclose.h"

#include "filetext.h"
#include "msgseam.h"
#include "privatefile.h"
#include "session.h"
#include "sessionenvironment.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

std::vector<AutoCloseEntry> g_autoCloseList;

namespace {

bool plainValue(const std::string& value) {
    return value.find_first_of("=\r\n") == std::string::npos;
}

// A client already listed is replaced in place and keeps its position, so the limit of 500 holds
// back new clients only.
void addEntry(const AutoCloseEntry& entry) {
    for (AutoCloseEntry& e : g_autoCloseList)
        if (e.client == entry.client) {
            e = entry;
            return;
        }
    if (g_autoCloseList.size() < static_cast<size_t>(kAutoCloseMaxEntries))
        g_autoCloseList.push_back(entry);
}

std::string pathOrDefault(const std::string& path) {
    return path.empty() ? autoclose_defaultPath() : path;
}

// The lines of the file, each without its line feed; false when it cannot be opened.
bool readLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string line;
    while (true) {
        int end = file_readLine(line, file);
        // A nonzero result ends the file; a last line without a line feed is still kept when it
        // holds text.
        if (end != 0) {
            if (!line.empty())
                lines.push_back(line);
            break;
        }
        lines.push_back(line);
    }
    std::fclose(file);
    return true;
}

} // namespace

std::string autoclose_defaultPath() {
    return g_session.winBasePath + "/qorClose/qorClose.config";
}

bool autoclose_read(const std::string& path) {
    // Cleared before the file is opened, so a failed read leaves an empty list and not the earlier
    // one.
    g_autoCloseList.clear();
    std::vector<std::string> lines;
    if (!readLines(pathOrDefault(path), lines))
        return false;
    bool inBlock = false;
    AutoCloseEntry entry;
    for (const std::string& line : lines) {
        if (line == "<client>") {
            inBlock = true;
            // Each block starts from the defaults, so a key it lacks does not take over the value
            // of the block before.
            entry = AutoCloseEntry{};
            continue;
        }
        if (!inBlock)
            continue;
        if (line == "</client>") {
            inBlock = false;
            // The entry joins the list at the closing line; a block cut off by the end of the file
            // is dropped.
            addEntry(entry);
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        // The value stops at a second equals sign: "comment=a=b" gives the note "a".
        size_t second = value.find('=');
        if (second != std::string::npos)
            value.resize(second);
        // The lengths are those of autoclose_set, so a value set there reads back whole.
        if (key == "client")
            entry.client = value.substr(0, 4);
        else if (key == "enabled")
            entry.enabled = value.empty() ? 'N' : value[0];
        else if (key == "comment")
            entry.note = value.substr(0, 255);
        else if (key == "email")
            entry.email = value.substr(0, 123);
    }
    return true;
}

bool autoclose_write(const std::string& path) {
    const std::string target = pathOrDefault(path);
    // The copy lies in the user's own temporary folder, which only the user can reach.
    const std::string folder = session_privateFolder();
    const std::string copy = folder + "/qortmpcfg." + std::to_string(g_session.userId);
    std::string old;
    struct stat st {};
    // A target that does not exist yet is no failure: old stays empty and the first save creates
    // the file. One that exists but cannot be read stops the save, since its lines outside the
    // blocks would be lost.
    const bool exists = stat(target.c_str(), &st) == 0;
    if (folder.empty() || (exists && !file_readAll(target.c_str(), old)) ||
        !private_writeFile(copy, old, 0600)) {
        msg_box("Could not write temporary configuration file, changes were NOT saved.\n\nContact QOR");
        return false;
    }
    std::vector<std::string> lines;
    readLines(copy, lines);
    // The lines outside the blocks are gathered first, so after a save the blocks stand together
    // at the end of the file.
    std::string text;
    bool inBlock = false;
    for (const std::string& line : lines) {
        if (line == "<client>")
            inBlock = true;
        else if (line == "</client>")
            inBlock = false;
        else if (!inBlock)
            text += line + "\n";
    }
    bool plain = true;
    for (const AutoCloseEntry& e : g_autoCloseList) {
        // The list is open to direct changes, so its values are checked here too. An equals sign
        // would cut the value at the next read, and a line break would start a line of its own.
        plain = plain && plainValue(e.client) && plainValue(e.note) && plainValue(e.email) && e.enabled != '=' &&
                e.enabled != '\r' && e.enabled != '\n';
        text += "<client>\n";
        text += "client=" + e.client + "\n";
        text += std::string("enabled=") + e.enabled + "\n";
        text += "comment=" + e.note + "\n";
        text += "email=" + e.email + "\n";
        text += "</client>\n";
    }
    if (!plain || !file_replaceContents(target.c_str(), text)) {
        msg_box("Could not write new configuration file, changes were NOT saved.\n\nContact QOR");
        return false;
    }
    return true;
}

// The pointer leads into g_autoCloseList and is good only until the list is next changed or read.
const AutoCloseEntry* autoclose_find(const std::string& client) {
    for (const AutoCloseEntry& e : g_autoCloseList)
        if (e.client == client)
            return &e;
    return nullptr;
}

bool autoclose_set(const std::string& client, char enabled, const std::string& note, const std::string& email) {
    if (!plainValue(client) || !plainValue(note) || !plainValue(email) || enabled == '=' || enabled == '\r' ||
        enabled == '\n')
        return false;
    // The cut comes before the lookup in addEntry, so a longer client is matched and listed by its
    // first 4 characters.
    addEntry({client.substr(0, 4), enabled, note.substr(0, 255), email.substr(0, 123)});
    return true;
}

bool autoclose_setEmail(const std::string& client, const std::string& email) {
    if (!plainValue(email))
        return false;
    for (AutoCloseEntry& e : g_autoCloseList)
        if (e.client == client) {
            e.email = email.substr(0, 123);
            return true;
        }
    return false;
}
