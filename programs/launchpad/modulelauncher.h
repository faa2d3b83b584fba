#pragma once
// The main menu's module table and the list of the modules it started: a module is started
// once (a second press names it and leaves the running one), at most eight places are held,
// and a client closes only when none of its modules still runs. Modules report their end
// through the menu's message socket (WM_MODULEENDED with their process id).

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct ModuleButtonDef {
    int tab;
    const char* program;
    const char* title;
    const char* caption;
    const char* icon; // empty: none
    const char* mode; // QORLINENO; empty removes it
};

inline constexpr int kMenuTabs = 6;
struct MenuTabDef {
    const char* name;
    const char* icon;
};
extern const MenuTabDef kMenuTabDefs[kMenuTabs];
extern const std::vector<ModuleButtonDef> kModuleButtons;

// What a start hands over besides the mode: the client, the data folder, the menu window's
// top-left corner on the screen and the menu's id (QORMENUHWND, set once when the menu opens).
struct ModuleContext {
    std::string client;
    std::string dataFolder;
    long top = 0;
    long left = 0;
};

struct RunningModule {
    pid_t pid = 0;
    std::string program;
    std::string title;
};

class CRunningModules {
public:
    static constexpr int kMaxModules = 8;

    struct Hooks {
        // The message window for a moment ("%s already running, attempting to switch").
        std::function<void(const std::string&)> showBriefly;
        // Brings the windows of the process forward, as far as the desktop lets it.
        std::function<void(pid_t)> bringForward;
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    enum class Start { Started, Switched, TooMany, Failed };
    // Starts the module from the program folder ("<program>", else "payroll/<program>") with the
    // environment of the context; the menu's own environment carries the values too.
    Start start(const std::string& program, const std::string& mode, const std::string& title,
                const ModuleContext& context);
    // 1 when no started module still runs, else 0 after "The %s program is still running...".
    int checkRunning();
    // WM_MODULEENDED: the entry of that process leaves the list; false when there is none.
    bool ended(long long pid);

    const std::vector<RunningModule>& entries() const { return m_entries; }
    // Collects every module whose process has ended (the menu calls it on a timer, so that a
    // module that ended without a word leaves no zombie) and drops its entry.
    void dropEnded();

private:
    std::vector<RunningModule> m_entries;
    Hooks m_hooks;
};

// The menu's one list: it outlives an opening of the menu.
CRunningModules& modules_list();

// Where a module's program file is: the program folder's "<program>", else its
// "payroll/<program>"; empty when in neither.
std::string module_programPath(const std::string& program);
