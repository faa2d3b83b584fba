#include "payname.h"

#include "datapath.h"
#include "filetext.h"
#include "groupfile.h"
#include "sessionenvironment.h"
#include "text.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

CompanyHeader g_companyHeader;

namespace {

constexpr const char* kHashMarker = "$qp1$";
// The count is not stored beside the hash, so another value here would make payname_checkPassword
// reject the hashes already on file.
constexpr int kHashIterations = 100000;
constexpr int kSaltBytes = 12; // 16 characters in base64
// A stored password takes 5 + 16 + 1 + 32 = 54 characters: marker, salt, '$' and hash. It must
// stay within kCompanyLineWidth, 60, or the writers would cut it and it would no longer match.
constexpr int kHashBytes = 24; // 32 characters in base64

// Slot 0 stays empty so that an index equals the line number in the file. Pointers from
// payname_line stay valid for the whole run, but their text changes with the next
// payname_readLines.
std::array<std::array<char, 61>, kCompanyLines + 1>& lineSlots() {
    // Owned here: the company file's lines as last read.
    static std::array<std::array<char, 61>, kCompanyLines + 1> slots;
    return slots;
}

std::string readFileBytes(const char* path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return ok ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// The text part of a company file: everything before the stamp.
std::string lowerCased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string textPart(const std::string& bytes) {
    return bytes.substr(0, std::min(bytes.size(), static_cast<size_t>(kCompanyStampOffset)));
}

bool replaceFile(const char* path, const std::string& bytes) {
    return file_replaceContents(path, bytes);
}

// Callers check the length first, because resize would silently cut a text longer than 800 bytes.
// A shorter one is padded with NULs so that the 'V' lands exactly at byte 800; format 7 gives
// "V007", and so does 1007 through the remainder.
std::string stamped(std::string text, int formatNumber) {
    text.resize(static_cast<size_t>(kCompanyStampOffset), '\0');
    char stamp[8];
    std::snprintf(stamp, sizeof stamp, "V%03d", formatNumber % 1000);
    return text + stamp;
}

std::string base64(const unsigned char* bytes, int n) {
    std::string out(static_cast<size_t>(4 * ((n + 2) / 3)) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, n);
    out.resize(static_cast<size_t>(length));
    return out;
}

// The salt goes in as its base64 characters, not as the 12 raw bytes, so the check can pass in the
// very text it cuts from the stored line.
std::string derive(const char* clear, const std::string& salt) {
    unsigned char hash[kHashBytes];
    PKCS5_PBKDF2_HMAC(clear, static_cast<int>(std::strlen(clear)),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                      kHashIterations, EVP_sha256(), kHashBytes, hash);
    return base64(hash, kHashBytes);
}

template <size_t N> void copyLine(char (&field)[N], int line) {
    text_copyBounded(field, payname_line(line), static_cast<int>(N));
}

} // namespace

int payname_readLines(const char* path) {
    auto& slots = lineSlots();
    // The slots are emptied before the file is tried, so after a failed open each line reads as
    // empty and not as the last file's.
    for (auto& s : slots)
        s.fill('\0');
    bool ok = false;
    std::string text = textPart(readFileBytes(path ? path : "", ok));
    if (!ok)
        return 0;
    size_t at = 0;
    for (int n = 1; n <= kCompanyLines && at < text.size(); ++n) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        line = line.substr(0, line.find('\0'));
        std::erase(line, '\r');
        text_copyBounded(slots[static_cast<size_t>(n)].data(), line.c_str(), 61);
        at = end + 1;
    }
    return 1;
}

const char* payname_line(int n) {
    if (n < 1 || n > kCompanyLines)
        return "";
    return lineSlots()[static_cast<size_t>(n)].data();
}

void payname_readHeader(const char* path, CompanyHeader* out, const char* client) {
    if (!out || !payname_readLines(path))
        return;
    if (client && std::strlen(client) < 4)
        text_copyBounded(out->client, client, sizeof out->client);
    copyLine(out->companyName, 1);
    copyLine(out->address, 3);
    copyLine(out->city, 4);
    copyLine(out->postalCode, 5);
    copyLine(out->contactName, 6);
    copyLine(out->phone, 7);
    copyLine(out->businessNumber, 8);
    copyLine(out->password, 9);
    copyLine(out->line10, 10);
    const char* line12 = payname_line(12);
    // atoi stops at the first non-digit, so "22L" gives 22. Then 6 becomes 5, 21 to 60 become 22
    // and anything above becomes 66. A later write of this header stores the mapped number.
    int style = std::atoi(line12);
    if (style == 6)
        style = 5;
    else if (style > 20)
        style = style <= 60 ? 22 : 66;
    out->line12Number = style;
    size_t length = std::strlen(line12);
    out->laserOption = (length > 1 && line12[1] == 'L') || (length > 2 && line12[2] == 'L') ? 1 : 0;
    out->line2Number = std::atoi(payname_line(2));
    out->line13Number = std::atoi(payname_line(13));
    copyLine(out->line14, 14);
    copyLine(out->line15, 15);
    // payname_writeHeaderAs makes the same test for PaynameLayout::FromFile; the two must agree,
    // or the date format would be read from another line than it was written to.
    if (g_session.payAlone || std::strcmp(payname_line(16), "HPHP") == 0) {
        const char* line17 = payname_line(17);
        out->line17First = line17[0] == '1' ? 1 : 0;
        out->line17Second = line17[0] && line17[1] == '1' ? 1 : 0;
        out->dateFormatNumber = std::atoi(payname_line(20));
        out->line18Option = payname_line(18)[0] == '1' ? 1 : 0;
        out->line19Option = payname_line(19)[0] == '1' ? 1 : 0;
    } else {
        out->dateFormatNumber = std::atoi(payname_line(16));
    }
    copyLine(out->line21, 21);
    copyLine(out->line22, 22);
}

void payname_loadHeader() {
    std::string path = db_makeFileName("payname.");
    payname_readHeader(path.c_str(), &g_companyHeader, g_session.payClient.c_str());
}

bool payname_writeFile(const char* path, const std::vector<std::string>& lines, int formatNumber) {
    std::string text;
    for (int n = 1; n <= kCompanyLines; ++n) {
        std::string line = static_cast<size_t>(n) <= lines.size() ? lines[static_cast<size_t>(n - 1)] : "";
        // A line break inside a value would push the later lines down by one. The explicit length
        // 3 is needed for the NUL to belong to the set.
        line = line.substr(0, line.find_first_of(std::string("\n\r\0", 3)));
        if (n == 9)
            line = payname_storedPassword(line.c_str());
        text += line.substr(0, kCompanyLineWidth) + "\n";
    }
    text += "\n\n\n\n";
    // 22 full lines would take 22 * 61 + 4 = 1346 bytes, so this limit can be reached although
    // each line is cut to 60.
    if (text.size() > static_cast<size_t>(kCompanyStampOffset))
        return false;
    return replaceFile(path, stamped(text, formatNumber));
}

std::string payname_readStamp(const char* path) {
    bool ok = false;
    std::string bytes = readFileBytes(path, ok);
    if (bytes.size() >= static_cast<size_t>(kCompanyStampOffset) + 4 && bytes[kCompanyStampOffset] == 'V')
        return bytes.substr(static_cast<size_t>(kCompanyStampOffset), 4);
    return "V000";
}

bool payname_writeStamp(const char* path, int formatNumber) {
    bool ok = false;
    std::string bytes = readFileBytes(path, ok);
    if (!ok)
        return false;
    // The text ends at the first NUL. What stood after it, the old stamp included, is dropped, and
    // stamped() pads and stamps anew. Without a NUL the whole file counts as text.
    std::string text = bytes.substr(0, bytes.find('\0'));
    if (text.size() > static_cast<size_t>(kCompanyStampOffset))
        return false;
    return replaceFile(path, stamped(text, formatNumber));
}

std::string payname_hashPassword(const char* clear) {
    unsigned char salt[kSaltBytes];
    if (RAND_bytes(salt, kSaltBytes) != 1)
        std::abort(); // no randomness: never store a guessable hash
    std::string saltText = base64(salt, kSaltBytes);
    return std::string(kHashMarker) + saltText + "$" + derive(clear ? clear : "", saltText);
}

bool payname_isHashedPassword(const char* stored) {
    return stored && std::strncmp(stored, kHashMarker, std::strlen(kHashMarker)) == 0;
}

std::string payname_storedPassword(const char* typed) {
    std::string text = typed ? typed : "";
    if (text.empty() || payname_isHashedPassword(text.c_str()))
        return text;
    return payname_hashPassword(lowerCased(text).c_str());
}

bool payname_checkPassword(const char* typed, const char* stored) {
    std::string line = stored ? stored : "";
    std::string given = typed ? typed : "";
    if (!payname_isHashedPassword(line.c_str()))
        return lowerCased(given) == lowerCased(line);
    std::string rest = line.substr(std::strlen(kHashMarker));
    // Base64 never contains '$', so the first one after the marker divides salt from hash; a
    // marked line without it matches nothing.
    size_t dollar = rest.find('$');
    if (dollar == std::string::npos)
        return false;
    std::string salt = rest.substr(0, dollar);
    std::string expected = rest.substr(dollar + 1);
    auto matches = [&](const std::string& text) {
        std::string got = derive(text.c_str(), salt);
        // CRYPTO_memcmp takes the same time wherever the first difference lies, and it needs equal
        // lengths, hence the size test before it.
        return got.size() == expected.size() && CRYPTO_memcmp(got.data(), expected.data(), got.size()) == 0;
    };
    // Hashes made before letter case stopped counting hold the text as it was typed.
    return matches(lowerCased(given)) || matches(given);
}

std::string payname_newPassword(const char* typed) {
    const std::string text = typed ? typed : "";
    return text.empty() ? text : payname_hashPassword(lowerCased(text).c_str());
}

bool payname_hashOldPassword(const char* path, const char* typed) {
    bool ok = false;
    const std::string bytes = readFileBytes(path ? path : "", ok);
    if (!ok)
        return false;
    const std::string text = textPart(bytes);
    size_t at = 0;
    for (int n = 1; n < 9 && at != std::string::npos; ++n) {
        at = text.find('\n', at);
        at = at == std::string::npos ? at : at + 1;
    }
    if (at == std::string::npos)
        return true; // no line 9: no password
    size_t end = text.find_first_of(std::string("\n\0", 2), at);
    end = end == std::string::npos ? text.size() : end;
    std::string line = text.substr(at, end - at);
    std::erase(line, '\r');
    if (line.empty() || payname_isHashedPassword(line.c_str()))
        return true;
    if (!payname_checkPassword(typed, line.c_str()))
        return false;
    std::string changed =
        text.substr(0, at) + payname_hashPassword(lowerCased(line).c_str()) + text.substr(end);
    // A clear "abc" grows from 3 to 54 bytes and moves the later lines by 51. The NUL padding
    // takes up the growth: cutting at the first NUL and padding again to 800 leaves the stamp
    // where it was.
    const size_t used = changed.find('\0') == std::string::npos ? changed.size() : changed.find('\0');
    if (used > static_cast<size_t>(kCompanyStampOffset))
        return false;
    changed = changed.substr(0, used);
    changed.resize(static_cast<size_t>(kCompanyStampOffset), '\0');
    return replaceFile(
        path, changed + bytes.substr(std::min(bytes.size(), static_cast<size_t>(kCompanyStampOffset))));
}

namespace {

std::string numberText(int value) {
    return std::to_string(value);
}

std::string styleText(int style, int laser) {
    std::string text = numberText(style);
    if (laser) {
        // Style 5 gives "5L" and 22 gives "22L", the two positions where payname_readHeader looks
        // for the L.
        size_t at = style < 20 ? 1 : 2;
        text.resize(at + 1, ' ');
        text[at] = 'L';
    }
    return text;
}

} // namespace

int payname_writeHeaderAs(const char* path, const CompanyHeader* header, PaynameLayout layout) {
    if (!header)
        return 0;
    std::string file = path && *path ? std::string(path) : std::string(db_makeFileName("payname."));
    std::string bytes;
    if (access(file.c_str(), R_OK | W_OK) != 0 || !file_readAll(file.c_str(), bytes))
        return 0;
    // Lines the header does not hold are written back as they were read.
    payname_readLines(file.c_str());
    std::vector<std::string> lines(kCompanyLines + 1);
    for (int n = 1; n <= kCompanyLines; ++n)
        lines[static_cast<size_t>(n)] = payname_line(n);
    if (layout == PaynameLayout::FromFile)
        layout = g_session.payAlone || lines[16] == "HPHP" ? PaynameLayout::DateOnLine20
                                                          : PaynameLayout::DateOnLine16;
    lines[1] = header->companyName;
    lines[2] = numberText(header->line2Number);
    lines[3] = header->address;
    lines[4] = header->city;
    lines[5] = header->postalCode;
    lines[6] = header->contactName;
    lines[7] = header->phone;
    lines[8] = header->businessNumber;
    lines[9] = payname_storedPassword(header->password);
    lines[10] = header->line10;
    lines[12] = styleText(header->line12Number, header->laserOption);
    lines[13] = numberText(header->line13Number);
    lines[14] = header->line14;
    lines[15] = header->line15;
    if (layout == PaynameLayout::DateOnLine20) {
        lines[17] = std::string(1, header->line17First ? '1' : '0') + (header->line17Second ? '1' : '0');
        lines[18] = header->line18Option ? "1" : "0";
        lines[19] = header->line19Option ? "1" : "0";
        lines[20] = numberText(header->dateFormatNumber);
    } else {
        lines[16] = numberText(header->dateFormatNumber);
    }
    lines[21] = header->line21;
    lines[22] = header->line22;
    std::string text;
    for (int n = 1; n <= kCompanyLines; ++n) {
        std::string line = lines[static_cast<size_t>(n)];
        line = line.substr(0, line.find_first_of(std::string("\n\r\0", 3)));
        text += line.substr(0, kCompanyLineWidth) + "\n";
    }
    text += "\n\n\n\n";
    // The stamp at byte 800 is never overwritten by company text.
    if (text.size() > static_cast<size_t>(kCompanyStampOffset))
        return 0;
    std::string out = text;
    if (bytes.size() > text.size()) {
        // What the old, longer text left before the stamp is cleared; the stamp and anything
        // after it stay.
        size_t textEnd = std::min(bytes.size(), static_cast<size_t>(kCompanyStampOffset));
        // With 804 old bytes and 300 of new text, 500 NULs follow the text and then the 4 old
        // stamp bytes. textEnd is at least text.size() here, so resize never cuts the text.
        out.resize(textEnd, '\0');
        if (bytes.size() > textEnd)
            out += bytes.substr(textEnd);
    }
    // In the caller's kit group the new file takes the old one's place when the group commits.
    return groupfile_replace(file, out) ? 1 : 0;
}

int payname_writeHeader(const char* path, const CompanyHeader* header) {
    return payname_writeHeaderAs(path, header, PaynameLayout::FromFile);
}
