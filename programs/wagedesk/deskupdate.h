#pragma once
// The main program's question to the maker's update server: "payrollVersion.chk" downloaded
// into "updates.chk" of the data folder, and whether its version is newer and concerns the
// current client's province. Run once at start-up on a worker thread and again on the window's
// thread for "Check for Updates"; the two never run at once (one writer of "updates.chk").

#include <functional>
#include <string>

// What the check shows; the worker binds them to messages that reach the window's thread.
struct DeskUpdateHooks {
    std::function<void(const std::string&)> setStatus; // part 1 of the status bar
    std::function<void(const std::string&)> message;   // a message box
    std::function<void(int seconds)> pause;
};

// The update server's address (setting "UpdateServer"); empty: no check.
std::string desk_updateServer();
// The version file's address on the server.
std::string desk_versionUrl(const std::string& server);

// The steps of the check on the client of the folder; sets or clears
// desk_state().updateAvailable. False when it stopped early (no payprov., no update file, the
// download failed).
bool check_for_updates(const std::string& dataFolder, const std::string& client, const DeskUpdateHooks& hooks);
