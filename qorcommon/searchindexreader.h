#pragma once
// The caller's half of the server's search-index request: the entries up to "END[QOR]".

#include <string>
#include <vector>

class CHostConnection;

// Reads the reply of CHostConnection::RequestSearchIndex into entries (each line as the server
// sent it), shows each line beginning with "Error:" for 4 seconds in the timed message window,
// and closes the connection. The count of entries read.
int common_readSearchIndex(CHostConnection& host, std::vector<std::string>& entries);
