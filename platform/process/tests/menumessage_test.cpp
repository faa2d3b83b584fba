/*
 * Runs the senders and the listener against real sockets in a temporary folder. The fixture points
 * XDG_RUNTIME_DIR there before each test, so both ends compute their paths inside it and no real
 * menu is reached. Posting and draining share one thread, since a posted packet waits in the
 * queue; a waiting send needs a second thread, and a foreign user needs a forked child.
 */
#include "menumessage.h"

#include "tempfolder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class MenuMessages : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", tmp.path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
    TempFolder tmp;
};

// One receive call takes everything that is waiting; the timeout covers only the wait for the
// first connection.
std::vector<MenuMessage> drain(MenuMessageListener& l, int timeoutMs) {
    std::vector<MenuMessage> got;
    l.receive([&](const MenuMessage& m) { got.push_back(m); }, timeoutMs);
    return got;
}

} // namespace

TEST_F(MenuMessages, PostedMessagesReachTheMenu) {
    MenuMessageListener menu(4242);
    ASSERT_TRUE(menu.isListening());
    EXPECT_EQ(menu.path(), tmp.file("qor/menu-4242.sock"));
    EXPECT_TRUE(menumsg_post(4242, WM_MODULEENDED, 1234, 0));
    EXPECT_TRUE(menumsg_post(4242, WM_MODULEDOCKED, 77, 1234));
    auto got = drain(menu, 1000);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_MODULEENDED);
    EXPECT_EQ(got[0].wParam, 1234);
    EXPECT_EQ(got[0].senderPid, getpid());
    EXPECT_EQ(got[1].message, WM_MODULEDOCKED);
    EXPECT_EQ(got[1].lParam, 1234);

    EXPECT_FALSE(menumsg_post(0, WM_MODULEENDED, 1, 0)) << "id 0 sends nothing";
    EXPECT_FALSE(menumsg_post(999, WM_MODULEENDED, 1, 0)) << "no menu listening";
}

TEST_F(MenuMessages, SendWaitsUntilTheMenuHandledIt) {
    MenuMessageListener menu(7);
    bool handled = false;
    bool answered = false;
    // menumsg_send blocks until the handler has run, so calling it on the thread that must also
    // receive would only time out.
    std::thread module([&] { answered = menumsg_send(7, WM_TASKLISTREQUEST, 0, 0, 3000); });
    menu.receive(
        [&](const MenuMessage& m) {
            EXPECT_EQ(m.message, WM_TASKLISTREQUEST);
            handled = true;
        },
        3000);
    // The join must come before answered is read, because the other thread writes it.
    module.join();
    EXPECT_TRUE(handled);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(menumsg_send(8, WM_TASKLISTREQUEST, 0, 0, 100)) << "no menu";
}

TEST_F(MenuMessages, AnotherUsersMessageIsDropped) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to send as another user";
    MenuMessageListener menu(55);
    // Let the other user reach the socket at all, so that only the menu's own check stops it.
    chmod(tmp.path().c_str(), 0755);
    // The listener's constructor created this folder with mode 0700, so it can be opened up only
    // after that.
    chmod(tmp.file("qor").c_str(), 0755);
    chmod(menu.path().c_str(), 0666);
    pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user is changed, the process no longer has the right to
        // change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        // The child connects by hand because menumsg_post would fail earlier, at the private
        // folder's owner check, and the listener would never see a connection.
        int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, menu.path().c_str(), sizeof addr.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            _exit(3);
        // Same 24-byte layout as the real packet, so the size check would pass and only the user
        // check can reject it.
        struct {
            std::uint32_t message, reserved;
            std::int64_t w, l;
        } p{WM_MODULEENDED, 0, 999, 0};
        // Exit codes 2, 3 and 4 tell which step failed. _exit keeps the child from running the
        // parent's cleanup, such as removing the temporary folder.
        _exit(send(fd, &p, sizeof p, 0) == sizeof p ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user could not send";
    EXPECT_TRUE(drain(menu, 300).empty());

    EXPECT_TRUE(menumsg_post(55, WM_MODULEENDED, 1, 0));
    EXPECT_EQ(drain(menu, 1000).size(), 1u) << "our own messages still pass";
}
