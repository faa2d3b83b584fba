#pragma once
// The client lock "qorclient.<client>.lck" in the data folder: every program that works in a
// client holds it shared for its life; the whole-client operations (backup, restore,
// duplicate, delete, the data upgrade) take it exclusively without waiting, so they never copy
// or replace files another program has open. Open-file-description locks: a crashed program
// never leaves one behind.

#include <string>
#include <vector>

class CClientLock {
public:
    enum Mode { Shared, Exclusive };
    CClientLock() = default;
    ~CClientLock();
    CClientLock(const CClientLock&) = delete;
    CClientLock& operator=(const CClientLock&) = delete;

    // Takes the lock of the client in the folder without waiting; false when another program
    // holds it in a way that excludes this mode, or the lock file cannot be made. A shared hold
    // given a holder text ("<user> - <program>") also leaves a note of it in the client's
    // "qorclient.<client>.in" folder, locked for the hold's life, so that a close can say who
    // is still in the client; a crashed program's note counts as gone.
    bool acquire(const std::string& folder, const std::string& client, Mode mode,
                 const std::string& holder = "");
    void release();
    // A shared hold made exclusive in place (no other program may hold the client), and back.
    bool upgrade();
    void downgrade();
    // The holder texts of every other program holding the client shared; stale notes are removed.
    static std::vector<std::string> holders(const std::string& folder, const std::string& client,
                                            const CClientLock* own = nullptr);
    bool held() const { return m_fd >= 0; }
    // After a refused acquire: true when another program holds the lock, false when the lock file
    // could not be made at all.
    bool refusedByHolder() const { return m_refusedByHolder; }

    // The lock file's name for a client.
    static std::string fileName(const std::string& client);

private:
    int m_fd = -1;
    int m_noteFd = -1;
    std::string m_notePath;
    bool m_refusedByHolder = false;
};
