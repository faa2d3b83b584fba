#pragma once
// The client archive's ZIP writer: local headers with CRC and sizes (general-purpose flags 0, no
// data descriptors), raw deflate at level 8, version needed 2.0, made by 0x0B17, and the
// extended-timestamp field on every entry (13 bytes local, 5 central).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CZipWriter {
public:
    CZipWriter() = default;
    ~CZipWriter();
    CZipWriter(const CZipWriter&) = delete;
    CZipWriter& operator=(const CZipWriter&) = delete;

    // Creates the archive anew (mode 0666 less the umask).
    bool open(const std::string& path);
    // Adds a file from the disk under the entry name; its modification, access and change
    // times go into the timestamp field.
    bool addFile(const std::string& entryName, const std::string& sourcePath);
    // Adds a folder entry (the name ends in '/').
    bool addFolder(const std::string& entryName, const std::string& sourcePath);
    // Writes the central directory and closes; false when any write failed.
    bool close();

private:
    struct Central {
        std::string name;
        uint32_t crc, compressed, size, offset, mtime;
        uint16_t dosTime, dosDate;
        uint32_t external;
    };
    bool writeLocal(const Central& c, uint32_t atime, uint32_t ctime);
    FILE* m_file = nullptr;
    std::vector<Central> m_entries;
    bool m_failed = false;
};
