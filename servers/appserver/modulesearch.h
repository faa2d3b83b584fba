#pragma once
// The module searches of the reports account: the customers, vendors or items of one client
// whose fields hold every text the search dialog sent. The caller holds the server's kit lock.

#include <string>
#include <vector>

struct ModuleSearchRequest {
    int kind = 0;       // GenericSearchKind
    std::string folder; // the module's data folder
    std::string client; // two digits
    int hideZero = 0;   // items: leave out those with nothing available
    std::vector<std::string> texts;
};

// How many texts the dialog sends for the kind and client: its search fields.
int modulesearch_textCount(int kind, const std::string& folder, const std::string& client);
// The addresses of the matching master records in the order of their number key; false when a
// file cannot be opened (the dialog is answered "ERROR").
//
// A record matches when each non-empty text is found, case-blind, in one of its fields or its
// extra record's; a text of digits also matches a field's digits alone ("613-555-0101" holds
// 5550101). No search reads the online account and card fields (searchdef_secretField).
bool modulesearch_run(const ModuleSearchRequest& request, std::vector<long>& addresses);
