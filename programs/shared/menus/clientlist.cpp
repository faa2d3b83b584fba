/*
 * Finds a data folder's clients through their payname files and judges the number wanted for a new
 * one. The scan keeps each extension as found, and that text, not the number, is what
 * clientList_taxText needs to reach the client's tax file.
 */
#include "clientlist.h"

#include "clientcreate.h"
#include "taxchoice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// 0 means "not a client number". The limit of two characters also keeps std::stoi within range:
// "07" gives 7, "7a" and "100" give 0.
int numberOf(const std::string& ext) {
    if (ext.empty() || ext.size() > 2)
        return 0;
    for (unsigned char c : ext)
        if (!std::isdigit(c))
            return 0;
    return std::stoi(ext);
}

std::string joined(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

} // namespace

std::vector<ClientListEntry> clientList_scan(const std::string& folder) {
    std::vector<ClientListEntry> entries;
    std::error_code ec;
    // With ec passed, a folder that can't be opened gives an empty list instead of an exception.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        // "payname.??": exactly two characters after the stem, or one for the old short names.
        if (name.rfind("payname.", 0) != 0)
            continue;
        const std::string ext = name.substr(8);
        const int n = numberOf(ext);
        if (n < 1 || n > 99 || entries.size() >= 99)
            continue;
        ClientListEntry entry{};
        payname_readHeader(e.path().string().c_str(), &entry.header, ext.c_str());
        // Set after the header is read, so the file's extension wins over any client number stored
        // inside.
        std::snprintf(entry.header.client, sizeof entry.header.client, "%s", ext.c_str());
        entries.push_back(entry);
    }
    // Compared by value, so "10" comes after "9".
    std::sort(entries.begin(), entries.end(), [](const ClientListEntry& a, const ClientListEntry& b) {
        return std::atoi(a.header.client) < std::atoi(b.header.client);
    });
    return entries;
}

std::string clientList_taxText(const std::string& folder, const std::string& client) {
    ProvincialTaxTable table{};
    payprov_read(joined(folder, "payprov." + client).c_str(), &table);
    char text[64];
    std::snprintf(text, sizeof text, "%s - %d", table.name, static_cast<int>(table.taxYear));
    return text;
}

std::string clientList_suggestNumber(const std::string& folder) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", client_firstFreeNumber(folder.c_str()));
    return text;
}

std::string clientList_checkNewNumber(const std::string& folder, const std::string& typed) {
    // n stays 0 for empty, non-digit or longer input, so the one range test below turns them all
    // down.
    int n = 0;
    bool digits = !typed.empty();
    for (unsigned char c : typed)
        digits = digits && std::isdigit(c);
    if (digits && typed.size() <= 2)
        n = std::stoi(typed);
    if (n < 1 || n > 99)
        return "Please enter an ID between 1 and 99";
    char name[16];
    // Padded, so "7" and "07" both look for payname.07.
    std::snprintf(name, sizeof name, "payname.%02d", n);
    std::error_code ec;
    if (fs::exists(joined(folder, name), ec))
        return "Client ID is already in use";
    return std::string();
}
