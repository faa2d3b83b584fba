#pragma once
// A temporary data folder for one test, removed with everything in it when the test ends.

#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder with a trailing '/', as the programs keep data paths.
    std::string dir() const { return path_.string() + "/"; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    // The file once another process has written a line holding `last` into it: the programs
    // a test starts without waiting for them write on their own time, slowly on a busy machine.
    // Waits at most 60 seconds, then gives what the file holds.
    std::string readOnceWritten(const std::string& name, const std::string& last) const;

private:
    std::filesystem::path path_;
};

// Puts a program at `as` under another name (it reads its name from /proc/self/exe).
void placeProgram(const std::filesystem::path& program, const std::filesystem::path& as);

// The folder of the shared reference data, or empty when this clone has none.
std::filesystem::path referenceFolder();
