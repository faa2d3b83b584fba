/*
 * Keeps a file of equal-sized slots: slot 0 holds a text header with one number per line, and
 * records are numbered from 1. open() comes first, since it sets the record size from which the
 * offsets are computed and takes the lock. Without an open file, reading the header gives zeros
 * and the other reads and writes return false.
 */
#include "flatrecordfile.h"

#include "isam.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

CFlatRecordFile::~CFlatRecordFile() {
    close();
}

CFlatRecordFile::OpenResult CFlatRecordFile::open(const std::string& path, int recordSize,
                                                  const std::string& emptyHeader) {
    close();
    m_path = path;
    m_recordSize = recordSize;
    // A group another program left unfinished in the folder is taken back before anything is read.
    isam_recoverFolderOf(path.c_str());
    m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0 && errno == ENOENT) {
        // O_EXCL lets one program alone create the file; another that loses the race skips the
        // header and opens the winner's file below.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            bool written = ::write(fd, emptyHeader.data(), emptyHeader.size()) ==
                           static_cast<ssize_t>(emptyHeader.size());
            ::close(fd);
            // An incomplete header is removed, so that a later open does not take the file for a
            // finished one.
            if (!written)
                ::unlink(path.c_str());
        }
        m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (m_fd < 0)
        return CannotCreate;
    // After Locked the descriptor stays open until close() or the next open().
    return lock() ? Opened : Locked;
}

bool CFlatRecordFile::lock() {
    if (m_fd < 0)
        return false;
    struct flock lk {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    lk.l_start = 0;
    // The first four bytes stand for the whole file. The lock belongs to this one opening, so a
    // second opening in the same process conflicts too, and the call fails at once instead of
    // waiting.
    lk.l_len = 4;
    return fcntl(m_fd, F_OFD_SETLK, &lk) == 0;
}

void CFlatRecordFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::vector<long> CFlatRecordFile::readHeader(int lines) {
    std::vector<long> numbers(static_cast<size_t>(lines), 0);
    if (m_fd < 0)
        return numbers;
    std::string slot(static_cast<size_t>(m_recordSize), '\0');
    long got = isam_fileRead(m_fd, slot.data(), slot.size(), 0);
    if (got <= 0)
        return numbers;
    slot.resize(static_cast<size_t>(got));
    size_t at = 0;
    // A header "12\n7\n" read for three lines gives 12, 7 and 0.
    for (int i = 0; i < lines && at < slot.size(); ++i) {
        size_t end = slot.find('\n', at);
        if (end == std::string::npos)
            end = slot.size();
        numbers[static_cast<size_t>(i)] = std::strtol(slot.substr(at, end - at).c_str(), nullptr, 10);
        at = end + 1;
    }
    return numbers;
}

bool CFlatRecordFile::writeHeader(const std::string& text) {
    if (m_fd < 0)
        return false;
    // Longer text is cut to one slot, or it would run into record 1.
    size_t n = std::min(text.size(), static_cast<size_t>(m_recordSize));
    return isam_fileWrite(m_fd, text.data(), n, 0) == 0;
}

bool CFlatRecordFile::readSlot(int n, void* record) {
    if (m_fd < 0 || n < 1)
        return false;
    // With a record size of 100, slot 3 starts at byte 300; a partial slot at the end of the file
    // counts as a failed read.
    off_t at = static_cast<off_t>(n) * m_recordSize;
    return isam_fileRead(m_fd, record, static_cast<size_t>(m_recordSize), at) == m_recordSize;
}

bool CFlatRecordFile::writeSlot(int n, const void* record) {
    if (m_fd < 0 || n < 1)
        return false;
    off_t at = static_cast<off_t>(n) * m_recordSize;
    return isam_fileWrite(m_fd, record, static_cast<size_t>(m_recordSize), at) == 0;
}
