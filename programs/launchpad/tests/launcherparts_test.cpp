// The launcher's parts without a window: the data-folder settings, the client list, the update
// check against a server of the test's own, and the tax-table check.

#include "clientlist.h"
#include "datapath.h"
#include "datapathregistry.h"
#include "httpdownload.h"
#include "httptestserver.h"
#include "isam.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "taxtablecheck.h"
#include "tempfolder.h"
#include "updatecheck.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Points the settings, the data home and the working folder into a temporary folder, so the tests
// touch neither the user's settings nor real data.
class LauncherSettings : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        fs::create_directories(tmp.path() / "config");
        fs::create_directories(tmp.path() / "work");
        // The "share" folder is named but not created, which lets a test see that the data folder
        // is made when missing.
        setenv("XDG_CONFIG_HOME", tmp.file("config").c_str(), 1);
        setenv("XDG_DATA_HOME", tmp.file("share").c_str(), 1);
        // Names the settings folder to Qt directly. It also puts the path right again after the
        // test that points it at a blocked place.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(tmp.file("config")));
        QSettings("TessalyData", "Payroll").clear();
        // payroll.ctl is looked up in the working folder, so the tests write it as
        // work/payroll.ctl.
        fs::current_path(tmp.path() / "work");
    }
    void TearDown() override {
        QSettings("TessalyData", "Payroll").clear();
        // The working folder must be left before the fixture's members are destroyed, as tmp holds
        // the folder the process stands in.
        fs::current_path(old);
        unsetenv("XDG_DATA_HOME");
    }
    // Opens the settings anew for each read; a missing key gives an empty string.
    static QString stored(const char* key) { return QSettings("TessalyData", "Payroll").value(key).toString(); }

    TempFolder tmp;
    fs::path old;
    ScriptedMessages messages;
};

// Neither source names a folder, so the one below the data home is used. The setting holds it
// without the closing slash, while launcher_dataFolder() adds one.
TEST_F(LauncherSettings, WithoutDataPathOrControlFileTheUsersFolderIsMadeAndStored) {
    registry_loadDataPath();
    const std::string folder = tmp.file("share") + "/wagedesk";
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(stored("DataPath").toStdString(), folder);
    EXPECT_EQ(launcher_dataFolder(), folder + "/");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(LauncherSettings, TheControlFileNamesTheFolderWhenNoneIsStored) {
    fs::create_directories(tmp.path() / "office");
    // The closing slash, the carriage return and the second line are all there to be dropped: the
    // stored value must be the bare folder.
    tmp.write("work/payroll.ctl", tmp.file("office") + "/\r\nsecond line\n");
    registry_loadDataPath();
    EXPECT_EQ(stored("DataPath").toStdString(), tmp.file("office"));
    EXPECT_EQ(launcher_dataFolder(), tmp.file("office") + "/");
    // Once stored, the setting wins over the file.
    tmp.write("work/payroll.ctl", "/elsewhere\n");
    registry_loadDataPath();
    EXPECT_EQ(launcher_dataFolder(), tmp.file("office") + "/");
}

// Follows the list through a, b, a, c, c, d. The vector is used again without being emptied, so
// the comparisons also show that loading replaces its content.
TEST_F(LauncherSettings, RecentFoldersKeepTheOldOnesOnceEachAndOnlyThoseThatExist) {
    for (const char* name : {"a", "b", "c", "d"})
        fs::create_directories(tmp.path() / name);
    // After a and then b, b is the current folder and a the one recent folder.
    registry_saveDataPath(tmp.file("a"));
    registry_saveDataPath(tmp.file("b"));
    std::vector<std::string> recent;
    ASSERT_EQ(registry_loadRecentPaths(recent), 0);
    EXPECT_EQ(recent, std::vector<std::string>{tmp.file("a")});

    registry_saveDataPath(tmp.file("a")); // back to a: b first, a not listed as it is current
    registry_saveDataPath(tmp.file("c"));
    registry_loadRecentPaths(recent);
    EXPECT_EQ(recent, (std::vector<std::string>{tmp.file("a"), tmp.file("b")}));
    // The first recent folder is kept under the key DataPath_3.
    EXPECT_EQ(stored("DataPath_3").toStdString(), tmp.file("a"));

    registry_saveDataPath(tmp.file("c")); // the current folder is not a recent one
    registry_loadRecentPaths(recent);
    EXPECT_EQ(recent, (std::vector<std::string>{tmp.file("a"), tmp.file("b")}));

    // The folder a is deleted before the change to d. The list then holds c alone; b is not in it
    // either, though its folder still exists.
    fs::remove_all(tmp.path() / "a");
    registry_saveDataPath(tmp.file("d"));
    registry_loadRecentPaths(recent);
    EXPECT_EQ(recent, (std::vector<std::string>{tmp.file("c")}));
}

TEST_F(LauncherSettings, SettingsThatCannotBeWrittenAreReportedAndTheFolderStays) {
    // Gives the folder a known value first, so that an unwanted change by the failed load would
    // show.
    launcher_setDataFolder("/kept");
    // A file where the settings folder would be: no user can write below it.
    tmp.write("blocked", "x");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(tmp.file("blocked") + "/config"));
    registry_loadDataPath();
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"Could not open registry key, Contact Tessaly Data"});
    EXPECT_EQ(launcher_dataFolder(), "/kept/");
}

TEST(ClientList, OnlyNumberedCompanyFilesInNumberOrder) {
    TempFolder tmp;
    // Of these names, A1 is no number, 00 and 100 are outside 1 to 99, and paymast is another kind
    // of file; four remain.
    for (const char* name : {"payname.40", "payname.A1", "payname.12", "payname.00", "payname.7", "payname.03",
                             "payname.100", "paymast.05"})
        tmp.write(name, std::string("Company ") + name + "\n0\n");
    const std::vector<ClientListEntry> entries = clientList_scan(tmp.dir());
    std::vector<std::string> clients, names;
    for (const ClientListEntry& e : entries) {
        clients.push_back(e.header.client);
        names.push_back(e.header.companyName);
    }
    // The order is by number, as text would put "7" after "40". The spelling of the file name is
    // kept, so 7 stays without its zero while 03 has one.
    EXPECT_EQ(clients, (std::vector<std::string>{"03", "7", "12", "40"}));
    EXPECT_EQ(names.front(), "Company payname.03");
    EXPECT_EQ(clientList_taxText(tmp.dir(), "03"), " - 0");
}

TEST(ClientList, NewClientNumbers) {
    TempFolder tmp;
    EXPECT_EQ(clientList_suggestNumber(tmp.dir()), "01");
    for (const char* name : {"payname.01", "payname.02", "payname.04"})
        tmp.write(name, "Company\n");
    // The gap is filled first: with 01, 02 and 04 taken the suggestion is 03 and not 05.
    EXPECT_EQ(clientList_suggestNumber(tmp.dir()), "03");
    struct Case {
        const char* typed;
        const char* message;
    };
    // 0 and 100 lie just outside the range and 99 is its last number. "4" and "04" both mean the
    // existing payname.04, so the comparison is by value. An empty message means the number is
    // accepted.
    const Case cases[] = {{"0", "Please enter an ID between 1 and 99"},
                          {"100", "Please enter an ID between 1 and 99"},
                          {"x", "Please enter an ID between 1 and 99"},
                          {"4", "Client ID is already in use"},
                          {"04", "Client ID is already in use"},
                          {"3", ""},
                          {"99", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(clientList_checkNewNumber(tmp.dir(), c.typed), c.message) << c.typed;
}

class UpdateCheck : public ::testing::Test {
protected:
    // Questions are answered with No, so a test that brings up the upgrade question does not go on
    // to an upgrade.
    void SetUp() override { messages.answer(AnswerNo); }

    // Runs the check against the server; the pane's last text.
    bool run(const std::string& server, const std::string& province) {
        CUpdateCheck::Hooks hooks;
        hooks.setPane = [this](const std::string& text, bool icon) {
            panes.push_back(text);
            icons.push_back(icon);
        };
        CUpdateCheck check(server, tmp.dir(), province, hooks);
        QSignalSpy done(&check, &CUpdateCheck::finished);
        check.start("122726", 1280, 1024);
        // Runs the event loop until the check reports its end, for a minute at most.
        EXPECT_TRUE(done.wait(60000));
        return check.updateAvailable();
    }

    TempFolder tmp;
    ScriptedMessages messages;
    std::vector<std::string> panes;
    std::vector<bool> icons;
};

// The program calls itself 2.34 in its query. An answer flags an update when it names 2.35 and its
// affected list holds ALL or the client's province; the same version, a province not listed or a
// missing version line flags nothing.
TEST_F(UpdateCheck, TheQueryAndTheFlagForTheProvince) {
    struct Case {
        const char* body;
        const char* province;
        bool flagged;
    };
    // XX is the text for an unknown province: a list such as ONT,MAN does not match it, but ALL
    // does. The case with carriage returns must read the same as those without.
    const Case cases[] = {
        {"version=2.35\naffected=ALL\n", "SASK", true},  {"version=2.35\r\naffected=ONT,MAN\r\n", "MAN", true},
        {"version=2.35\naffected=ONT,MAN\n", "ONT", true}, {"version=2.35\naffected=ONT,MAN\n", "SASK", false},
        {"version=2.34\naffected=ALL\n", "ONT", false},  {"version=2.35\naffected=ONT,MAN\n", "XX", false},
        {"version=2.35\naffected=ALL\n", "XX", true},    {"affected=ALL\n", "ONT", false},
    };
    for (const Case& c : cases) {
        // A new server for each case, so its list must hold exactly one request.
        HttpTestServer server(200, c.body);
        panes.clear();
        EXPECT_EQ(run(server.url(), c.province), c.flagged) << c.body << c.province;
        const std::vector<std::string> requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        // rfind with position 0 tests for a prefix. The comparison stops at the windows value,
        // which depends on the machine; the resolution after it is looked up separately.
        EXPECT_EQ(requests[0].rfind("GET /payrollVersion.php?date=122726&curversion=2.34&windows=", 0), 0u)
            << requests[0];
        EXPECT_NE(requests[0].find("&resolution=1280x1024 HTTP/1.1"), std::string::npos) << requests[0];
        EXPECT_EQ(panes.front(), "Checking for program Updates...");
        EXPECT_EQ(panes.back(), c.flagged ? "Payroll version out of date, Click here to Update"
                                          : "Data Path: " + tmp.dir());
        // The stored answer has no carriage returns, even where the server sent them.
        EXPECT_EQ(tmp.read("updates.chk").find('\r'), std::string::npos);
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(UpdateCheck, FailedOrOversizedAnswersFlagNothing) {
    struct Case {
        int status;
        std::string body;
        const char* type;
    };
    // Each body would flag an update if it were used: two come with an error status, and the third
    // puts 1,048,576 filler characters ahead of the version line.
    const Case cases[] = {{404, "version=2.35\naffected=ALL\n", "text/plain"},
                          {500, "version=2.35\naffected=ALL\n", "text/plain"},
                          {200, std::string(1024 * 1024, 'x') + "\nversion=2.35\naffected=ALL\n", "text/plain"}};
    for (const Case& c : cases) {
        // An earlier answer that would itself flag an update; a failed check must not fall back on
        // it.
        tmp.write("updates.chk", "version=2.35\naffected=ALL\n");
        HttpTestServer server(c.status, c.body, c.type);
        messages.clear();
        EXPECT_FALSE(run(server.url(), "ONT")) << c.status;
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"error"}) << c.status;
        // The older answer stays as it was; nothing is half-written beside it.
        EXPECT_EQ(tmp.read("updates.chk"), "version=2.35\naffected=ALL\n");
        int files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.path()))
            ++files;
        // Just updates.chk may be there, so a partly loaded file left in the folder would fail the
        // count.
        EXPECT_EQ(files, 1);
    }
    // An HTML page is an answer without a version: nothing is flagged and nothing asked.
    HttpTestServer page(200, "<html><body>version=2.35 is out</body></html>\n", "text/html");
    messages.clear();
    EXPECT_FALSE(run(page.url(), "ONT"));
    EXPECT_TRUE(messages.shown().empty());
}

// The test server speaks plain http, so a user or a password, even one without the other, must
// stop the download. Only the case with neither goes through.
TEST_F(UpdateCheck, AUserAndPasswordGoOnlyToAnHttpsServer) {
    struct Case {
        const char* user;
        const char* password;
        bool sent;
    };
    const Case cases[] = {
        {"updates", "pw", false}, {"", "pw", false}, {"updates", "", false}, {"", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        HttpTestServer server(200, "version=2.35\n");
        // Removes the file of the round before, so that its existence below tells about this
        // download.
        fs::remove(tmp.file("answer.txt"));
        std::string error;
        EXPECT_EQ(http_downloadToFile(server.url() + "payrollVersion.php", tmp.file("answer.txt"), c.user,
                                      c.password, &error),
                  c.sent ? 1 : 0);
        // The count comes from the server, which proves that no request went out, not merely that
        // the call reported an error.
        EXPECT_EQ(server.requests().size(), c.sent ? 1u : 0u) << "nothing reaches a plain server";
        EXPECT_EQ(fs::exists(tmp.file("answer.txt")), c.sent);
        if (!c.sent)
            EXPECT_EQ(
                error,
                "The update server is not an https server: its user and password are sent only over https");
    }
}

TEST_F(UpdateCheck, ANewerTaxYearOffersTheTables) {
    // The version equals the program's own, so no update is flagged, while the pay year 2027 is
    // above 2026 and brings up the question.
    HttpTestServer server(200, "version=2.34\npayyear=2027\n");
    EXPECT_FALSE(run(server.url(), "ONT"));
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"New Tax Tables available\n\nCurrent tax tables are only "
                                                         "valid for 2026, Tables for 2027 have been released\n\n"
                                                         "Upgrade now ?"});
    EXPECT_EQ(messages.shown()[0].buttons, MsgYesNo);
    // The reverse case: the newer version sets the flag, and the pay year 2026 is the current one,
    // so nothing is asked.
    HttpTestServer same(200, "version=2.35\naffected=ALL\npayyear=2026\n");
    messages.clear();
    EXPECT_TRUE(run(same.url(), "ONT"));
    EXPECT_TRUE(messages.shown().empty());
}

TEST(UpdateRequest, ValuesAreEncodedAndTheProvinceComesFromTheFirstClient) {
    // The system text holds colons, spaces and an ampersand on purpose. Left as it is, the
    // ampersand would begin a new parameter; encoded it becomes %26, the colon %3A and the space
    // %20.
    const std::string url = update_buildUrl("https://updates.example/", "0101A6", "6:1:Linux & co", 800, 600);
    EXPECT_EQ(url, "https://updates.example/payrollVersion.php?date=0101A6&curversion=2.34&windows=6%3A1%3ALinux%20%26%"
                   "20co&resolution=800x600");
    EXPECT_NE(update_systemText(), "");
    TempFolder tmp;
    // XX comes back both without a client and for a client that has no payprov file yet.
    EXPECT_EQ(update_provinceText(tmp.dir(), ""), "XX");
    EXPECT_EQ(update_provinceText(tmp.dir(), "03"), "XX");
    // The province is the first line, taken without its carriage return.
    tmp.write("payprov.03", "MAN\r\n126\n");
    EXPECT_EQ(update_provinceText(tmp.dir(), "03"), "MAN");
}

// Runs the check on a real client in a temporary folder, with message boxes answered by script.
class TaxTableCheck : public ::testing::Test {
protected:
    void SetUp() override { INTISAM(12, 25, 4); }
    // Undoes the INTISAM of SetUp() or client() and the MKN_SETUP of client(), while the temporary
    // folder still exists.
    void TearDown() override {
        CLISAM();
        db_forgetSetUp();
    }
    // Makes a fresh client 01 with the given province and year. It may be called repeatedly in one
    // test, so it closes the data files and empties the folder before building the client again.
    void client(int province, int year) {
        CLISAM();
        for (const auto& e : fs::directory_iterator(tmp.path()))
            fs::remove_all(e.path());
        INTISAM(12, 25, 4);
        PayrollFixtureOptions options;
        options.province = province;
        payrollFixture_createClient(tmp.path(), "01", options);
        MKN_SETUP(tmp.dir().c_str(), "01");
        // The fixture's client starts on the current tables; an older year is set through the same
        // function the dialog uses.
        if (year != kCurrentTaxYear) {
            ASSERT_EQ(taxcheck_switchTo(province, year), "");
        }
    }
    // Line n of the client's payprov file, counted from 1.
    std::string line(int n) {
        std::ifstream in(tmp.file("payprov.01"));
        std::string text;
        for (int i = 0; i < n; ++i)
            std::getline(in, text);
        return text;
    }

    TempFolder tmp;
    ScriptedMessages messages;
};

TEST_F(TaxTableCheck, OlderTablesOfferTheSwitchAndTheYearEnd) {
    // Both answers to the year-end question are tried, each on a new client.
    for (const int answer : {AnswerYes, AnswerNo}) {
        client(5, 2025);
        const ProvincialTaxTable before = taxcheck_readChoice();
        // The year 2025 goes with the July edition, so year and month both differ from the current
        // January 2026.
        EXPECT_EQ(before.taxYear, 2025);
        EXPECT_EQ(before.editionMonth, 7);
        EXPECT_EQ(taxcheck_notYetText(before), "Not yet, continue with Ontario July 2025 Tax Tables");
        EXPECT_EQ(taxcheck_questionText(before), "Are you finished  2025 and ready to switch to January 2026 ?");
        messages.clear();
        messages.answer(answer);
        int dialogs = 0;
        std::string pane;
        const bool yearEnd = taxcheck_run(
            [&] {
                ++dialogs;
                // Takes the place of the dialog: it switches to province 2 and 2026 and reports
                // true when the refusal text is empty.
                return taxcheck_switchTo(2, 2026).empty();
            },
            &pane);
        EXPECT_EQ(dialogs, 1);
        // The file itself has changed: AB is province 2, and the year is stored as 126, which is
        // 2026 less 1900.
        EXPECT_EQ(line(1), "AB");
        EXPECT_EQ(line(2), "126");
        EXPECT_EQ(yearEnd, answer == AnswerYes);
        ASSERT_GE(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].caption, "Year End Required");
        EXPECT_EQ(messages.shown()[0].text, taxcheck_reminderText(2025));
        EXPECT_NE(messages.shown()[0].text.find("- A Year-End is required to switch from 2025 to 2026\n"),
                  std::string::npos);
        // Yes ends after the reminder; No brings a second box, the warning about the bypassed
        // year-end.
        if (answer == AnswerNo) {
            ASSERT_EQ(messages.shown().size(), 2u);
            EXPECT_EQ(messages.shown()[1].caption, "Year-End Bypassed");
        }
        // The pane names the tables after the switch, not the Ontario ones the client began with.
        EXPECT_EQ(pane, "Loaded January 2026 (AB) Tax Tables");
    }
}

TEST_F(TaxTableCheck, NotYetChangesNothingAndAsksAgain) {
    client(5, 2025);
    const std::string before = tmp.read("payprov.01");
    // Two openings in a row: keeping the old tables is not remembered, so the dialog is offered
    // both times.
    for (int opening = 0; opening < 2; ++opening) {
        int dialogs = 0;
        std::string pane;
        // The comma expression counts the call and returns false, as a dialog does when the user
        // stays with the old tables. No reminder may follow.
        EXPECT_FALSE(taxcheck_run([&] { return ++dialogs, false; }, &pane));
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(pane, "Loaded July 2025 (ONT) Tax Tables");
    }
    // The whole file is compared, so a rewrite with other content would be noticed.
    EXPECT_EQ(tmp.read("payprov.01"), before);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(TaxTableCheck, CurrentTablesAskNothing) {
    client(1, kCurrentTaxYear);
    int dialogs = 0;
    std::string pane;
    // The callback would report a switch, but must not be called at all; the pane text is still
    // filled.
    EXPECT_FALSE(taxcheck_run([&] { return ++dialogs, true; }, &pane));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(pane, "Loaded January 2026 (BC) Tax Tables");
}

// Needs no client, since both refusals come before the settings are opened. A missing province is
// reported ahead of a missing year.
TEST(TaxTableChoice, RefusesWithoutProvinceOrYear) {
    EXPECT_EQ(taxcheck_switchTo(0, 2026), "Please select Province");
    EXPECT_EQ(taxcheck_switchTo(3, 0), "Please select Year");
    const std::vector<TaxYearItem> items = taxcheck_yearItems();
    // One entry each for 2026 and 2025, the newest first.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "January - 2026");
    EXPECT_EQ(items[1].text, "July - 2025");
}

} // namespace
