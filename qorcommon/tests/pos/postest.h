#pragma once
// What the point-of-sale, notes and optometry tests share: a window step run once the window
// is shown, records added to the fixture's files, and a free loopback port nobody listens on.

#include "ctreedb.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

// Runs the step on the modal window of that class once it is shown; without one the test fails
// and whatever modal window there is closes, so that nothing waits for ever.
template <class Window> void onModal(std::function<void(Window*)> step) {
    QTimer::singleShot(0, [step] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "no " << Window::staticMetaObject.className() << " window";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        step(window);
    });
}

// Records added to a file of another module, under file numbers the exports leave free.
class AddTable : public CQOR_CtreeDB {
public:
    AddTable(int number, const char* stem, const FieldTable& table) {
        SetFile(number, stem);
        SetFieldTable(&table);
        for (int k = 1; k <= table.keyCount; ++k)
            AddKey(number + k, &table.keys[k], table.keys[k].indexName);
        SetCreateWhenMissing(true);
    }
    long add(std::initializer_list<std::pair<int, std::string>> fields) {
        ClearFields();
        for (const auto& [field, text] : fields)
            SetField(field, text.c_str());
        WriteRecord(true);
        return GetRecordAddress();
    }
};

// A loopback port that was free a moment ago and has no listener.
inline int test_closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}
