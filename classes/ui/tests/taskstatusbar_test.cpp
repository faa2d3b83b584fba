/*
 * Checks the status bar that statusbar_create puts on a window: its parts, texts and icons in
 * three layouts, and the task list it reads and offers as a menu. The fixture enters a temporary
 * folder and fills g_session first, because the bar takes its settings from that global and its
 * files by relative path. The task test plays the menu program on a second thread; the last test
 * needs none of this.
 */
#include "taskstatusbar.h"

#include "menumessage.h"
#include "sessionenvironment.h"

#include "scriptedmessages.h"
#include "tempfolder.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QStatusBar>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class StatusBar : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so that TearDown can leave the temporary folder before tmp is destroyed.
        old = fs::current_path();
        fs::current_path(tmp.path());
        setenv("XDG_RUNTIME_DIR", tmp.path().c_str(), 1);
        g_session.user = "maria";
        // The id returns in the name of the list file, clist.12.
        g_session.userId = 12;
    }
    void TearDown() override {
        fs::current_path(old);
        unsetenv("XDG_RUNTIME_DIR");
        g_session = SessionEnvironment{};
    }
    fs::path old;
    TempFolder tmp;
    ScriptedMessages messages;
};

} // namespace

TEST_F(StatusBar, PartsOfTheThreeLayoutsFollowTheWindow) {
    struct Case {
        const char* name;
        int helpPane, payAlone;
        // Right edges of the five parts. The third stays 230 from the window's right side: 800 -
        // 230 = 570, and 370 at a width of 600. Equal neighbours such as 50, 50 give a part of no
        // width.
        std::array<int, 5> edges;
        bool helpIcon;
    };
    const Case cases[] = {
        {"with help", 1, 0, {50, 105, 570, 700, 800}, true},
        {"without help", 0, 0, {0, 55, 570, 700, 800}, false},
        {"payroll alone", 1, 1, {50, 50, 570, 650, 800}, true},
    };
    fs::create_directories(tmp.path() / "resource");
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    icon.save(QString::fromStdString(tmp.file("resource/help.ico")), "ICO");
    for (const auto& c : cases) {
        g_session.helpPane = c.helpPane;
        g_session.payAlone = c.payAlone;
        QDialog window;
        window.resize(800, 600);
        window.show();
        statusbar_create(&window);
        CTaskStatusBar* bar = statusbar_get();
        ASSERT_NE(bar, nullptr) << c.name;
        EXPECT_EQ(bar->geometry(), QRect(0, 575, 800, 25)) << c.name;
        EXPECT_EQ(bar->partEdges(), c.edges) << c.name;
        EXPECT_EQ(bar->paneText(0), c.helpPane ? "Help" : "") << c.name;
        EXPECT_EQ(!bar->paneIcon(0).isNull(), c.helpIcon) << c.name;
        EXPECT_TRUE(bar->paneIcon(1).isNull()) << c.name << ": no task.ico, no icon";
        EXPECT_EQ(bar->paneText(1), "Tasks") << c.name;
        EXPECT_EQ(bar->paneText(4), "User: maria") << c.name;

        // The test resizes the window alone; the bar has to follow and keep its 25 pixels at the
        // bottom: 400 - 25 = 375.
        window.resize(600, 400);
        EXPECT_EQ(bar->geometry(), QRect(0, 375, 600, 25)) << c.name << " after a resize";
        EXPECT_EQ(bar->partEdges()[2], 370) << c.name;
    }
    EXPECT_EQ(statusbar_get(), nullptr) << "the bar went with its window";
    statusbar_layout(QRect(0, 0, 100, 100)); // nothing without a bar
}

TEST_F(StatusBar, TaskListFromTheMenu) {
    g_session.menuWindow = 88;
    QDialog window;
    window.resize(800, 600);
    statusbar_create(&window);
    CTaskStatusBar* bar = statusbar_get();

    // No listener for window 88 and no clist.12 exist yet, so this call ends in a message.
    bar->ShowTaskMenu();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not find task list"});
    messages.clear();

    {
        // The menu writes the list when it is asked for it, before the request returns.
        MenuMessageListener menu(88);
        // ShowTaskMenu waits for the answer, so another thread has to give it. The listener is
        // built before the request goes out.
        std::thread menuThread([&] {
            menu.receive(
                [&](const MenuMessage& m) {
                    if (m.message != WM_TASKLISTREQUEST)
                        return;
                    std::ofstream out("clist.12");
                    out << "4001|01 - Calculate (Acme Ltd.)\n"
                        << getpid() << "|01 - Employees (Acme Ltd.)\n"
                        << "no bar here\n"
                        << "4002|" << std::string(70, 'T') << "\r\n";
                },
                3000);
        });
        bar->ShowTaskMenu();
        menuThread.join();
        EXPECT_TRUE(messages.texts().empty());
        ASSERT_EQ(bar->taskCount(), 2) << "the program's own line is left out";
        EXPECT_EQ(bar->task(0).title, "01 - Calculate (Acme Ltd.)");
        EXPECT_EQ(bar->task(0).processId, 4001);
        // The 70 letters are cut to 60 and the carriage return is gone.
        EXPECT_EQ(bar->task(1).title, QString(60, 'T'));
        ASSERT_NE(bar->taskMenu(), nullptr);
        ASSERT_EQ(bar->taskMenu()->actions().size(), 2);
        EXPECT_EQ(bar->taskMenu()->actions()[0]->text(), "01 - Calculate (Acme Ltd.)");
        bar->taskMenu()->close();
    }

    bar->OnTaskCommand(6202);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Unknown Task"});

    // The temporary stream closes with this statement, so the file is complete when it is read.
    // The two earlier tasks must not survive the new list.
    std::ofstream("clist.12") << getpid() << "|me\n";
    bar->ShowTaskMenu();
    EXPECT_EQ(bar->taskCount(), 0);
    EXPECT_TRUE(bar->taskMenu()->actions().isEmpty());
    bar->taskMenu()->close();
}

// The bar takes x and width from the anchor and sits on its bottom edge: 20 + 200 - 25 = 195. Its
// parent is the dialog, so these are dialog coordinates.
TEST(LibraryStatusBar, AlongTheAnchorsBottom) {
    QDialog dialog;
    dialog.resize(500, 400);
    QWidget anchor(&dialog);
    anchor.setGeometry(10, 20, 300, 200);
    QStatusBar* bar = dialog_addStatusBar(&dialog, &anchor);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &dialog);
    EXPECT_EQ(bar->geometry(), QRect(10, 195, 300, 25));
}
