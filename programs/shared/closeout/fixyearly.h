#pragma once
// The repair of the GL year's transaction file glyltx whose records were shifted by carriage
// returns written before line feeds: each record whose month text (byte 48) is not '0' or '1'
// is read again at its offset with every CR right before an LF dropped, and the records go to
// "glyltx.tmp.<client>" beside it. The file itself is not replaced.

#include <string>

// The number of records repaired; -1 (nothing written) when glyltx cannot be read or the copy
// cannot be written.
long fixyearly_repair(const std::string& folder, const std::string& client);
