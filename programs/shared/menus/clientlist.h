#pragma once
// The clients of a data folder as the client-select window lists them: every "payname.<n>"
// whose extension is all digits with a value from 1 to 99, in the order of their numbers.

#include "payname.h"

#include <string>
#include <vector>

struct ClientListEntry {
    CompanyHeader header; // client holds the file's extension as found ("07", "7")
};

// The folder's clients, sorted by number; at most 99.
std::vector<ClientListEntry> clientList_scan(const std::string& folder);
// The list's third column: "%s - %d" with line 1 of the client's payprov. and its tax year (an
// empty text and 0 without the file).
std::string clientList_taxText(const std::string& folder, const std::string& client);
// The lowest free client number (1 to 99) of the folder, as the new-company wizard presets it.
std::string clientList_suggestNumber(const std::string& folder);
// The new-company wizard's check of a typed client number: the message, empty when it is free.
std::string clientList_checkNewNumber(const std::string& folder, const std::string& typed);
