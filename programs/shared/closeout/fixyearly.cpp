/*
 * Reads glyltx whole into memory, rebuilds it record by record at fixed offsets and writes the
 * result as a separate file. Records with a plausible month are copied as they are, the others are
 * read again without the extra CRs, and the two header numbers are written afresh over the start.
 */
#include "fixyearly.h"

#include "groupfile.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
constexpr size_t kRecord = 88;
constexpr size_t kMonthAt = 48;
} // namespace

long fixyearly_repair(const std::string& folder, const std::string& client) {
    const std::string source = folder + "/glyltx." + client;
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return -1;
    std::ostringstream all;
    all << in.rdbuf();
    const std::string bytes = all.str();
    std::istringstream header(bytes);
    std::string first, second;
    std::getline(header, first);
    std::getline(header, second);
    const long count = std::atol(first.c_str());
    const long number = std::atol(second.c_str());
    std::string out;
    long corrupt = 0;
    for (long n = 1; n <= count; ++n) {
        // The header has slot 0, so record n starts at n * 88: record 3 at 264, with its month at
        // 312.
        const size_t at = static_cast<size_t>(n) * kRecord;
        if (at >= bytes.size())
            break;
        std::string record = bytes.substr(at, kRecord);
        if (record.size() > kMonthAt && record[kMonthAt] != '0' && record[kMonthAt] != '1') {
            // Read again as text: a CR right before an LF is dropped until a record is whole.
            record.clear();
            // Two dropped CRs mean that 90 source bytes are used to fill 88; the end of the file
            // may leave the record short.
            for (size_t i = at; i < bytes.size() && record.size() < kRecord; ++i) {
                if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                    continue;
                record.push_back(bytes[i]);
            }
            ++corrupt;
        }
        // Zero bytes fill the slot before record 1, which keeps the n * 88 offsets true in the
        // copy.
        if (out.size() < at)
            out.resize(at, '\0');
        out.replace(at, record.size(), record);
    }
    const std::string head = std::to_string(count) + "\n" + std::to_string(number) + "\n";
    if (out.size() < head.size())
        out.resize(head.size(), '\0');
    out.replace(0, head.size(), head);
    if (!groupfile_replace(folder + "/glyltx.tmp." + client, out))
        return -1;
    return corrupt;
}
