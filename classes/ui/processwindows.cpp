/*
 * Brings another process's windows to the front the way a task list does under X11. The window
 * manager's client list is read from the root window, each window's recorded process id is
 * compared with pid, and each match gets an activation request, sent by way of the root window,
 * and is raised. The two helpers wait for one server reply each, free it and turn a failure into
 * XCB_ATOM_NONE or an empty list, so a window that vanishes meanwhile does not stop the loop.
 */
#include "processwindows.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // The 1 asks only for an atom that already exists: a name nobody has interned gives
    // XCB_ATOM_NONE, and the caller gives up.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return a;
}

// A property of 32-bit items of a window, empty when it has none.
std::vector<uint32_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    std::vector<uint32_t> items;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes, so 12 bytes make three items. The copy must be made before the
        // reply is freed.
        items.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

} // namespace

bool ui_activateProcessWindows(pid_t pid) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || pid <= 0)
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return false;
    const xcb_atom_t clients = atom(c, "_NET_CLIENT_LIST"), wmPid = atom(c, "_NET_WM_PID"),
                     active = atom(c, "_NET_ACTIVE_WINDOW");
    if (clients == XCB_ATOM_NONE || wmPid == XCB_ATOM_NONE || active == XCB_ATOM_NONE)
        return false;
    bool found = false;
    for (uint32_t window : property(c, screen->root, clients, XCB_ATOM_WINDOW)) {
        const std::vector<uint32_t> owner = property(c, window, wmPid, XCB_ATOM_CARDINAL);
        if (owner.empty() || static_cast<pid_t>(owner[0]) != pid)
            continue;
        found = true;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = active;
        event.data.data32[0] = 2; // from a task list, which the window manager obeys
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    // xcb keeps requests in its own buffer; without the flush they could still wait there after
    // the return.
    xcb_flush(c);
    return found;
}
