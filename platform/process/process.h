#pragma once
// Starting and watching the suite's programs. Every program file keeps its own name
// ("wagerun.qor", "pagepeek.qor") and all of them live together in one program folder.

#include <string>
#include <sys/types.h>
#include <vector>

// The folder of the program files: the folder of the running executable unless a program (or
// a test) chose another with proc_setProgramFolder; an empty folder restores that default.
std::string proc_programFolder();
void proc_setProgramFolder(const std::string& folder);

// A program named without a folder is the file of that name in the program folder when there
// is one, else the name relative to the current folder; a name with a folder is used as it is.
std::string proc_resolveProgram(const std::string& program);

struct SpawnResult {
    pid_t pid = -1;
    int error = 0; // errno of the failed start, 0 when it started
};

struct SpawnOptions {
    bool searchPath = false; // look a bare name up in PATH (desktop tools such as xdg-open)
    bool detached = false;   // nobody waits: its exit is collected later, leaving no zombie
    // The child's environment as NAME=value entries; null hands over this process's own.
    const std::vector<std::string>* environment = nullptr;
    // Descriptors the child gets as its standard input and output (and error), -1 keeping ours.
    int standardInput = -1;
    int standardOutput = -1;
    int standardError = -1;
    // The child leads a process group of its own, so that it can be ended with all it started.
    bool ownProcessGroup = false;
};

// Starts the program with the given argument vector (argv[0] included; empty gives the
// program alone) and the environment of the options, never through a shell. The child inherits
// no open file beyond standard input, output and error, so it never holds a lock of ours.
SpawnResult proc_spawn(const std::string& program, const std::vector<std::string>& args = {},
                       const SpawnOptions& options = {});

// Nobody waits for the child any more: its exit is collected later, as for a detached start.
void proc_detach(pid_t pid);

// True once the child has ended (it is then reaped; status receives its waitpid status).
// Never blocks. A pid that is not our child counts as ended.
bool proc_hasEnded(pid_t pid, int* status = nullptr);

// Waits for the child for at most milliseconds; past that its process group (the child
// alone when it leads none) is sent SIGTERM and, graceMilliseconds later, SIGKILL, and it is
// reaped. True when it ended by itself within the time; status receives its waitpid status.
bool proc_waitWithin(pid_t pid, int milliseconds, int* status, int graceMilliseconds = 5000);

// The user's private folder of the suite for sockets and hand-over files: "qor" under the
// runtime folder (XDG_RUNTIME_DIR; else /run/user/<uid>; else a folder of the user's own in
// the temporary folder), mode 0700 and owned by the user. Empty when no such folder can be
// made safe (another owner, a link in its place).
std::string proc_privateFolder();
