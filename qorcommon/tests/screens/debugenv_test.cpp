// The debugging environment, on three offscreen monitors.
#include "debugenvdlg.h"
#include "qorcommon.h"

#include "input.h"
#include "profiles.h"
#include "tempfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

// The record is zeroed first because writeProfiles() copies it to disk byte for byte, unused bytes
// included.
ProfileRecord profile(const char* name) {
    ProfileRecord r;
    std::memset(&r, 0, sizeof r);
    r.local = 1;
    std::snprintf(r.name, sizeof r.name, "%s", name);
    std::snprintf(r.basePath, sizeof r.basePath, "/srv/qor");
    std::snprintf(r.serverPort, sizeof r.serverPort, "6543");
    std::snprintf(r.winBasePath, sizeof r.winBasePath, "win");
    return r;
}

// A profile file: a title line, the count, then one record per record-sized slot from the second.
void writeProfiles(const std::vector<ProfileRecord>& records) {
    // The title and count are padded with zeros to the size of one record, so record i starts at
    // slot i + 1. Two records make a file of three slots, and an empty list leaves just the
    // heading slot with a count of 0.
    std::string bytes = "QOR Profiles\n" + std::to_string(records.size()) + "\n";
    bytes.resize(sizeof(ProfileRecord) * (records.size() + 1), '\0');
    for (std::size_t i = 0; i < records.size(); ++i)
        std::memcpy(bytes.data() + sizeof(ProfileRecord) * (i + 1), &records[i], sizeof(ProfileRecord));
    std::ofstream("qorprofiles.ctl", std::ios::binary) << bytes;
}

// Must be called before _debugEnv_setup(), which blocks while its window is open. The step runs
// inside that window's event loop and has to close it, by Continue or reject(), or the call won't
// return.
void onDialog(std::function<void(CDebugEnvDlg*)> step) {
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<CDebugEnvDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no debugging environment shown";
            return;
        }
        step(dialog);
    });
}

// Controls are addressed by number: 5057 is the user, 5058 the password, 5059 the user ID, 5061 to
// 5065 the clients with 5064 for INV, 5066 the line code and 5067 the Unix base path.
std::string value(CDebugEnvDlg* d, int control) {
    return d->input(control)->GetValueStr();
}

void type(CDebugEnvDlg* d, int control, const char* text) {
    d->input(control)->SetValue(text);
}

void clickContinue(CDebugEnvDlg* d) {
    // The button is found by its object name, the control number as text, not by its caption.
    d->findChild<QPushButton*>("1")->click();
}

class DebugEnvTest : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = std::filesystem::current_path();
        // The profile file and tmpdata are named relative to the current folder, so this keeps
        // them within the temporary folder.
        std::filesystem::current_path(temp_.path());
        writeProfiles({profile("Office"), profile("Shop")});
        // Sends the settings to the temporary folder, away from those of the user running the
        // tests. It has to come before a QSettings is made, as existing objects keep their path.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(temp_.dir()));
        QSettings("TessalyData", "Payroll").clear();
        // _debugEnv_setup() sets these two for the whole process, and the Escape test expects them
        // to be missing.
        unsetenv("QORSCR_TOP");
        unsetenv("QORSCR_LEFT");
    }
    void TearDown() override { std::filesystem::current_path(before_); }

    TempFolder temp_;
    std::filesystem::path before_;
};

} // namespace

TEST_F(DebugEnvTest, ContinueKeepsTheChoiceButNotThePassword) {
    DebugEnvironmentRecord record;
    std::memset(&record, 0, sizeof record);
    onDialog([](CDebugEnvDlg* d) {
        EXPECT_EQ(d->windowTitle(), "QOR Debugging Environment");
        ASSERT_EQ(d->profiles()->count(), 2);
        ASSERT_EQ(d->monitors()->count(), 3);
        EXPECT_EQ(d->monitors()->itemText(1), "2");
        d->profiles()->setCurrentIndex(1);
        type(d, 5057, "dev");
        type(d, 5059, "12");
        type(d, 5058, "secret");
        // Only the INV client is typed; the button 5068 then copies it to the other four.
        type(d, 5064, "07");
        d->findChild<QPushButton*>("5068")->click();
        for (int control : {5061, 5062, 5063, 5065})
            EXPECT_EQ(value(d, control), "07") << "==INV copies the INV client to " << control;
        type(d, 5066, "A");
        type(d, 5067, "/usr/qor");
        d->monitors()->setCurrentIndex(1);
        clickContinue(d);
    });
    _debugEnv_setup(&record);
    EXPECT_EQ(record.profile, 1);
    EXPECT_STREQ(record.controlFile, "tmpdata/qorinfo.debug");
    EXPECT_STREQ(record.user, "dev");
    EXPECT_EQ(record.userId, 12);
    EXPECT_STREQ(record.password, "secret") << "the password serves this start";
    EXPECT_STREQ(record.payClient, "07");
    EXPECT_STREQ(record.lineCode, "A");
    EXPECT_STREQ(record.unixBasePath, "/usr/qor");
    EXPECT_EQ(record.monitor, 1);
    // List index 1 is the monitor labelled "2". The left position is set 10 pixels inside its work
    // area, the top exactly at its edge.
    const QRect monitor2 = QGuiApplication::screens().at(1)->availableGeometry();
    EXPECT_EQ(std::getenv("QORSCR_TOP"), std::to_string(monitor2.top()));
    EXPECT_EQ(std::getenv("QORSCR_LEFT"), std::to_string(monitor2.left() + 10));
    EXPECT_TRUE(std::filesystem::exists("tmpdata/qorinfo.debug"));
    ASSERT_EQ(std::filesystem::file_size("tmpdata/debug.env"), sizeof(DebugEnvironmentRecord));

    // A second start reads back what the first one stored. The password is the exception: it
    // reached the first record but comes back empty here.
    DebugEnvironmentRecord second;
    std::memset(&second, 0, sizeof second);
    onDialog([](CDebugEnvDlg* d) {
        EXPECT_EQ(d->profiles()->currentIndex(), 1);
        EXPECT_EQ(value(d, 5057), "dev");
        EXPECT_EQ(value(d, 5059), "12");
        EXPECT_EQ(value(d, 5058), "") << "never shown";
        EXPECT_EQ(value(d, 5061), "07");
        EXPECT_EQ(value(d, 5067), "/usr/qor");
        EXPECT_EQ(d->monitors()->currentIndex(), 1);
        d->reject();
    });
    // The window was left by reject(), yet the record carries the stored values: cancelling does
    // not undo what was read from the file.
    _debugEnv_setup(&second);
    EXPECT_STREQ(second.user, "dev");
    EXPECT_STREQ(second.password, "");
    EXPECT_STREQ(second.glClient, "07");
}

TEST_F(DebugEnvTest, EscapeWritesNothingAndNoProfileMeansContinueDoesNothing) {
    // Replaces the two profiles of SetUp with a file whose count is 0, so there is none to choose.
    writeProfiles({});
    DebugEnvironmentRecord record;
    std::memset(&record, 0, sizeof record);
    bool stillOpen = false;
    onDialog([&stillOpen](CDebugEnvDlg* d) {
        clickContinue(d);
        // Read right after the click and before reject(), so it tells whether Continue closed the
        // window.
        stillOpen = d->isVisible();
        d->reject();
    });
    _debugEnv_setup(&record);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(std::filesystem::exists("tmpdata/debug.env"));
    EXPECT_EQ(std::getenv("QORSCR_TOP"), nullptr);
}

TEST_F(DebugEnvTest, AFileOfAnotherSizeIsIgnoredAndAStoredPasswordIsBlanked) {
    std::filesystem::create_directory("tmpdata");
    // The length alone decides here: 100 bytes are not one record, so the read fails and leaves
    // the zeroed record as it was.
    std::ofstream("tmpdata/debug.env", std::ios::binary) << std::string(100, 'x');
    DebugEnvironmentRecord record;
    std::memset(&record, 0, sizeof record);
    EXPECT_FALSE(debugenv_readFile(&record));
    EXPECT_EQ(record.user[0], '\0');

    // A file of the right size with a password in it: the read accepts the record but hands it
    // over with the password blanked.
    DebugEnvironmentRecord old;
    std::memset(&old, 0, sizeof old);
    std::snprintf(old.user, sizeof old.user, "dev");
    std::snprintf(old.password, sizeof old.password, "hunter2");
    std::ofstream("tmpdata/debug.env", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(&old), sizeof old);
    ASSERT_TRUE(debugenv_readFile(&record));
    EXPECT_STREQ(record.user, "dev");
    EXPECT_STREQ(record.password, "");

    // Writing must blank it too. The search through the raw bytes would find the text wherever it
    // lay in the file, and also shows that the earlier password is gone.
    std::snprintf(record.password, sizeof record.password, "typed");
    ASSERT_TRUE(debugenv_writeFile(record));
    std::ifstream in("tmpdata/debug.env", std::ios::binary);
    // The extra brackets around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("typed"), std::string::npos);
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos);

    // Another user's file, or a link to one, chooses nothing.
    std::ofstream("planted.env", std::ios::binary).write(reinterpret_cast<const char*>(&old), sizeof old);
    std::filesystem::remove("tmpdata/debug.env");
    // The target is a record that was readable as a plain file, so being a link is the sole reason
    // for the refusal. Its path is absolute because a relative one would be resolved from tmpdata.
    std::filesystem::create_symlink(std::filesystem::absolute("planted.env"), "tmpdata/debug.env");
    EXPECT_FALSE(debugenv_readFile(&record));
    // Giving a file to another user needs root, so this part runs only then. The copy is a regular
    // file of the right size, which leaves the owner as the one thing wrong with it.
    if (geteuid() == 0) {
        std::filesystem::remove("tmpdata/debug.env");
        std::filesystem::copy_file("planted.env", "tmpdata/debug.env");
        ASSERT_EQ(chown("tmpdata/debug.env", 65534, 65534), 0);
        EXPECT_FALSE(debugenv_readFile(&record));
        EXPECT_FALSE(debugenv_writeFile(record)) << "nor is it replaced";
    }
}

TEST(DebugEnvPresets, LaterRowsWinAndOnlyMatchingRowsApply) {
    const std::vector<DeveloperPreset> presets = {
        {"", "anyone", "", ""},
        {"Shop", "shopdev", "5", "/usr/shop"},
        {"Sh?p", "", "9", ""},
        {"Office", "officedev", "1", "/usr/office"},
    };
    // "Shop North" matches the first three rows: the empty pattern fits any name, and a pattern
    // need only fit part of it. The user goes from anyone to shopdev, the ID from 5 to 9, and an
    // empty preset field leaves the value before it alone.
    DebugEnvFields fields{"typed", "3", "/usr/qor"};
    debugenv_applyPresets(presets, "Shop North", &fields);
    EXPECT_EQ(fields.user, "shopdev");
    EXPECT_EQ(fields.userId, "9") << "the later row wins";
    EXPECT_EQ(fields.unixBasePath, "/usr/shop");
    // Only the row with the empty pattern matches, and it names just a user, so the typed ID of 3
    // stays.
    DebugEnvFields other{"typed", "3", "/usr/qor"};
    debugenv_applyPresets(presets, "Warehouse", &other);
    EXPECT_EQ(other.user, "anyone");
    EXPECT_EQ(other.userId, "3");
}

TEST_F(DebugEnvTest, PresetsComeFromTheInstallationsSettingsAndFillTheDialog) {
    {
        // The inner block ends the object's life, which writes the values out before
        // debugenv_presets() reads them.
        QSettings settings("TessalyData", "Payroll");
        settings.beginWriteArray("DeveloperPresets");
        settings.setArrayIndex(0);
        // Both patterns occur in "Shop", so the dialog must merge them: user and path from the
        // first, the ID from the second.
        settings.setValue("pattern", "Sh");
        settings.setValue("user", "shopdev");
        settings.setValue("unixBasePath", "/usr/shop");
        settings.setArrayIndex(1);
        settings.setValue("pattern", "op");
        settings.setValue("userId", "9");
        settings.endArray();
    }
    ASSERT_EQ(debugenv_presets().size(), 2u);
    DebugEnvironmentRecord record;
    std::memset(&record, 0, sizeof record);
    onDialog([](CDebugEnvDlg* d) {
        d->profiles()->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the test emits it to have the presets applied.
        emit d->profiles()->activated(1);
        EXPECT_EQ(value(d, 5057), "shopdev");
        EXPECT_EQ(value(d, 5059), "9");
        EXPECT_EQ(value(d, 5067), "/usr/shop");
        EXPECT_EQ(value(d, 5058), "") << "presets carry no password";
        d->reject();
    });
    _debugEnv_setup(&record);
}
