/*
 * Checks the tag files that hold user preferences, and the choice of the mail program's name. The
 * fixture moves into a temporary folder, so relative names such as prefs/jdoe.pref land there and
 * the raw file text can be compared with what the readers return. Rewriting is tested on one file
 * that grows from step to step, so the later expectations depend on the earlier writes. The mail
 * test swaps the environment, the settings folders and g_session to reach one source of the name
 * after another.
 */
#include "prefs.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the test inside a temporary current folder, as the programs run in their work folder.
class InWorkFolder : public ::testing::Test {
protected:
    // The old folder is noted before the change, as TearDown needs it to get back. The user name
    // decides the preference file's name.
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        g_session.windowsUser = "jdoe";
    }
    // Runs before folder_ is destroyed, so the process is no longer inside the temporary folder by
    // then.
    void TearDown() override { std::filesystem::current_path(saved_); }

    std::string prefsText() const { return folder_.read("prefs/jdoe.pref"); }
    // Counts the direct entries only, and a subfolder counts as one. Work files left behind by a
    // rewrite would raise the number.
    int filesIn(const std::string& sub) const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path() / sub)) {
            (void)entry;
            ++count;
        }
        return count;
    }

    TempFolder folder_;
    std::filesystem::path saved_;
};

} // namespace

TEST_F(InWorkFolder, PreferencesOfANewUser) {
    EXPECT_STREQ(prefs_getValue("LAST_EMPL"), "");
    // Neither the prefs folder nor the file exists yet; the first write makes both.
    prefs_setValue("LAST_EMPL", "00123");
    EXPECT_EQ(prefsText(), "<LAST_EMPL>00123</LAST_EMPL>\n");
    EXPECT_STREQ(prefs_getValue("LAST_EMPL"), "00123");

    prefs_setValue("PHONE_EXT", "204");
    // Changing a value drops the old entry and appends the new one, so LAST_EMPL moves behind
    // PHONE_EXT.
    prefs_setValue("LAST_EMPL", "00456");
    EXPECT_EQ(prefsText(), "<PHONE_EXT>204</PHONE_EXT>\n<LAST_EMPL>00456</LAST_EMPL>\n");
    EXPECT_STREQ(prefs_getValue("LAST_EMPL"), "00456");
    EXPECT_STREQ(prefs_getValue("last_empl"), "") << "tags are compared exactly";
    EXPECT_EQ(filesIn("prefs"), 1) << "no work file is left behind";
}

TEST_F(InWorkFolder, TagFileEntries) {
    struct Case {
        const char* name;
        const char* file;
        const char* tag;
        const char* value;
    };
    // A value's inner line feeds come back as carriage return and line feed. Only the entry's own
    // closing tag ends it, and one that is not closed before the next entry or the end of the file
    // reads as empty.
    const Case cases[] = {
        {"two lines", "<NOTE>first\nsecond</NOTE>\n", "NOTE", "first\r\nsecond"},
        {"empty line inside", "<NOTE>a\n\nb</NOTE>\n", "NOTE", "a\r\n\r\nb"},
        {"foreign line first", "junk line\n<A>1</A>\n", "A", "1"},
        {"other closing tag inside", "<A>x</B>y</A>\n", "A", "x</B>y"},
        {"entry after another", "<A>1</A>\n<B>2</B>\n", "B", "2"},
        {"windows line ends", "<EmailProgramName>Outlook</EmailProgramName>\r\n", "EmailProgramName",
         "Outlook"},
        {"unterminated at the end", "<A>1\n", "A", ""},
        {"unterminated before the next entry", "<A>1\n<B>2</B>\n", "A", ""},
        {"missing tag", "<A>1</A>\n", "C", ""},
        {"empty value", "<A></A>\n", "A", ""},
        {"tag without closing bracket", "<A\n<A>ok</A>\n", "A", "ok"},
    };
    for (const auto& c : cases) {
        folder_.write("tags", c.file);
        EXPECT_STREQ(prefs_readTagFile("tags", c.tag), c.value) << c.name;
    }
    EXPECT_STREQ(prefs_readTagFile("no such file", "A"), "");
    EXPECT_STREQ(prefs_readTagFile(nullptr, "A"), "");
}

TEST_F(InWorkFolder, RewritingATagFile) {
    // NOTE stands here twice, once over two lines. One write replaces both by a single entry at
    // the end, while lines belonging to no entry keep their places.
    folder_.write("tags", "header\n<NOTE>first\nsecond</NOTE>\n<A>1</A>\nloose\n<NOTE>old</NOTE>\n");
    // A mode that a newly made file would hardly get by chance, so the check below shows that
    // rewriting keeps the old permissions.
    chmod("tags", 0640);
    prefs_writeTagFile("tags", "NOTE", "new");
    EXPECT_EQ(folder_.read("tags"), "header\n<A>1</A>\nloose\n<NOTE>new</NOTE>\n");
    struct stat status {};
    ASSERT_EQ(stat("tags", &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    // An unterminated old entry is dropped up to the next entry.
    folder_.write("tags", "<NOTE>open\nstill\n<A>1</A>\n");
    prefs_writeTagFile("tags", "NOTE", "x");
    EXPECT_EQ(folder_.read("tags"), "<A>1</A>\n<NOTE>x</NOTE>\n");

    // Values of any length go through whole.
    std::string big(10000, 'v');
    // The value is far longer than a usual line buffer, and A is read again to show that its
    // neighbour survived.
    prefs_writeTagFile("tags", "BIG", big.c_str());
    EXPECT_EQ(prefs_readTagFile("tags", "BIG"), big);
    EXPECT_STREQ(prefs_readTagFile("tags", "A"), "1");

    // A multi-line value read back is written again as it was.
    prefs_writeTagFile("tags", "NOTE", "line one\r\nline two");
    EXPECT_STREQ(prefs_readTagFile("tags", "NOTE"), "line one\r\nline two");

    // A value ending in a line feed puts its closing tag on a line of its own; it reads back
    // whole, and writing the tag again leaves no stray closing line behind.
    struct Ending {
        const char* name;
        const char* value;
    };
    const Ending endings[] = {{"text and a line feed", "line one\r\n"},
                              {"only a line feed", "\r\n"},
                              {"two lines and a line feed", "one\r\ntwo\r\n"}};
    for (const Ending& e : endings) {
        // Each round also replaces the value of the round before, so the removal of an entry whose
        // closing tag stands alone is tested along the way.
        prefs_writeTagFile("tags", "NOTE", e.value);
        EXPECT_STREQ(prefs_readTagFile("tags", "NOTE"), e.value) << e.name;
        EXPECT_STREQ(prefs_readTagFile("tags", "A"), "1") << e.name;
    }
    prefs_writeTagFile("tags", "NOTE", "x");
    EXPECT_STREQ(prefs_readTagFile("tags", "NOTE"), "x");
    const std::string tags = folder_.read("tags");
    // Three lines remain: A, BIG and NOTE. A closing tag left over from the values above would
    // make a fourth.
    EXPECT_EQ(std::count(tags.begin(), tags.end(), '\n'), 3) << tags;

    // A folder that does not exist: nothing happens.
    prefs_writeTagFile("missing/tags", "A", "1");
    EXPECT_FALSE(std::filesystem::exists("missing"));
    // The one entry is the file "tags" itself, so the rewrites left no work file and the failed
    // write made no folder.
    EXPECT_EQ(filesIn("."), 1);
}

TEST_F(InWorkFolder, MailProgram) {
    // Both scopes are redirected before the first lookup, so settings of the machine running the
    // test cannot supply a name.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.file("config").c_str());
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, folder_.file("sysconfig").c_str());
    // Copied into a string, because setenv below may invalidate the pointer that getenv returned.
    std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    std::filesystem::create_directories(folder_.path() / "bin");
    // The path holds nothing but the still empty bin folder, which hides a real xdg-mime.
    setenv("PATH", folder_.file("bin").c_str(), 1);
    // Puts a script in place of xdg-mime that prints the given handler. It needs no path of its
    // own, as the shell is named in full and echo is built into it.
    auto fakeHandler = [&](const std::string& output) {
        folder_.write("bin/xdg-mime", "#!/bin/sh\necho '" + output + "'\n");
        chmod(folder_.file("bin/xdg-mime").c_str(), 0755);
    };

    // While a remote queue is set, the name comes from client.info in that folder, and without the
    // file it stays empty.
    g_session.remoteQueue = folder_.file("queue");
    std::filesystem::create_directories(g_session.remoteQueue);
    EXPECT_STREQ(session_mailProgramName(), "") << "remote queue without client.info";
    folder_.write("queue/client.info", "<EmailProgramName>Outlook 2016</EmailProgramName>\r\n");
    EXPECT_STREQ(session_mailProgramName(), "Outlook 2016");

    g_session.remoteQueue.clear();
    EXPECT_STREQ(session_mailProgramName(), "") << "no xdg-mime on the path";
    g_session.sessionState = 0x2;
    // The handler is put in place first, so the empty answer comes from the session state and not
    // from a missing xdg-mime.
    fakeHandler("thunderbird.desktop");
    EXPECT_STREQ(session_mailProgramName(), "") << "remote-desktop session";
    g_session.sessionState = 0;
    struct Case {
        const char* handler;
        const char* name;
    };
    // A handler that matches none of the known programs still gets a general name; only empty
    // output gives an empty one.
    const Case cases[] = {
        {"org.mozilla.Thunderbird.desktop", "Thunderbird"},
        {"outlook-pwa.desktop", "Outlook"},
        {"google-chrome.desktop", "GMail"},
        {"org.gnome.Evolution.desktop", "Desktop Program"},
        {"", ""},
    };
    for (const auto& c : cases) {
        fakeHandler(c.handler);
        EXPECT_STREQ(session_mailProgramName(), c.name) << c.handler;
    }
    {
        // The inner block matters: the destructor writes the value out before the next lookup
        // reads the settings.
        QSettings settings("TessalyData", "Payroll");
        settings.setValue("Clients/Mail", "Claws Mail");
    }
    // The fake handler still prints the empty line of the last case, so this name can only come
    // from the setting.
    EXPECT_STREQ(session_mailProgramName(), "Claws Mail");
    setenv("PATH", savedPath.c_str(), 1);
}
