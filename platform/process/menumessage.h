#pragma once
// The messages a module sends to the menu window. The menu's "window handle" that it hands
// over in QORMENUHWND is a decimal id; the menu listens on the socket "menu-<id>.sock" in
// the user's private folder and takes messages only from programs of the same user.

#include <functional>
#include <string>
#include <sys/types.h>

constexpr unsigned WM_MODULEENDED = 0x807B;     // wParam the process id of the program that ended
constexpr unsigned WM_TASKLISTREQUEST = 0x807C; // the menu writes the task-list file
constexpr unsigned WM_MODULEDOCKED = 0x807D;    // wParam the main window, lParam the process id

struct MenuMessage {
    unsigned message = 0;
    long long wParam = 0;
    long long lParam = 0;
    pid_t senderPid = 0;
    uid_t senderUid = 0;
};

// The socket of the menu with that id; empty for id 0 or when the private folder is unsafe.
std::string menumsg_socketPath(long long menuId);

// Queues the message for the menu and returns at once, as a posted window message does.
// False when nothing was sent (id 0, no menu listening).
bool menumsg_post(long long menuId, unsigned message, long long wParam, long long lParam);

// Sends the message and waits until the menu has handled it, at most timeoutMs.
// False when it was not sent or the menu did not answer in time.
bool menumsg_send(long long menuId, unsigned message, long long wParam, long long lParam, int timeoutMs);

// The menu's end: one listening socket per menu window.
class MenuMessageListener {
public:
    explicit MenuMessageListener(long long menuId);
    ~MenuMessageListener();
    MenuMessageListener(const MenuMessageListener&) = delete;
    MenuMessageListener& operator=(const MenuMessageListener&) = delete;

    bool isListening() const { return fd_ >= 0; }
    // Readable when a message waits; for the menu's event loop.
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // Hands every waiting message to the handler, waiting up to timeoutMs for the first one.
    // A message from another user is dropped unseen. The sender of menumsg_send is released
    // once the handler has returned. Returns the number of messages handled.
    int receive(const std::function<void(const MenuMessage&)>& handler, int timeoutMs = 0);

private:
    int fd_ = -1;
    std::string path_;
};
