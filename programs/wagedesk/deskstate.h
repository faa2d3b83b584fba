#pragma once
// The main program's state for its whole run, owned by the main window: the current client and
// data folder, the start-up state letter the module launcher shares, and the update-available
// flag, the one value the update check's worker thread shares with the window.

#include <atomic>
#include <string>

struct DeskState {
    std::string client;     // two digits; empty before a client was found
    std::string dataFolder; // with its trailing '/'
    // "X": the settings program starts when start-up ends; "P": the start-up password prompt is
    // open; "0": neutral. Every start stores its mode here.
    std::string stateLetter = "0";
    std::atomic<bool> updateAvailable{false};
};

// Owned here: the one state of the program.
DeskState& desk_state();
