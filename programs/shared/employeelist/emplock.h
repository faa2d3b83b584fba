#pragma once
// The employee program's lock: while the employees program runs it holds a shared lock on the
// first four bytes of emplock.NN in the client's data folder, so that work on all employees at
// once (which tests for an exclusive lock) waits until every employees window is closed.

#include <string>

class CEmployeeProgramLock {
public:
    CEmployeeProgramLock() = default;
    ~CEmployeeProgramLock();
    CEmployeeProgramLock(const CEmployeeProgramLock&) = delete;
    CEmployeeProgramLock& operator=(const CEmployeeProgramLock&) = delete;

    // Creates the file when missing and takes the shared lock without waiting.
    bool Hold(const std::string& path);
    // The same with the exclusive lock, for work on all employees at once: no employees window
    // opens while it is held.
    bool HoldAlone(const std::string& path);
    void Release();
    bool held() const { return m_fd >= 0; }

    // True when nobody holds the lock (an exclusive one could be had); takes nothing.
    static bool IsFree(const std::string& path);

private:
    bool take(const std::string& path, short type);
    int m_fd = -1;
};
