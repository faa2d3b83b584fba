/*
 * Tests how a client's files reach the current layout by both routes: the newer menu's
 * upgrade_checkStamp and the main program's check_data_version. The fixture makes a new client,
 * makeOldClient swaps parts of it for old-layout files, and setStamp picks the path by writing the
 * stamp bytes. Hooks record the messages shown and remove the waiting. Two tests kill a conversion
 * part way and run it again, which has to end like an unbroken run. The text helpers are tested
 * without the fixture, and the last test covers a client that is open elsewhere.
 */
#include "clientcreate.h"
#include "clientlock.h"
#include "datapath.h"
#include "dataupgrade.h"
#include "dataversion.h"
#include "deductionfile.h"
#include "isam.h"
#include "killtest.h"
#include "paycodefile.h"
#include "paymast.h"
#include "payytd.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "settingsstore.h"
#include "tempfolder.h"
#include "text.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

CompanyHeader sampleHeader() {
    CompanyHeader h{};
    text_copyBounded(h.companyName, "Prairie Grain Co.", sizeof h.companyName);
    text_copyBounded(h.city, "Regina, SK", sizeof h.city);
    return h;
}

// Sets the stamp bytes as an older release left them: a number, a file cut before the stamp,
// or letters where the digits belong.
void setStamp(const TempFolder& f, const std::string& stamp) {
    std::string bytes = f.read("payname.01");
    // resize cuts a longer file and pads a shorter one, so the old stamp is gone and the new one
    // starts at byte 800; for short nothing is added after it.
    bytes.resize(800, '\0');
    if (stamp != "short")
        bytes += stamp;
    f.write("payname.01", bytes);
}

// Needs 804 bytes, as the stamp takes four from byte 800 on. The word short is also what setStamp
// takes, so a case can use the same text before and after.
std::string stampOf(const TempFolder& f) {
    std::string bytes = f.read("payname.01");
    return bytes.size() >= 804 ? bytes.substr(800, 4) : "short";
}

struct OldEmployee {
    const char* number;
    const char* name;
    const char* city;
    const char* phone;
    const char* rate;
    const char* holiday;
    const char* sin;
    bool deleted;
};

// An employee master of the 891-byte layout, with its account index and an empty name index.
void writeOldMaster(const TempFolder& f, const std::vector<OldEmployee>& people) {
    for (const char* name : {"paymast.01", "payidx.01", "paynidx.01"})
        fs::remove(f.path() / name);
    const FieldTable& t = kEmployeeMasterRecordV1;
    ASSERT_EQ(CREDAT(70, f.file("paymast.01").c_str(), 891, 8192, 3), 0);
    ASSERT_EQ(CREIDX(71, f.file("payidx.01").c_str(), 5, 0, 0, 0, 8192, 3), 0);
    ASSERT_EQ(CREIDX(72, f.file("paynidx.01").c_str(), 20, 0, 1, 0, 8192, 3), 0);
    // Old fields lie one after another, numbered from 1, so a field starts at the sum of the
    // lengths before it: field 1 at 0, field 3 at the lengths of 1 and 2 together.
    auto offsetOf = [&](int field) {
        int at = 0;
        for (int i = 1; i < field; ++i)
            at += t.fields[i].length;
        return at;
    };
    for (const OldEmployee& p : people) {
        std::string image(891, ' ');
        // Overwrites the start of a field and leaves the rest blank. The text has to fit its
        // field, since only then are as many bytes taken out as put in, and the later fields keep
        // their places.
        auto put = [&](int field, const char* text) {
            std::string value = text;
            image.replace(static_cast<size_t>(offsetOf(field)),
                          std::min(value.size(), static_cast<size_t>(t.fields[field].length)), value);
        };
        put(1, p.name);
        put(2, "1 Grain Road");
        put(3, p.city);
        put(5, p.phone);
        put(6, p.sin);
        put(9, p.rate);
        put(12, p.holiday);
        put(14, "H");
        put(103, p.number);
        // 0xFF in the first byte marks a deleted record, at the cost of the first letter of the
        // name, which sits at offset 0. The record still gets its key below.
        if (p.deleted)
            image[0] = static_cast<char>(0xFF);
        long address = NEWREC(70);
        ASSERT_NE(address, 0);
        ASSERT_EQ(WRTREC(70, address, image.data()), 0);
        ASSERT_EQ(ADDKEY(71, p.number, address, 0), 0);
    }
    CLSFIL(70, 3);
    CLSFIL(71, 3);
    CLSFIL(72, 3);
}

// The rows try different conversions: two rates in one field, a city with its province, three
// forms of a telephone number, holiday pay with W, with X and empty, and a deleted record that
// must not arrive.
const std::vector<OldEmployee>& oldStaff() {
    static const std::vector<OldEmployee> staff = {
        {"00001", "SMITH, JOHN A", "REGINA, Sask.", "(306)5550101", "18.50/15.00", "4W", "111111111", false},
        {"00002", "MARY JONES", "WHITEHORSE, YUKON", "555-1234", "21.00", "6X2", "222222222", false},
        {"00003", "GONE, GARY", "BRANDON", "", "15.00", "4", "333333333", true},
        {"00004", "CHEN", "VICTORIA, British Columbia", "16045550199", "30.00", "", "444444444", false},
    };
    return staff;
}

class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_session.payAlone = 0;
        MKN_SETUP(folder.dir().c_str(), "01");
        // The client is made before the quiet hooks go in, and its messages are cleared, so a test
        // sees only what comes after.
        ASSERT_EQ(client_create(sampleHeader(), 3), 1);
        messages.clear();
        UpgradeHooks quiet;
        // Empty texts, which clear the window, are recorded too. The function holds the fixture's
        // address, so TearDown has to put the earlier hooks back before the fixture goes.
        quiet.showMessage = [this](const std::string& text) { steps.push_back(text); };
        quiet.pause = [](int) {};
        previous = upgrade_setHooks(quiet);
        cwd = fs::current_path();
        // check_data_version looks for exit.tmp by its bare name, so the working directory has to
        // be the client's folder, where the tests write it and look for it.
        fs::current_path(folder.path());
    }
    void TearDown() override {
        fs::current_path(cwd);
        upgrade_setHooks(previous);
        CLISAM();
        db_forgetSetUp();
        g_session = saved;
    }
    // An older client: the old employee master, year-to-date records, and the code tables still
    // in their text files.
    void makeOldClient() {
        writeOldMaster(folder, oldStaff());
        for (const auto& e : fs::directory_iterator(folder.path())) {
            // rfind with position 0 is a starts-with test, so the files of all three groups go,
            // whatever follows the prefix. The code-table step then has to build them from the
            // text files below.
            std::string name = e.path().filename().string();
            if (name.rfind("paydeduct", 0) == 0 || name.rfind("paypaycode", 0) == 0 ||
                name.rfind("paysettings", 0) == 0)
                fs::remove(e.path());
        }
        // The first seven lines are the accounts BANK to ADV in the order codeTables prints them,
        // the blank fourth becoming 0000000. The last two, 2300000 and 2310000, become the
        // accounts of the two deductions.
        folder.write("payglfg.01",
                     "1010000\n2010000\n2020000\n\n2040000\n5010000\n1200000\n2300000\n2310000\n");
        folder.write("paycnfg.01", "2\nUnion Dues\nParking\n");
        // A count, the names, then an hours flag for each code and after those a wages flag for
        // each: Y and N, then Y and Y, so Regular ends as YY and Vacation as NY.
        folder.write("paycodes.01", "2\nRegular\nVacation\nY\nN\nY\nY\n");
        for (const char* name : {"payytd.01", "payydx.01"})
            fs::remove(folder.path() / name);
        payytd_openOrCreate();
        // One amount lies above and one below the 7460000 that the year-to-date step lets into
        // field 41: 8000000 is cut to 7460000, while 5000000 arrives unchanged.
        for (auto [employee, gross] : {std::pair{"00001", "8000000"}, std::pair{"00002", "5000000"}}) {
            // Clearing leaves field 41 empty, which is how a run without the year-to-date step is
            // told apart later.
            payytd_record().clearSlots();
            text_copyBounded(payytd_field(YTD_EMPLOYEE), employee, 10);
            text_copyBounded(payytd_field(YTD_GROSS), gross, 10);
            payytd_saveRecord(1);
        }
        payytd_record().close();
    }
    // Reads the converted master by its account index into lists keyed by field 103. Each list has
    // 123 places with place 0 unused, so f[105] is field 105. The duplicate check comes before the
    // insert, because the map would silently replace the earlier record.
    std::map<std::string, std::vector<std::string>> employees() {
        std::map<std::string, std::vector<std::string>> out;
        paymast_openOrCreate();
        char key[64] = {};
        for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key); a != 0; a = NXTKEY(PAYMAST_ACCOUNT_KEY, key)) {
            paymast_record().address = a;
            paymast_unpackFields(1);
            std::vector<std::string> f(123);
            for (int i = 1; i <= 122; ++i)
                f[static_cast<size_t>(i)] = paymast_field(i);
            EXPECT_EQ(out.count(f[103]), 0u) << "employee " << f[103] << " twice";
            out[f[103]] = f;
        }
        paymast_close();
        return out;
    }
    std::string cppEarnings(const char* employee) {
        payytd_openOrCreate();
        payytd_record().address = EQLKEY(PAYYTD_KEY, employee);
        payytd_unpackFields(1);
        std::string value = payytd_field(41);
        payytd_record().close();
        return value;
    }

    // The GL accounts of the settings store, the deductions and the pay codes, one line each.
    std::string codeTables() {
        // A dash stands for a missing account or a store that did not open, and a table that does
        // not open gives an empty line, so a failure shows as a difference in the text instead of
        // stopping the test.
        std::string out;
        CSettingsStore store;
        store.Open(5);
        for (const char* key : {"BANK", "FEDTAX", "CPP", "EI", "TB", "EMPL", "ADV"})
            out += std::string(store.IsOpened() ? store.GetValue(5, "GLACCOUNTS", "ACCOUNT", key, "-") : "-") + " ";
        store.Close();
        out += "\n";
        char key[64] = {};
        CDeductionFile deductions(30, 33);
        if (deductions.OpenFiles("", "")) {
            for (long a = FRSKEY(33, key); a != 0; a = NXTKEY(33, key)) {
                deductions.SetRecordAddress(a);
                deductions.ReadRecord(1);
                out += std::string(deductions.GetField(DED_ID)) + "|" + deductions.GetField(DED_NAME) + "|" +
                       deductions.GetField(DED_GL_ACCOUNT) + " ";
            }
            deductions.CloseFiles();
        }
        out += "\n";
        CPayCodeFile codes(31, 32);
        if (codes.OpenFiles("", "")) {
            for (long a = FRSKEY(32, key); a != 0; a = NXTKEY(32, key)) {
                codes.SetRecordAddress(a);
                codes.ReadRecord(1);
                out += std::string(codes.GetField(PC_ID)) + "|" + codes.GetField(PC_NAME) + "|" +
                       codes.GetField(PC_HOURS_FLAG) + codes.GetField(PC_WAGES_FLAG) + codes.GetField(PC_ACTIVE_FLAG) +
                       codes.GetField(PC_TYPE) + " ";
            }
            codes.CloseFiles();
        }
        return out;
    }

    TempFolder folder;
    ScriptedMessages messages;
    SessionEnvironment saved;
    UpgradeHooks previous;
    std::vector<std::string> steps;
    fs::path cwd;
};

const char* const kUnsupported =
    "Data files are from an unsupported version - Contact Tessaly Data for assistance";
const char* const kAsk = "Data files are from an older version - Press OK to convert";
const char* const kReminder = "Year-End Reminder:\n\n"
                              "- Duplicate primary client to a backup client to run T4s from the backup\n"
                              "- Perform year-end closeout on primary client when ready to start new year\n";
const char* const kTooOld = "File version too old, contact QOR";
const char* const kUnsupportedFile = "Unsupported file version, contact QOR";

// Runs each stamp through the menu and then through the main program, which do not agree
// everywhere: 275 is accepted and kept by the menu but refused by the main program, while 300 is
// refused by the menu but goes through the converter in the main program.
TEST_F(UpgradeTest, StampByMenu) {
    const std::vector<std::string> codeSteps = {"Updating GL Accounts...", "Updating Deductions...",
                                                "Updating Paycodes...", ""};
    // Stamps below 219 add the year-to-date step in front. The employee-master step shows nothing
    // here, because the fixture's client already has the current layout.
    std::vector<std::string> ytdAndCodes = {"Updating Employees...", ""};
    ytdAndCodes.insert(ytdAndCodes.end(), codeSteps.begin(), codeSteps.end());
    struct Case {
        std::string stamp;
        // The newer menu.
        bool menuOpens;
        std::vector<std::string> menuMessages;
        std::vector<std::string> menuSteps;
        std::string menuStampAfter;
        // The main program.
        bool converterRuns;
        std::vector<std::string> mainMessages;
        bool mainEnds;
        std::string mainStampAfter;
    };
    // For the main program, V209 still needs the converter and V215 goes without it. V300 runs the
    // converter too, but lies above 232, so its stamp stays and no reminder is shown.
    const Case cases[] = {
        {"V000", false, {kUnsupported}, {}, "V000", true, {kReminder}, false, "V232"},
        {"short", false, {kUnsupported}, {}, "short", true, {kReminder}, false, "V232"},
        {"VABC", false, {kUnsupported}, {}, "VABC", true, {kReminder}, false, "V232"},
        {"V150", false, {kUnsupported}, {}, "V150", false, {kTooOld}, true, "V150"},
        {"V209", false, {kUnsupported}, {}, "V209", true, {kReminder}, false, "V232"},
        {"V215", true, {kAsk}, ytdAndCodes, "V232", false, {kReminder}, false, "V232"},
        {"V218", true, {kAsk}, ytdAndCodes, "V232", false, {kReminder}, false, "V232"},
        {"V224", true, {kAsk}, codeSteps, "V232", false, {kReminder}, false, "V232"},
        {"V229", true, {}, {}, "V232", false, {kReminder}, false, "V232"},
        {"V232", true, {}, {}, "V232", false, {}, false, "V232"},
        {"V233", true, {}, {}, "V233", false, {}, false, "V233"},
        {"V250", true, {}, {}, "V250", false, {}, false, "V250"},
        {"V275", true, {}, {}, "V275", false, {kUnsupportedFile}, true, "V275"},
        {"V281", false, {kUnsupported}, {}, "V281", false, {kUnsupportedFile}, true, "V281"},
        {"V300", false, {kUnsupported}, {}, "V300", true, {}, false, "V300"},
        {"V501", false, {kUnsupported}, {}, "V501", false, {kUnsupportedFile}, true, "V501"},
    };
    for (const Case& c : cases) {
        setStamp(folder, c.stamp);
        messages.clear();
        steps.clear();
        EXPECT_EQ(upgrade_checkStamp(), c.menuOpens) << c.stamp;
        EXPECT_EQ(messages.texts(), c.menuMessages) << c.stamp;
        EXPECT_EQ(steps, c.menuSteps) << c.stamp;
        EXPECT_EQ(stampOf(folder), c.menuStampAfter) << c.stamp;

        // The menu may have raised the stamp, so it is set again and the main program starts from
        // the same one.
        setStamp(folder, c.stamp);
        messages.clear();
        bool ran = false;
        DataVersionOutcome outcome = check_data_version([&] {
            ran = true;
            return 0;
        });
        EXPECT_EQ(ran, c.converterRuns) << c.stamp;
        EXPECT_EQ(messages.texts(), c.mainMessages) << c.stamp;
        EXPECT_EQ(outcome.endProgram, c.mainEnds) << c.stamp;
        EXPECT_EQ(outcome.exitCode, c.mainEnds ? 1 : 0) << c.stamp;
        EXPECT_EQ(stampOf(folder), c.mainStampAfter) << c.stamp;
    }
}

TEST_F(UpgradeTest, ConverterThatFailsLeavesTheStamp) {
    struct Case {
        int exitCode;
        bool leavesExitFile;
        bool ends;
        size_t messageCount;
    };
    // A converter that was not started gives -1 and no message, since the launcher has said why;
    // code 3 gives one message; code 0 with exit.tmp left does not end the program but keeps the
    // stamp from being written.
    const Case cases[] = {{-1, false, true, 0}, {3, false, true, 1}, {0, true, false, 0}};
    for (const Case& c : cases) {
        setStamp(folder, "V100");
        messages.clear();
        DataVersionOutcome outcome = check_data_version([&] {
            if (c.leavesExitFile)
                folder.write("exit.tmp", "");
            return c.exitCode;
        });
        EXPECT_EQ(outcome.endProgram, c.ends) << c.exitCode;
        EXPECT_EQ(outcome.converterLeftExit, c.leavesExitFile) << c.exitCode;
        EXPECT_EQ(messages.texts().size(), c.messageCount) << c.exitCode;
        EXPECT_EQ(stampOf(folder), "V100") << c.exitCode;
        EXPECT_FALSE(fs::exists(folder.file("exit.tmp")));
    }
    // Declining the conversion keeps the client as it was.
    setStamp(folder, "V218");
    messages.answer(AnswerCancel);
    EXPECT_FALSE(upgrade_checkStamp());
    EXPECT_EQ(stampOf(folder), "V218");
}

const char* const kConvertedTables = "1010000 2010000 2020000 0000000 2040000 5010000 1200000 \n"
                                      "0A|Union Dues|2300000 0B|Parking|2310000 \n"
                                      "01|Regular|YYYN 02|Vacation|NYYN ";

TEST_F(UpgradeTest, OldClientsRunExactlyTheirSteps) {
    struct Case {
        const char* stamp;
        bool ytd;
        bool master;
        bool codes;
    };
    // 224 is past the year-to-date step but still needs the other two, 218 lies below 219 and
    // needs all three, and 229 needs none, so only its stamp is raised.
    const Case cases[] = {
        {"V224", false, true, true}, {"V218", true, true, true}, {"V229", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        makeOldClient();
        setStamp(folder, c.stamp);
        steps.clear();
        messages.clear();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        ASSERT_TRUE(upgrade_checkStamp());
        std::string err = testing::internal::GetCapturedStderr();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(stampOf(folder), "V232");
        EXPECT_TRUE(fs::is_directory(folder.path() / "PAYARCHIVE.01" / "V225"));
        // The year-to-date and employee-master steps show the same text, so for 218 it comes twice
        // in a row.
        std::vector<std::string> expected;
        if (c.ytd)
            expected.insert(expected.end(), {"Updating Employees...", ""});
        if (c.master)
            expected.insert(expected.end(), {"Updating Employees...", ""});
        if (c.codes)
            expected.insert(expected.end(), {"Updating GL Accounts...", "Updating Deductions...",
                                             "Updating Paycodes...", ""});
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(cppEarnings("00001"), c.ytd ? "7460000" : "");
        EXPECT_EQ(cppEarnings("00002"), c.ytd ? "5000000" : "");

        if (c.master) {
            EXPECT_EQ(err, "Employee Master - Detected deleted record, skipping\n");
            EXPECT_NE(out.find("Employee Master"), std::string::npos);
            // The count covers the four records of the old file, the deleted one included, though
            // only three employees arrive.
            EXPECT_NE(out.find("[       4 Records]\n"), std::string::npos);
            EXPECT_TRUE(fs::exists(folder.path() / "PAYARCHIVE.01" / "V225" / "paymast.01"));
            EXPECT_TRUE(fs::exists(folder.path() / "PAYARCHIVE.01" / "V225" / "payidx.01"));
            auto staff = employees();
            ASSERT_EQ(staff.size(), 3u);
            // One old field can fill several new ones: 18.50/15.00 goes to fields 9 and 110, 4W
            // gives 4 with accrue Y, and the name is split while field 1 keeps it whole.
            const auto& smith = staff["00001"];
            EXPECT_EQ(smith[1], "SMITH, JOHN A");
            EXPECT_EQ(smith[105], "SMITH");
            EXPECT_EQ(smith[104], "JOHN");
            EXPECT_EQ(smith[106], "A");
            EXPECT_EQ(smith[3], "REGINA");
            EXPECT_EQ(smith[109], "SK");
            EXPECT_EQ(smith[5], "306-555-0101");
            EXPECT_EQ(smith[9], "18.50");
            EXPECT_EQ(smith[110], "15.00");
            EXPECT_EQ(smith[12], "4");
            EXPECT_EQ(smith[111], "Y");
            EXPECT_EQ(smith[6], "111111111");
            EXPECT_EQ(smith[2], "1 Grain Road");
            // Without a comma the first word is taken as the last name, and a seven-digit number
            // gets 000- in front.
            const auto& jones = staff["00002"];
            EXPECT_EQ(jones[105], "MARY");
            EXPECT_EQ(jones[104], "JONES");
            EXPECT_EQ(jones[109], "YT");
            EXPECT_EQ(jones[5], "000-555-1234");
            EXPECT_EQ(jones[12], "6");
            EXPECT_EQ(jones[111], "N");
            EXPECT_EQ(jones[112], "2");
            EXPECT_EQ(jones[110], "");
            const auto& chen = staff["00004"];
            EXPECT_EQ(chen[105], "CHEN");
            EXPECT_EQ(chen[104], "");
            EXPECT_EQ(chen[109], "BC");
            EXPECT_EQ(chen[5], "604-555-0199");
        } else {
            EXPECT_EQ(err, "");
            EXPECT_FALSE(fs::exists(folder.path() / "PAYARCHIVE.01" / "V225" / "paymast.01"));
        }

        if (c.codes) {
            EXPECT_EQ(codeTables(), kConvertedTables);
        } else {
            EXPECT_FALSE(fs::exists(folder.file("paydeduct.01")));
        }
        // The next case checks what is in the archive, so files of this one must not be there
        // still.
        fs::remove_all(folder.path() / "PAYARCHIVE.01");
    }
}

// The child dies after the first or the second of three converted records. The next start must
// convert from the old file again, with no employee lost or doubled.
TEST_F(UpgradeTest, KilledConversionStartsAgainFromTheOldFile) {
    for (long k : {1L, 2L}) {
        SCOPED_TRACE(k);
        makeOldClient();
        setStamp(folder, "V224");
        // Without this the child would inherit output still waiting in the buffers and could write
        // it a second time.
        fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UpgradeHooks dying;
            dying.pause = [](int) {};
            dying.recordConverted = [k](long count) {
                if (count == k)
                    raise(SIGKILL);
            };
            upgrade_setHooks(dying);
            upgrade_checkStamp();
            // Reached only when the kill never came; the child then leaves without running the
            // test program's exit handlers, and the WIFSIGNALED check fails.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        // The stamp is still the old one, which is what makes the next check start the conversion
        // again.
        EXPECT_EQ(stampOf(folder), "V224");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(upgrade_checkStamp());
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(stampOf(folder), "V232");
        auto staff = employees();
        EXPECT_EQ(staff.size(), 3u);
        for (const char* number : {"00001", "00002", "00004"})
            EXPECT_EQ(staff.count(number), 1u) << number;
        fs::remove_all(folder.path() / "PAYARCHIVE.01");
    }
}

TEST_F(UpgradeTest, ACodeTableConversionKilledAtAnyWriteIsDoneWholeAtTheNextStart) {
    auto oldClient = [&] {
        makeOldClient();
        CLISAM();
        setStamp(folder, "V228");
    };
    oldClient();
    // The first function sets the crash at write number at and starts the upgrade. The second runs
    // the upgrade again, expects the same tables as from an unbroken conversion, and sets up a new
    // old client for the next round.
    ASSERT_EQ(test_killAtEveryWrite(
                  [](long at) {
                      UpgradeHooks quick;
                      quick.pause = [](int) {};
                      upgrade_setHooks(quick);
                      isam_setCrashAt(at);
                      upgrade_checkStamp();
                  },
                  [&](long at, bool) {
                      testing::internal::CaptureStdout();
                      testing::internal::CaptureStderr();
                      EXPECT_TRUE(upgrade_checkStamp()) << at;
                      testing::internal::GetCapturedStdout();
                      testing::internal::GetCapturedStderr();
                      EXPECT_EQ(stampOf(folder), "V232") << at;
                      EXPECT_EQ(codeTables(), kConvertedTables) << "killed at write " << at;
                      CLISAM();
                      fs::remove_all(folder.path() / "PAYARCHIVE.01");
                      oldClient();
                  }),
              "");
}

TEST_F(UpgradeTest, TakenArchiveNameGetsAnother) {
    makeOldClient();
    setStamp(folder, "V225");
    fs::create_directories(folder.path() / "PAYARCHIVE.01" / "V225");
    // The file already in the archive has to keep its contents; the master archived now goes
    // beside it as paymast.01.1.
    folder.write("PAYARCHIVE.01/V225/paymast.01", "an earlier run's file");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // 225 converts without asking.
    upgrade_employeeMasterStep();
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(folder.read("PAYARCHIVE.01/V225/paymast.01"), "an earlier run's file");
    EXPECT_TRUE(fs::exists(folder.path() / "PAYARCHIVE.01" / "V225" / "paymast.01.1"));
    EXPECT_EQ(employees().size(), 3u);
}

TEST(UpgradeText, SplitName) {
    struct Case {
        const char* name;
        const char* last;
        const char* first;
        const char* initial;
    };
    // A dot turns into a space, so O. BRIEN ends up with two. With a single letter before the
    // comma, as in A, BOB, the text is not split but kept whole as the last name, and so is the
    // long remark without a comma.
    const Case cases[] = {
        {"SMITH, JOHN A", "SMITH", "JOHN", "A"},
        {"MARY JONES", "MARY", "JONES", ""},
        {"PRINCE", "PRINCE", "", ""},
        {"  LEE,ANN", "LEE", "ANN", ""},
        {"O. BRIEN, PAT", "O  BRIEN", "PAT", ""},
        {"A, BOB", "A, BOB", "", ""},
        {"OLD GUY - DO NOT USE", "OLD GUY - DO NOT USE", "", ""},
    };
    for (const Case& c : cases) {
        std::string last, first, initial;
        upgrade_splitName(c.name, last, first, initial);
        EXPECT_EQ(last, c.last) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(initial, c.initial) << c.name;
    }
}

TEST(UpgradeText, ProvinceCode) {
    const std::pair<const char*, const char*> cases[] = {
        {" British Columbia", "BC"},
        {" Sask.", "SK"},
        {" YUKON", "YT"},
        {"Alberta", "AB"},
        {"ont", "ON"},
        {"Quebec", "QC"},
        {"Manitoba", "MB"},
        {"New Brunswick", "NB"},
        {"Newfoundland", "NL"},
        {"Nova Scotia", "NS"},
        {"P.E.I.", "PE"},
        {"Prince Edward Island", "PE"},
        {"mb", "MB"},
        {"N.W.T.", ""},
        {"", ""},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(upgrade_provinceCode(text), code) << text;
}

TEST(UpgradeText, FormatPhone) {
    // Seven digits get 000-, ten are grouped as they are, eleven starting with 1 lose it, and five
    // give nothing. Thirteen or eight digits fit no form, so they come back without dashes.
    const std::pair<const char*, const char*> cases[] = {
        {"555-1234", "000-555-1234"},
        {"(123) 456-7890 ext 12", "123-456-7890"},
        {"1-123-456-7890", "123-456-7890"},
        {"12345", ""},
        {"", ""},
        {"123 456 78901 23", "1234567890123"},
        {"12345678", "12345678"},
    };
    for (const auto& [phone, formatted] : cases)
        EXPECT_EQ(upgrade_formatPhone(phone), formatted) << phone;
}

TEST(UpgradeText, HolidayPay) {
    struct Case {
        const char* field;
        const char* pay;
        const char* accrue;
        const char* exemptions;
    };
    // An empty field gives the pay as 0, not as an empty text; 4.5WX3 fills all three parts with
    // 4.5, Y and 3.
    const Case cases[] = {
        {"4W", "4", "Y", ""}, {"6X2", "6", "N", "2"}, {"", "0", "N", ""}, {"4.5WX3", "4.5", "Y", "3"}};
    for (const Case& c : cases) {
        HolidayPaySplit s = upgrade_splitHolidayPay(c.field);
        EXPECT_EQ(s.holidayPay, c.pay) << c.field;
        EXPECT_EQ(s.accrue, c.accrue) << c.field;
        EXPECT_EQ(s.exemptions, c.exemptions) << c.field;
    }
}

} // namespace

namespace {

// A shared hold is enough to turn away both the menu and the main program. After the release the
// same client, still at 215, is upgraded.
TEST_F(UpgradeTest, OpenClientIsNotUpgraded) {
    CClientLock program;
    ASSERT_TRUE(program.acquire(folder.dir(), "01", CClientLock::Shared));
    const char* refused = "Client 01 is open in another window, close it and try again";
    setStamp(folder, "V224");
    EXPECT_FALSE(upgrade_checkStamp());
    // The question comes before the lock is tried, so both texts appear, in that order.
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{kAsk, refused}));
    EXPECT_EQ(stampOf(folder), "V224");
    messages.clear();
    setStamp(folder, "V215");
    DataVersionOutcome outcome = check_data_version([] { return 0; });
    EXPECT_TRUE(outcome.endProgram);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{refused});
    EXPECT_EQ(stampOf(folder), "V215");
    program.release();
    EXPECT_TRUE(upgrade_checkStamp());
    EXPECT_EQ(stampOf(folder), "V232");
}

} // namespace
