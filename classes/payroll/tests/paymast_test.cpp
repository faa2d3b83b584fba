/*
 * Exercises the employee master and year-to-date files through two routes, the procedural calls
 * and the table classes, and expects both to see the same records. The fixture points the global
 * session and the path setup at a temporary folder, then creates the master there through the
 * table class under the numbers the procedural calls use. Tests that expect the program to end, or
 * that restrict file sizes, run that step in a child process and then inspect the shared files
 * from the parent.
 */
#include "datapath.h"
#include "isam.h"
#include "paymast.h"
#include "payytd.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "yeartodatefile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The employee master opened under the procedural kit numbers, created by the table class.
class EmployeeFiles : public CQOR_CtreeDB {
public:
    EmployeeFiles() {
        SetFile(PAYMAST_FILE, "paymast");
        SetFieldTable(&kEmployeeMasterRecord);
        AddKey(PAYMAST_ACCOUNT_KEY, &kEmployeeMasterRecord.keys[1], "Employee Account Key");
        AddKey(PAYMAST_NAME_KEY, &kEmployeeMasterRecord.keys[2], "Employee Name Key");
        // Each test starts in a new folder, so OpenFiles has to create the master rather than find
        // one.
        SetCreateWhenMissing(true);
    }
};

class PaymastTest : public ::testing::Test {
protected:
    // The session is saved before its base path is changed, and the folder and client are set
    // before the files are opened under them.
    void SetUp() override {
        saved = g_session;
        g_session.winBasePath = folder.path().string();
        MKN_SETUP(folder.dir().c_str(), "01");
        ASSERT_TRUE(files.OpenFiles(folder.dir().c_str(), "01"));
    }
    // Closes the files first, then puts the global session back so that later tests do not inherit
    // this folder's path.
    void TearDown() override {
        CLISAM();
        g_session = saved;
    }
    // Clearing the slots first keeps fields of an earlier employee out of the new one. The
    // argument 1 adds a record; tests pass 0 to rewrite the current one.
    void addEmployee(const char* number, const char* name) {
        paymast_record().clearSlots();
        std::strcpy(paymast_field(EMP_NUMBER), number);
        std::strcpy(paymast_field(EMP_NAME), name);
        paymast_saveRecord(1);
    }
    // Returns the lowest entry of an index. The buffer starts as zeros, so an index without
    // entries gives an empty string if the call writes nothing.
    std::string firstKey(int key) {
        char found[64] = {};
        FRSKEY(key, found);
        return found;
    }
    // Members are destroyed in reverse order, so files goes before the folder it lives in; keep
    // folder declared first.
    TempFolder folder;
    SessionEnvironment saved;
    EmployeeFiles files;
};

TEST_F(PaymastTest, EmployeeNumberIsStoredAndKeyedZeroPadded) {
    addEmployee("42", "Smith, Anna");
    EXPECT_EQ(firstKey(PAYMAST_ACCOUNT_KEY).substr(0, 5), "00042");
    long address = EQLKEY(PAYMAST_ACCOUNT_KEY, "00042");
    ASSERT_NE(address, 0);
    // The procedural read works on the current record, so the address found in the index is set
    // before the fields are unpacked.
    paymast_record().address = address;
    paymast_unpackFields(1);
    EXPECT_STREQ(paymast_field(EMP_NUMBER), "00042");
    EXPECT_STREQ(paymast_field(EMP_NAME), "Smith, Anna");

    // A rewrite finds its old key: renaming moves only the name entry.
    std::strcpy(paymast_field(EMP_NAME), "Jones, Anna");
    paymast_saveRecord(0);
    EXPECT_EQ(EQLKEY(PAYMAST_ACCOUNT_KEY, "00042"), address);
    EXPECT_EQ(firstKey(PAYMAST_NAME_KEY).substr(0, 11), "Jones, Anna");
    // Still one record: the rewrite went to the same address instead of adding a second.
    EXPECT_EQ(DATENT(PAYMAST_FILE), 1);

    // The table class reads the same record.
    ASSERT_EQ(files.FindKey(PAYMAST_ACCOUNT_KEY, "00042"), address);
    files.ReadRecord(2);
    // The two routes differ in form: the table class gives the number without its leading zeros,
    // where paymast_field gave 00042.
    EXPECT_STREQ(files.GetField(EMP_NUMBER), "42");

    paymast_deleteRecord();
    EXPECT_EQ(EQLKEY(PAYMAST_ACCOUNT_KEY, "00042"), 0);
    EXPECT_EQ(DATENT(PAYMAST_FILE), 0);
}

// In the fifth place of the stored date, C reads as 2 and D as 3, so 0315C4 becomes 031524. The
// letters A and B, and plain digits, come back unchanged.
TEST_F(PaymastTest, DecadeLetterOfTheBirthDate) {
    struct Case {
        const char* stored;
        const char* read;
    };
    const Case cases[] = {{"0315C4", "031524"},
                          {"0315D1", "031531"},
                          {"0315A9", "0315A9"},
                          {"0315B2", "0315B2"},
                          {"031587", "031587"}};
    for (const Case& c : cases) {
        // Each case adds and deletes the same employee 7, since the number is a unique key and a
        // leftover record would stop the next add.
        addEmployee("7", "Birth");
        std::strcpy(paymast_field(EMP_DATE_OF_BIRTH), c.stored);
        paymast_saveRecord(0);
        paymast_unpackFields(1);
        EXPECT_STREQ(paymast_field(EMP_DATE_OF_BIRTH), c.read) << c.stored;
        paymast_deleteRecord();
    }
}

TEST_F(PaymastTest, DuplicateEmployeeNumberEndsTheProgramAndLeavesNoRecord) {
    addEmployee("42", "First");
    // The number 42 was stored as 00042, so the padded form collides with it. EXPECT_EXIT runs the
    // add in a child process, which lets the parent count the records afterwards.
    EXPECT_EXIT(addEmployee("00042", "Second"), ::testing::ExitedWithCode(1), "Could not Add Key");
    EXPECT_EQ(DATENT(PAYMAST_FILE), 1);
}

TEST_F(PaymastTest, AFullDiskEndsTheSaveWithItsOwnErrorCodeAndLeavesNoRecord) {
    // Files of every size up to a few pages: the write that finds no room falls on another step
    // of the save for each. Saved through the procedural path and through the table class.
    int refused = 0;
    for (int n = 0; n < 120; ++n) {
        const std::string number = std::to_string(90000 + n);
        // Switches route every two rounds: 0 and 1 are procedural, 2 and 3 use the table class, 4
        // and 5 are procedural again.
        const bool table = n / 2 % 2 == 1;
        const std::string report = folder.file("report.txt");
        pid_t child = fork();
        if (child == 0) {
            // Standard error goes to a file so that the parent can read the child's message. It is
            // opened before the limit is set, and being short it still fits under it.
            int out = open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            dup2(out, 2);
            // No file may grow: the next page any of them needs is refused, as on a full disk.
            uintmax_t largest = 0;
            for (const auto& e : std::filesystem::directory_iterator(folder.path()))
                largest = std::max(largest, std::filesystem::file_size(e.path()));
            // By default a write past the limit kills the process with this signal; ignored, the
            // write fails with an error that the save has to handle.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{static_cast<rlim_t>(largest), RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
            if (table) {
                files.ClearFields();
                files.SetField(EMP_NUMBER, number.c_str());
                files.SetField(EMP_NAME, std::string(50, 'T').c_str());
                files.WriteRecord(true);
            } else {
                addEmployee(number.c_str(), std::string(50, 'F').c_str());
            }
            // Leaves without destructors or exit handlers, because the fixture and its folder
            // still belong to the parent.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Death by a signal would also be an ending, but not the orderly error exit that is
        // wanted.
        ASSERT_TRUE(WIFEXITED(status)) << n;
        // The parent looks in the index itself, so the exit status and the file contents must
        // agree.
        const bool saved = EQLKEY(PAYMAST_ACCOUNT_KEY, number.c_str()) != 0;
        if (WEXITSTATUS(status) == 0) {
            EXPECT_TRUE(saved) << n;
        } else {
            ++refused;
            EXPECT_NE(folder.read("report.txt").find("Error Code : 38"), std::string::npos)
                << n << ": " << folder.read("report.txt");
            EXPECT_FALSE(saved) << n;
            // The limit applied only to the child, so the parent can add the same number now. A
            // leftover key from the failed save would make this add fail, and the files keep
            // growing for later rounds.
            addEmployee(number.c_str(), "Room");
        }
        // Saved by either process, each round leaves exactly one more record: 1 after round 0, 120
        // after round 119.
        EXPECT_EQ(DATENT(PAYMAST_FILE), n + 1);
    }
    // Without a single refusal the loop would have shown nothing about a full disk.
    EXPECT_GT(refused, 0);
}

TEST_F(PaymastTest, RecordSizeMessages) {
    // The fixture's master is closed first, so that its file number can be used for one with
    // 1000-byte records.
    CLISAM();
    CREDAT(PAYMAST_FILE, folder.file("short.01").c_str(), 1000, 8192, 3);
    {
        // Messages are collected only inside this block; the exit checks below look for their text
        // on standard error.
        ScriptedMessages messages;
        EXPECT_EQ(paymast_checkRecordSize(0), -1);
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0],
                  "Employee record Size is Incorrect (Actual:1000)(Expected:1473)\n\nCall Tessaly Data");
    }
    EXPECT_EXIT(paymast_checkRecordSize(1), ::testing::ExitedWithCode(1), "Employee record Size");
    CREDAT(PAYYTD_FILE, folder.file("ytdshort.01").c_str(), 1000, 8192, 3);
    EXPECT_EXIT(payytd_checkRecordSize(), ::testing::ExitedWithCode(1),
                "YTD record Size is Incorrect \\(1000\\)\\(1011\\)");
}

TEST_F(PaymastTest, YearToDateProceduralAndTableClassAgree) {
    payytd_openOrCreate();
    payytd_record().clearSlots();
    std::strcpy(payytd_field(YTD_EMPLOYEE), "42");
    std::strcpy(payytd_field(YTD_GROSS), "1234.56");
    payytd_saveRecord(1);

    CYearToDateFile ytd;
    ASSERT_TRUE(ytd.OpenFiles("", ""));
    ASSERT_NE(ytd.FindEmployee("42"), 0);
    ytd.ReadRecord(1);
    EXPECT_DOUBLE_EQ(ytd.GetFieldDouble(YTD_GROSS), 1234.56);
    // The procedural save padded 42 to 00042, and here the table class returns the stored form.
    EXPECT_STREQ(ytd.GetField(YTD_EMPLOYEE), "00042");
    ytd.CloseFiles();

    // A prior year's pair, created here by hand as the year-end close leaves it.
    CYearToDateFile prior(2025, 40, 41);
    {
        // Only maker may create files. It is closed before prior opens the same pair, so prior has
        // to find what is on disk.
        CYearToDateFile maker(2025, 40, 41);
        maker.SetCreateWhenMissing(true);
        ASSERT_TRUE(maker.OpenFiles("", ""));
        maker.ClearFields();
        maker.SetField(YTD_EMPLOYEE, "00042");
        maker.SetField(YTD_GROSS, "99.00");
        ASSERT_TRUE(maker.WriteRecord(true));
        maker.CloseFiles();
    }
    EXPECT_TRUE(std::filesystem::exists(folder.file("payytd-2025.01")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("payydx-2025.01")));
    ASSERT_TRUE(prior.OpenFiles("", ""));
    ASSERT_NE(prior.FindEmployee("42"), 0);
    prior.ReadRecord(1);
    EXPECT_DOUBLE_EQ(prior.GetFieldDouble(YTD_GROSS), 99.0);
    prior.SetField(YTD_GROSS, "100.00");
    ASSERT_TRUE(prior.WriteRecord(false));
    prior.CloseFiles();
}

} // namespace
