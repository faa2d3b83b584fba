/*
 * Streams files and folders into a ZIP archive without holding their contents in memory. Each
 * added entry writes its local header at the current end of the archive and leaves a record in
 * m_entries; close turns those records into the central directory. The order is open, then the add
 * calls, then close, without which the archive has no directory. A failure after archive output
 * has begun sets m_failed, which later adds do not clear and which makes close return false.
 */
#include "zipwriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <ctime>

namespace {

constexpr uint16_t kVersionNeeded = 20;
constexpr uint16_t kVersionMadeBy = 0x0B17;
constexpr uint16_t kMethodDeflate = 8;
constexpr int kLevel = 8;
constexpr uint32_t kMaxSize = 0xFFFFFFFFu; // no ZIP64: a client file is far smaller
// DOS attributes of the central directory.
constexpr uint32_t kDosReadOnly = 0x01, kDosFolder = 0x10, kDosArchive = 0x20;

void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
// ZIP numbers are little-endian whatever the machine: 0x04034b50 goes out as the bytes 50 4B 03
// 04.
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Packs local time into the two DOS words, with seconds in steps of two. Years count from 1980, so
// an earlier time becomes midnight on 1 January 1980. For 15 March 2024, 13:45:30, the time is
// 13<<11 | 45<<5 | 15 = 28079 and the date is 44<<9 | 3<<5 | 15 = 22639.
void dosTime(time_t t, uint16_t& time, uint16_t& date) {
    struct tm local {};
    localtime_r(&t, &local);
    if (local.tm_year < 80) {
        time = 0;
        date = (1 << 5) | 1;
        return;
    }
    time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

} // namespace

CZipWriter::~CZipWriter() {
    if (m_file)
        std::fclose(m_file);
}

bool CZipWriter::open(const std::string& path) {
    m_entries.clear();
    m_failed = false;
    ::unlink(path.c_str());
    // With the old name unlinked, O_EXCL makes the open fail if anything has taken the name again,
    // so an existing file is never written into.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    m_file = fdopen(fd, "w+b");
    // The stream owns the descriptor only once fdopen succeeds; until then it must be closed by
    // hand.
    if (!m_file) {
        ::close(fd);
        return false;
    }
    return true;
}

// Writes the header at the current position. The name must not be empty, and a trailing '/' is
// what marks a folder, stored with method 0 instead of deflate.
bool CZipWriter::writeLocal(const Central& c, uint32_t atime, uint32_t ctime) {
    std::string h;
    put32(h, 0x04034b50);
    put16(h, kVersionNeeded);
    put16(h, 0);
    put16(h, c.name.back() == '/' ? 0 : kMethodDeflate);
    put16(h, c.dosTime);
    put16(h, c.dosDate);
    put32(h, c.crc);
    put32(h, c.compressed);
    put32(h, c.size);
    put16(h, static_cast<uint16_t>(c.name.size()));
    // The extra field is 17 bytes: a 4-byte tag and length, then 13 of data, made of one flag byte
    // and three 4-byte times. The flag value 7 has one bit for each time.
    put16(h, 17);
    h += c.name;
    put16(h, 0x5455);
    put16(h, 13);
    h += static_cast<char>(7);
    put32(h, c.mtime);
    put32(h, atime);
    put32(h, ctime);
    return std::fwrite(h.data(), 1, h.size(), m_file) == h.size();
}

bool CZipWriter::addFolder(const std::string& entryName, const std::string& sourcePath) {
    if (!m_file)
        return false;
    struct stat st {};
    // lstat does not follow links, so a link to a folder is refused. Nothing has been written yet,
    // so this refusal does not spoil the archive.
    if (lstat(sourcePath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    Central c{};
    // The slash is added when missing because writeLocal and close recognise a folder by it alone.
    c.name = entryName.back() == '/' ? entryName : entryName + "/";
    c.mtime = static_cast<uint32_t>(st.st_mtime);
    dosTime(st.st_mtime, c.dosTime, c.dosDate);
    long at = std::ftell(m_file);
    if (at < 0 || static_cast<unsigned long>(at) > kMaxSize)
        return m_failed = true, false;
    c.offset = static_cast<uint32_t>(at);
    c.external = kDosFolder;
    if (!writeLocal(c, static_cast<uint32_t>(st.st_atime), static_cast<uint32_t>(st.st_ctime)))
        return m_failed = true, false;
    m_entries.push_back(c);
    return true;
}

bool CZipWriter::addFile(const std::string& entryName, const std::string& sourcePath) {
    if (!m_file)
        return false;
    struct stat st {};
    // Only regular files, never through a link.
    if (lstat(sourcePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    int fd = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    Central c{};
    c.name = entryName;
    c.mtime = static_cast<uint32_t>(st.st_mtime);
    dosTime(st.st_mtime, c.dosTime, c.dosDate);
    c.external = kDosArchive | ((st.st_mode & 0222) == 0 ? kDosReadOnly : 0);
    long at = std::ftell(m_file);
    if (at < 0 || static_cast<unsigned long>(at) > kMaxSize) {
        ::close(fd);
        return m_failed = true, false;
    }
    c.offset = static_cast<uint32_t>(at);
    // The header first with zero CRC and sizes; they are written over once known.
    if (!writeLocal(c, static_cast<uint32_t>(st.st_atime), static_cast<uint32_t>(st.st_ctime))) {
        ::close(fd);
        return m_failed = true, false;
    }
    z_stream z{};
    // Negative window bits give a raw deflate stream, without the zlib header and trailer, as ZIP
    // entries require.
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        ::close(fd);
        return m_failed = true, false;
    }
    std::vector<unsigned char> in(65536), out(65536);
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t size = 0, compressed = 0;
    bool ok = true;
    for (bool end = false; ok && !end;) {
        ssize_t got = ::read(fd, in.data(), in.size());
        if (got < 0) {
            ok = false;
            break;
        }
        // A read of zero bytes marks the end. That last pass feeds no input but calls deflate with
        // Z_FINISH to flush what it still holds, so even an empty file gets a valid stream.
        end = got == 0;
        crc = crc32(crc, in.data(), static_cast<uInt>(got));
        size += static_cast<uint64_t>(got);
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(got);
        // A completely filled output buffer may mean more is waiting, so deflate is called again
        // until it leaves room. A call that can make no progress returns Z_BUF_ERROR, which is
        // harmless here; only Z_STREAM_ERROR stops the loop.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            int rc = deflate(&z, end ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            size_t n = out.size() - z.avail_out;
            compressed += n;
            if (n && std::fwrite(out.data(), 1, n, m_file) != n)
                ok = false;
        } while (ok && z.avail_out == 0);
    }
    deflateEnd(&z);
    ::close(fd);
    // The counters are 64-bit so that a file beyond the 32-bit limit is noticed here instead of
    // wrapping in the header fields.
    if (!ok || size > kMaxSize || compressed > kMaxSize)
        return m_failed = true, false;
    c.crc = static_cast<uint32_t>(crc);
    c.size = static_cast<uint32_t>(size);
    c.compressed = static_cast<uint32_t>(compressed);
    long end = std::ftell(m_file);
    std::string sizes;
    put32(sizes, c.crc);
    put32(sizes, c.compressed);
    put32(sizes, c.size);
    // The CRC is 14 bytes into the local header (4 + 2 + 2 + 2 + 2 + 2), followed by the
    // compressed and the full size. The position must then return to the end of the data, where
    // the next entry or the directory begins.
    if (std::fseek(m_file, static_cast<long>(c.offset) + 14, SEEK_SET) != 0 ||
        std::fwrite(sizes.data(), 1, sizes.size(), m_file) != sizes.size() ||
        std::fseek(m_file, end, SEEK_SET) != 0)
        return m_failed = true, false;
    m_entries.push_back(c);
    return true;
}

bool CZipWriter::close() {
    if (!m_file)
        return false;
    long start = std::ftell(m_file);
    std::string cd;
    for (const Central& c : m_entries) {
        put32(cd, 0x02014b50);
        put16(cd, kVersionMadeBy);
        put16(cd, kVersionNeeded);
        put16(cd, 0);
        put16(cd, c.name.back() == '/' ? 0 : kMethodDeflate);
        put16(cd, c.dosTime);
        put16(cd, c.dosDate);
        put32(cd, c.crc);
        put32(cd, c.compressed);
        put32(cd, c.size);
        put16(cd, static_cast<uint16_t>(c.name.size()));
        // The central extra field is 4 + 5 = 9 bytes: it carries only the modification time, while
        // its flag byte repeats the local one.
        put16(cd, 9);
        put16(cd, 0);
        put16(cd, 0);
        put16(cd, 0);
        put32(cd, c.external);
        put32(cd, c.offset);
        cd += c.name;
        put16(cd, 0x5455);
        put16(cd, 5);
        cd += static_cast<char>(7);
        put32(cd, c.mtime);
    }
    put32(cd, 0x06054b50);
    put16(cd, 0);
    put16(cd, 0);
    put16(cd, static_cast<uint16_t>(m_entries.size()));
    put16(cd, static_cast<uint16_t>(m_entries.size()));
    // Holds the place of the directory size; the right value is written over it below, once the
    // end record is complete.
    put32(cd, static_cast<uint32_t>(cd.size() - 0));
    put32(cd, static_cast<uint32_t>(start));
    put16(cd, 0);
    // The entry count has 16 bits in the end record, and 0xFFFF is the ZIP64 marker, so 65534
    // entries are the most accepted.
    bool ok = !m_failed && start >= 0 && m_entries.size() < 0xFFFF;
    // The central directory's size is all of it before the end record.
    uint32_t cdSize = static_cast<uint32_t>(cd.size() - 22);
    // The size field is at byte 12 of the 22-byte end record, after the signature and four 16-bit
    // numbers.
    for (int i = 0; i < 4; ++i)
        cd[cd.size() - 22 + 12 + static_cast<size_t>(i)] = static_cast<char>((cdSize >> (8 * i)) & 0xFF);
    // Each call stands before "&& ok" so that it runs even after an earlier failure; the stream is
    // closed in every case.
    ok = std::fwrite(cd.data(), 1, cd.size(), m_file) == cd.size() && ok;
    ok = std::fflush(m_file) == 0 && ok;
    ok = fsync(fileno(m_file)) == 0 && ok;
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}
