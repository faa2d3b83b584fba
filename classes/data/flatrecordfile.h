#pragma once
// A file of fixed-size records with a text header in slot 0 (the FlatRecordFile convention):
// slot n of a file of record size S lies at byte n x S. One program at a time holds a file,
// guarded by a lock on its first 4 bytes that ends with the file's close or the program. Writes
// made inside a kit group reach the file when the group commits (reads see them before).

#include <string>
#include <vector>

class CFlatRecordFile {
public:
    enum OpenResult { Opened = 0, CannotCreate = 1, Locked = 2 };

    CFlatRecordFile() = default;
    ~CFlatRecordFile();
    CFlatRecordFile(const CFlatRecordFile&) = delete;
    CFlatRecordFile& operator=(const CFlatRecordFile&) = delete;

    // Opens the file for update, creating it with the empty header when missing, and takes the
    // lock without waiting.
    OpenResult open(const std::string& path, int recordSize, const std::string& emptyHeader);
    // Tries the lock again on an open file whose lock was refused.
    bool lock();
    bool isOpen() const { return m_fd >= 0; }
    void close();

    // The header's first lines read as numbers (0 for a missing line).
    std::vector<long> readHeader(int lines);
    // Writes the header text at the start of slot 0, cut to the slot.
    bool writeHeader(const std::string& text);
    // Whole slots only: a short read is a failure.
    bool readSlot(int n, void* record);
    bool writeSlot(int n, const void* record);
    int recordSize() const { return m_recordSize; }

private:
    int m_fd = -1;
    int m_recordSize = 0;
    std::string m_path;
};
