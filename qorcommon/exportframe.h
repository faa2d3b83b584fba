#pragma once
// What every export of the shared library has in common: its own session set-up, the module
// table, the kit bracket, and the rules for windows (the program's QApplication, its GUI thread).

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>

class QWidget;

// One row of the module table (1 GL, 2 AR, 3 AP, 4 INV, 5 PAY).
struct CommonModuleRow {
    const char* code; // "gl", "ar", "ap", "inv", "pay"
    std::string path;
    std::string client;
};

// The row of a module number; null outside 1 to 5.
CommonModuleRow* common_moduleRow(int module);
// The row a printer or search module number names: 1, 2, 3, 5 their own, anything else INV.
CommonModuleRow& common_moduleRowOrInv(int module);

// The library's current client: the one last given to the salesperson list's set-up or taken by
// the history tracker's stand-alone payroll start; empty until then. A session set-up keeps it.
std::string& common_currentClient();

// Steps of the session set-up beyond the environment, as each export's needs say.
enum CommonSetUpSteps { SetUpControlFile = 0x01, SetUpInstallFacts = 0x02, SetUpTheme = 0x04 };

// The library's session afresh: the environment, then the steps asked for; the module table is
// filled again from them.
void common_sessionSetUp(int steps);

// Holds the kit for one export: starts it when it is not running, sets the module's data path
// and client, opens files in order; closes them in the same order and shuts the kit down only
// when this bracket started it.
class CommonKitBracket {
public:
    enum Start { Isam, Tree };
    explicit CommonKitBracket(int module, Start start = Isam, int buffers = 12, int files = 12, int sectors = 4);
    ~CommonKitBracket();
    CommonKitBracket(const CommonKitBracket&) = delete;
    CommonKitBracket& operator=(const CommonKitBracket&) = delete;

    // Opens the stem under the file number in mode 3; ends the program when it cannot.
    void open(const char* stem, int fileNumber);
    bool startedKit() const { return started_; }

private:
    bool started_ = false;
    int opened_[16] = {};
    int openCount_ = 0;
};

// Starts the kit: 0 when this call started it, 125 when it was running; a kit that cannot start
// ends the program through the fatal error report.
int common_startKit(CommonKitBracket::Start start, int buffers, int files, int sectors);

// True when the program has a QApplication (a widget application) for the windows.
bool common_haveApplication();
// Runs the work now on the GUI thread (or without an application object at all), or queues it
// there in call order from any other thread: the caller never waits. Work that makes a window
// asks common_haveApplication itself.
void common_onGuiThread(std::function<void()> work);
// Makes a window show its current state while the caller is busy: repaint now and let the
// non-input events (the window system's own) through.
void common_paintNow(QWidget* window);

// printf into a text of at most size - 1 bytes.
std::string common_format(std::size_t size, const char* format, va_list args);

// A setter's copy: the text cut to fit, NUL-terminated; returns the bytes copied (the text's
// length plus 1 when it fits).
int common_copySetter(char* buffer, std::size_t size, const char* text);
