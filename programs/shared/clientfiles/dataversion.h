#pragma once
// The main program's check of the current client's data-format stamp at start-up and after a
// change of client: old stamps are brought to the current one (through the outside
// data-conversion program for the oldest), stamps it cannot handle end the program.

#include <functional>

// What the check did, for the caller to act on.
struct DataVersionOutcome {
    int stampRead = 0;
    bool endProgram = false; // with exitCode
    int exitCode = 0;
    bool converterLeftExit = false; // "exit.tmp" was left: the settings program is to start
    bool stampWritten = false;
};

// Starts "dataconvert.qor" and waits for it: its exit code, -1 when it could not be started
// (the launcher has said why).
using DataConverterRun = std::function<int()>;

// Checks and, where the rules say, rewrites the stamp of the current client's company file.
// The stamp is only ever raised: a stamp above the current one is never lowered. A rule that
// waits for the converter writes the stamp only when the converter started and ended with
// code 0; otherwise the file keeps its stamp and the program is to end with code 1.
DataVersionOutcome check_data_version(const DataConverterRun& runConverter);
