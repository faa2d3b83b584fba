/*
 * Reads the company files of four modules into records addressed by line number. Each read
 * function goes through readLines, which clears the record's text first and sets found once the
 * file opens; the load functions do the same with a path from db_makeFileName. The inventory
 * reader alone goes on to read the file again as raw bytes, for values at fixed offsets. The
 * accessors take typed values from the lines when asked, with defaults for empty ones.
 */
#include "companyfiles.h"

#include "datapath.h"
#include "filetext.h"
#include "numtext.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// line() returns a reference, so a number out of range needs a string that outlives the call.
const std::string kEmpty;

// Slot 0 stays empty so that the index is the file's line number. Lines past the end of a short
// file stay empty.
void readLines(const char* path, int count, bool trimTrailing, CompanyLines& out) {
    out = CompanyLines{};
    out.lines.assign(static_cast<size_t>(count) + 1, std::string());
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return;
    out.found = true;
    for (int n = 1; n <= count; ++n) {
        char slot[61] = {};
        int end = file_readLineMax(slot, file, 60);
        std::string line = slot;
        if (trimTrailing)
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
        out.lines[static_cast<size_t>(n)] = line;
        // Tested after the store, so the text read together with the end signal is kept.
        if (end != 0)
            break;
    }
    std::fclose(file);
}

// Cuts at the first zero byte; a piece running past the end comes back shorter, or empty.
std::string bytesAt(const std::string& bytes, size_t offset, size_t length) {
    if (bytes.size() <= offset)
        return {};
    std::string part = bytes.substr(offset, length);
    size_t nul = part.find('\0');
    return nul == std::string::npos ? part : part.substr(0, nul);
}

} // namespace

const std::string& CompanyLines::line(int n) const {
    if (n < 1 || n >= static_cast<int>(lines.size()))
        return kEmpty;
    return lines[static_cast<size_t>(n)];
}

// A number past the end grows the record, and count() with it.
void CompanyLines::setLine(int n, const std::string& text) {
    if (n < 1)
        return;
    if (n >= static_cast<int>(lines.size()))
        lines.resize(static_cast<size_t>(n) + 1);
    lines[static_cast<size_t>(n)] = text.substr(0, 60);
}

char ArCompanyRecord::option44() const {
    return text.line(44).empty() ? ' ' : text.line(44)[0];
}

char ArCompanyRecord::option45() const {
    return text.line(45).empty() ? 'S' : text.line(45)[0];
}

std::string ArCompanyRecord::statementTitle() const {
    return text.line(57).empty() ? std::string("Statement of Account") : text.line(57);
}

double InvCompanyRecord::rate() const {
    return num_parse(text.line(4).c_str()) / 100.0;
}

void glname_read(const char* path, GlCompanyRecord& record) {
    readLines(path, kGlCompanyLines, false, record.text);
}

void arname_read(const char* path, ArCompanyRecord& record) {
    readLines(path, kArCompanyLines, false, record.text);
}

void apname_read(const char* path, ApCompanyRecord& record) {
    readLines(path, kApCompanyLines, false, record.text);
}

void invname_read(const char* path, InvCompanyRecord& record) {
    record = InvCompanyRecord{};
    readLines(path, kInvCompanyLines, true, record.text);
    std::string name = path ? path : "";
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    // Only a dot after the last slash counts, so a folder such as "data.v2" gives no client.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        record.client = name.substr(dot + 1, 4);
    if (!record.text.found)
        return;
    std::string bytes;
    // The offsets count raw bytes, line ends included, which the split lines no longer have.
    file_readAll(path, bytes);
    record.backupMark = bytesAt(bytes, 510, 14);
    record.text715 = bytesAt(bytes, 715, 30);
    record.text740 = bytesAt(bytes, 740, 30);
    if (bytes.size() > 800 && bytes[800] == 'V')
        record.formatStamp = bytesAt(bytes, 801, 3);
    // "%d,%d,%d" or three digits; anything but 1 to 9 counts as 1.
    const std::string& options = record.text.line(20);
    int values[3] = {1, 1, 1};
    if (options.find(',') != std::string::npos) {
        // Parsing stops at the first bad number: "2,x,4" gives got = 1, so the result is 2, 1, 1.
        int got = std::sscanf(options.c_str(), "%d,%d,%d", &values[0], &values[1], &values[2]);
        for (int i = got < 0 ? 0 : got; i < 3; ++i)
            values[i] = 1;
    } else {
        for (size_t i = 0; i < 3; ++i)
            values[i] = i < options.size() && std::isdigit(static_cast<unsigned char>(options[i]))
                            ? options[i] - '0'
                            : 1;
    }
    // Catches 0 from the digit form and values such as 12 or -3 from the comma form.
    for (int i = 0; i < 3; ++i)
        record.decimals[i] = values[i] >= 1 && values[i] <= 9 ? values[i] : 1;
}

void glname_load(GlCompanyRecord& record) {
    glname_read(db_makeFileName("glname"), record);
}

void arname_load(ArCompanyRecord& record) {
    arname_read(db_makeFileName("arname"), record);
}

void apname_load(ApCompanyRecord& record) {
    apname_read(db_makeFileName("apname"), record);
}

void invname_load(InvCompanyRecord& record) {
    invname_read(db_makeFileName("invname"), record);
}
