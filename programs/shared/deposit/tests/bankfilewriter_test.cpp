// Dates, creation numbers, refusals and the return report of the bank file writers.

#include "bankfixture.h"
#include "cpa005writer.h"
#include "datapath.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "std152writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// JulianDay is checked alone first, then through whole files of both formats, since each format
// writes the same day in a field of its own.
TEST(BankFileDates, DayOfTheYearAndDateFields) {
    struct Case {
        const char* date;
        int day;
    };
    // The fifth character is the decade, as a letter from A for 2000 or as a plain digit: C4 is
    // 2024 and 99 is 1999. 1 March is 31 + 29 + 1 = 61 in a leap year, else 60. 29 February 1999
    // is no real date and still gives 31 + 29 = 60.
    const Case cases[] = {{"0301C4", 61}, {"0301C3", 60}, {"1231C4", 366}, {"0101C5", 1},
                          {"0301A0", 61}, {"1231C3", 365}, {"022999", 60}};
    for (const Case& c : cases)
        EXPECT_EQ(CBankFileWriter::JulianDay(c.date), c.day) << c.date;

    // 31 December 2024 in both formats' date fields.
    TempFolder folder;
    std::string settings = writeBankSettings(folder, bankSettings());
    for (bool std152 : {false, true}) {
        std::unique_ptr<CBankFileWriter> writer;
        if (std152)
            writer = std::make_unique<CStd152Writer>();
        else
            writer = std::make_unique<CCpa005Writer>();
        // With the test flag set, the header is accepted though no creation number was given.
        writer->testFlag = 1;
        ASSERT_TRUE(writer->ReadSettings(settings.c_str()));
        writer->SetDates("1231C4", "1231C4");
        std::string path = folder.file("dated");
        ASSERT_TRUE(writer->OpenOutput(path.c_str()));
        ASSERT_TRUE(writer->WriteHeader());
        // This must be a writable array, not a literal, because WriteItem writes into it. It
        // returns the amount in cents, 500 for 5.00.
        char date[] = "1231C4";
        ASSERT_EQ(writer->WriteItem(5.0, "004", "12345", "1", date, "A", "E:1"), 500);
        EXPECT_STREQ(date, "123124") << "the decade letter is turned into its digit in the caller's buffer";
        ASSERT_TRUE(writer->WriteTrailer() && writer->CloseOutput());
        std::string bytes = readBytes(path);
        expectRecords(bytes, std152 ? CStd152Writer::kRecordLength : CCpa005Writer::kRecordLength, "dated");
        // Day 366 of 2024 is 2024366 here. Header offsets start after the 25-byte transmission
        // line, and the first detail record starts 154 bytes further on.
        if (std152) {
            EXPECT_EQ(bytes.substr(25 + 54, 7), "2024366");
            EXPECT_EQ(bytes.substr(25 + 154 + 86, 7), "2024366");
        } else {
            // This format writes 0YYDDD, so the same day is 024366. The second check skips the A
            // record (1466), the C record's prefix (24) and 13 characters of the first segment.
            EXPECT_EQ(bytes.substr(25 + 24, 6), "024366");
            EXPECT_EQ(bytes.substr(25 + 1466 + 24 + 13, 6), "024366");
        }
    }
}

// The file holds the next number to use. The call returns that number and, when the second
// argument is true, stores the one after it. With false it only reads.
TEST(BankFileCreationNumber, UsesAdvancesAndCycles) {
    TempFolder folder;
    std::string path = folder.file("autofc.01");
    CCpa005Writer writer;

    // 9998 is the last number of the cycle: it is given out and 0001 is stored, so 9999 does not
    // come up.
    folder.write("autofc.01", "9998\n");
    EXPECT_EQ(writer.NextFileCreationNumber(path.c_str(), true), "9998");
    EXPECT_EQ(writer.FileCreationField(), "9998");
    EXPECT_EQ(folder.read("autofc.01"), "0001\n");
    EXPECT_EQ(writer.NextFileCreationNumber(path.c_str(), true), "0001");
    EXPECT_EQ(folder.read("autofc.01"), "0002\n");
    EXPECT_EQ(writer.NextFileCreationNumber(path.c_str(), false), "0002");
    EXPECT_EQ(folder.read("autofc.01"), "0002\n");

    // A missing file starts at 0001.
    std::filesystem::remove(path);
    // Even without advancing, a missing file is created, holding the 0001 just returned. With true
    // it would hold 0002.
    EXPECT_EQ(writer.NextFileCreationNumber(path.c_str(), false), "0001");
    EXPECT_EQ(folder.read("autofc.01"), "0001\n");
    std::filesystem::remove(path);
    EXPECT_EQ(writer.NextFileCreationNumber(path.c_str(), true), "0001");
    EXPECT_EQ(folder.read("autofc.01"), "0002\n");
    // The number file is alone in its folder, so the update leaves no temporary file beside it.
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"autofc.01"});

    // A test file never touches it.
    std::filesystem::remove(path);
    // The file was just removed, so its absence afterwards shows that a test run neither reads nor
    // creates it.
    writer.testFlag = 1;
    EXPECT_EQ(writer.NextFileCreationNumber(path.c_str(), true), "TEST");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Runs the check in a child process without root's rights (a folder's mode refuses nothing to
// root, and CI runs as root); the child's exit code says whether the check held. The child is a
// plain fork, so it checks this test's own folder, which the parent removes.
void expectWithoutRoot(const TempFolder& folder, const std::function<bool()>& check) {
    // Once the child has given up root it is a stranger to this folder, so everyone must be able
    // to enter it and create files there.
    chmod(folder.path().c_str(), 0777);
    // The group goes before the user, since a process that has left root can no longer change its
    // group. Exit code 2 means the rights could not be dropped, 1 that the check failed. _exit
    // skips destructors, so the child does not remove the folder that the parent still owns.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(2);
            _exit(check() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A number that cannot be stored must not be used, or the next file would carry it again. The call
// returns an empty string, and the refusal sticks: the header and the close fail after it.
TEST(BankFileCreationNumber, UnwritableFolderStopsTheFile) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("locked"));
    // The mode lets the child look into the folder but not create anything there.
    chmod(folder.file("locked").c_str(), 0555);
    std::string settings = writeBankSettings(folder, bankSettings());
    // The child reads the settings as another user, so they must be readable by everyone.
    chmod(settings.c_str(), 0644);
    expectWithoutRoot(folder, [&] {
        CCpa005Writer writer;
        std::string out = folder.file("bank.out");
        std::string fc = folder.file("locked/autofc.01");
        bool ok = writer.ReadSettings(settings.c_str()) && writer.OpenOutput(out.c_str());
        ok = ok && writer.NextFileCreationNumber(fc.c_str(), true).empty();
        ok = ok && writer.Error() == "Could not create file creation number file " + fc;
        ok = ok && !writer.WriteHeader() && !writer.CloseOutput();
        // The output was already open when the refusal came, yet neither bank.out nor a temporary
        // file may remain.
        return ok && folderNames(folder) == std::vector<std::string>{"locked", "paydepinfo.01"} &&
               std::filesystem::is_empty(folder.file("locked"));
    });
}

// An existing file that cannot be read must not be taken for a missing one, which would restart at
// 0001 and repeat numbers already used.
TEST(BankFileCreationNumber, UnreadableFileIsNotReplaced) {
    TempFolder folder;
    folder.write("autofc.01", "0042\n");
    // Write-only: reading fails while writing would succeed, so only the writer's own check
    // protects the 0042.
    chmod(folder.file("autofc.01").c_str(), 0200);
    expectWithoutRoot(folder, [&] {
        CCpa005Writer writer;
        std::string fc = folder.file("autofc.01");
        return writer.NextFileCreationNumber(fc.c_str(), true).empty() &&
               writer.Error() == "Could not create file creation number file " + fc;
    });
    // Reading rights come back so that the parent can look at the contents even when it does not
    // run as root.
    chmod(folder.file("autofc.01").c_str(), 0600);
    EXPECT_EQ(folder.read("autofc.01"), "0042\n");
}

TEST(BankFileCreationNumber, SingleClientTakesItAtEveryHeader) {
    TempFolder folder;
    MKN_SETUP(folder.dir().c_str(), "01");
    auto lines = bankSettings();
    std::string settings = writeBankSettings(folder, lines);
    folder.write("autofc.01", "0041\n");
    // Each round has a new writer, so the number can pass from the first to the second only
    // through the file: 0041 is used and 0042 stored, then 0042 is used and 0043 stored.
    for (auto [expected, next] : {std::pair{"0041", "0042\n"}, std::pair{"0042", "0043\n"}}) {
        CCpa005Writer writer;
        writer.SetDates("0301C4", "0315C4");
        ASSERT_TRUE(writer.ReadSettings(settings.c_str()));
        writer.SetSingleClientProfile();
        std::string out = folder.file("single.out");
        ASSERT_TRUE(writer.OpenOutput(out.c_str()));
        ASSERT_TRUE(writer.WriteHeader()) << writer.Error();
        // The number has already advanced after the header, before any payment is written or the
        // file is closed.
        EXPECT_EQ(readBytes(folder.file("autofc.01")), next);
        char date[] = "0315C4";
        ASSERT_GT(writer.WriteItem(1.0, "004", "12345", "1", date, "A", "E:1"), 0);
        ASSERT_TRUE(writer.WriteTrailer() && writer.CloseOutput());
        EXPECT_EQ(readBytes(out).substr(0, 24), "A000000001" + lines[2] + expected);
        expectRecords(readBytes(out), CCpa005Writer::kRecordLength, "single client");
    }
    // Common file control reads the data folder's autofc.cmn.
    lines[12] = "Y";
    settings = writeBankSettings(folder, lines);
    CCpa005Writer writer;
    ASSERT_TRUE(writer.ReadSettings(settings.c_str()));
    writer.SetSingleClientProfile();
    EXPECT_EQ(writer.SingleClientCreationNumberPath(), folder.dir() + "autofc.cmn");
    EXPECT_EQ(writer.SingleClientCreationNumber(false), "0001");
    writer.testFlag = 1;
    EXPECT_EQ(writer.SingleClientCreationNumber(true), "TEST");
    EXPECT_EQ(readBytes(folder.file("autofc.cmn")), "0001\n");
}

TEST(BankFileCreationNumber, SingleClientWarnsOfACommonNumberNotSet) {
    TempFolder folder;
    MKN_SETUP(folder.dir().c_str(), "01");
    // g_session is global, so its values are kept here and put back at the end for the tests that
    // follow.
    SessionEnvironment saved = g_session;
    g_session.payPath = folder.path().string();
    g_session.payClient = "01";
    g_session.payAlone = 0;
    folder.write("pysetup.inf", "ADEP_COMMON_FC 01\n");
    struct Case {
        const char* line12;
        int payAlone;
        bool warned;
    };
    const Case cases[] = {{"N", 0, true}, {"Y", 0, false}, {"N", 1, false}};
    for (const Case& c : cases) {
        auto lines = bankSettings();
        lines[12] = c.line12;
        std::string settings = writeBankSettings(folder, lines);
        g_session.payAlone = c.payAlone;
        // Made anew for each case, so a message from an earlier row is not counted.
        ScriptedMessages messages;
        CCpa005Writer writer;
        ASSERT_TRUE(writer.ReadSettings(settings.c_str()));
        writer.SetSingleClientProfile();
        // 0001 in every row, since false does not advance the number.
        EXPECT_EQ(writer.SingleClientCreationNumber(false), "0001");
        if (c.warned) {
            ASSERT_EQ(messages.shown().size(), 1u) << c.line12;
            EXPECT_EQ(messages.shown()[0].text,
                      "Warning.. common file control settings doesn't match.\n\nPlease contact Tessaly Data");
            EXPECT_EQ(messages.shown()[0].caption, "Deprecated Setting");
        } else {
            EXPECT_TRUE(messages.shown().empty()) << c.line12 << " " << c.payAlone;
        }
    }
    g_session = saved;
}

// Each bad input: its message, nothing at the path and no temporary file left.
TEST(BankFileRefusals, BadInputWritesNothing) {
    // message is compared whole, so a change of wording in a writer must be made here too.
    struct Case {
        const char* name;
        bool std152;
        TestPayment payment;
        std::map<int, std::string> changes;
        bool singleClient;
        const char* message;
    };
    // Several rows sit just past a limit: 13 digits where the fixture's 12-digit account passes,
    // 19 where the 152 format has 18, and 100,000,000.00, one cent above the largest amount. The
    // literal after \xD7 is split because a hex escape would otherwise take in the 4 that follows.
    const Case cases[] = {
        {"letter in account", false, {1.0, "004", "12345", "12A4567", "A", "E:9"}, {}, false,
         "Account Number \"12A4567\" not valid for E:9"},
        {"13-digit account", false, {1.0, "004", "12345", "1234567890123", "A", "E:9"}, {}, false,
         "Account Number \"1234567890123\" not valid for E:9"},
        {"19-digit account, 152", true, {1.0, "004", "12345", "1234567890123456789", "A", "E:9"}, {}, false,
         "Account Number \"1234567890123456789\" not valid for E:9"},
        {"4-digit transit", false, {1.0, "004", "1234", "1", "A", "E:9"}, {}, false,
         "Transit Number \"1234\" not valid for E:9"},
        {"5-digit institution", true, {1.0, "12345", "12345", "1", "A", "E:9"}, {}, false,
         "Institution Number \"12345\" not valid for E:9"},
        {"amount too large", false, {100000000.00, "004", "12345", "1", "A", "E:9"}, {}, false,
         "Amount 100,000,000.00 too large for the bank file for E:9"},
        {"tab in payee", false, {1.0, "004", "12345", "1", "A\tB", "E:9"}, {}, false,
         "Payee Name \"A\tB\" holds a character the bank cannot read, for E:9"},
        {"euro in payee", true, {1.0, "004", "12345", "1", "A \x80", "E:9"}, {}, false,
         "Payee Name \"A \x80\" holds a character the bank cannot read, for E:9"},
        {"multiplication sign in company", false, {1.0, "004", "12345", "1", "A", "E:9"}, {{3, "ACME 2\xD7" "4"}},
         false, "Client Name \"ACME 2\xD7" "4\" of the bank settings holds a character the bank cannot read"},
        {"two-digit code, single client", false, {1.0, "004", "12345", "1", "A", "E:9"}, {{5, "20"}}, true,
         "Transaction Code must be 3 digits"},
        {"negative amount", false, {-5.00, "004", "12345", "1", "A", "E:9"}, {}, false,
         "Deposit amount not positive for E:9"},
        {"zero amount", true, {0.00, "004", "12345", "1", "A", "E:9"}, {}, false,
         "Deposit amount not positive for E:9"},
        {"zero amount, single client", false, {0.00, "004", "12345", "1", "A", "E:9"}, {}, true,
         "Deposit amount not positive for E:9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        MKN_SETUP(folder.dir().c_str(), "01");
        auto lines = bankSettings();
        lines[16] = "Y";
        for (const auto& [line, value] : c.changes)
            lines[line] = value;
        std::string settings = writeBankSettings(folder, lines);
        std::unique_ptr<CBankFileWriter> writer;
        if (c.std152)
            writer = std::make_unique<CStd152Writer>();
        else
            writer = std::make_unique<CCpa005Writer>();
        writer->testFlag = 1;
        std::string path = folder.file("bank.out");
        writer->SetDates("0301C4", "0315C4");
        // Rows with a bad settings line get through here as well: the refusal comes at the header
        // or later, not on reading.
        ASSERT_TRUE(writer->ReadSettings(settings.c_str()));
        // The cast holds because the single-client rows all use the CPA writer.
        if (c.singleClient)
            static_cast<CCpa005Writer&>(*writer).SetSingleClientProfile();
        ASSERT_TRUE(writer->OpenOutput(path.c_str()));
        // whole stands first in the steps below, so after a refusal no further item is written.
        bool whole = writer->WriteHeader();
        char date[] = "0315C4";
        // A good payment first: a refusal later in the file still leaves nothing.
        whole = whole && writer->WriteItem(10.0, "004", "12345", "1", date, "GOOD", "E:1") == 1000;
        whole = whole && writer->WriteItem(c.payment.amount, c.payment.institution, c.payment.transit,
                                           c.payment.account, date, c.payment.payee, c.payment.reference) > 0;
        // Here the call stands first, so the trailer and the close run even after a refusal. They
        // must fail as well and leave the first message in Error().
        whole = writer->WriteTrailer() && whole;
        whole = writer->CloseOutput() && whole;
        EXPECT_FALSE(whole);
        EXPECT_TRUE(writer->Refused());
        EXPECT_EQ(writer->Error(), c.message);
        EXPECT_EQ(folderNames(folder), std::vector<std::string>{"paydepinfo.01"});
    }
}

// Each payment is 9,999,999,999 cents. 10,000 of them make 99,999,999,990,000, which still has 14
// digits, and one more makes 100,009,999,989,999, which has 15.
TEST(BankFileRefusals, TotalTooLargeForItsField) {
    // 10,001 payments of the largest amount pass 14 digits of cents.
    TempFolder folder;
    std::string settings = writeBankSettings(folder, bankSettings());
    CCpa005Writer writer;
    writer.testFlag = 1;
    writer.SetDates("0301C4", "0315C4");
    ASSERT_TRUE(writer.ReadSettings(settings.c_str()));
    std::string path = folder.file("bank.out");
    ASSERT_TRUE(writer.OpenOutput(path.c_str()));
    ASSERT_TRUE(writer.WriteHeader());
    long long cents = 0;
    int written = 0;
    for (int i = 1; i <= 10001; ++i) {
        char date[] = "0315C4";
        std::string reference = "E:" + std::to_string(i);
        cents = writer.WriteItem(99999999.99, "004", "12345", "1", date, "A", reference.c_str());
        // Zero is the refusal, since an accepted payment returns its positive amount in cents.
        if (cents == 0)
            break;
        ++written;
    }
    EXPECT_EQ(written, 10000);
    EXPECT_EQ(writer.Error(), "Total of the bank file too large at E:10001");
    // An item refused for the total spoils the whole file: the 10,000 payments already written are
    // dropped too.
    EXPECT_FALSE(writer.WriteTrailer());
    EXPECT_FALSE(writer.CloseOutput());
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"paydepinfo.01"});
}

// Output is kept apart from its final path until CloseOutput succeeds, so an abandoned run leaves
// the previous file as it was.
TEST(BankFileOutput, NothingAtThePathUntilClosed) {
    TempFolder folder;
    std::string settings = writeBankSettings(folder, bankSettings());
    std::string path = folder.file("bank.out");
    folder.write("bank.out", "the previous file\n");
    {
        CCpa005Writer writer;
        writer.testFlag = 1;
        writer.SetDates("0301C4", "0315C4");
        ASSERT_TRUE(writer.ReadSettings(settings.c_str()));
        ASSERT_TRUE(writer.OpenOutput(path.c_str()));
        ASSERT_TRUE(writer.WriteHeader());
        ASSERT_TRUE(writer.WriteTrailer());
        // The trailer is written and the content complete, yet the old file is still there: only
        // the close replaces it.
        EXPECT_EQ(folder.read("bank.out"), "the previous file\n");
        // Destroyed before CloseOutput: the file was never finished.
    }
    EXPECT_EQ(folder.read("bank.out"), "the previous file\n");
    // The destructor has also removed the unfinished output.
    EXPECT_EQ(folderNames(folder), (std::vector<std::string>{"bank.out", "paydepinfo.01"}));

    CCpa005Writer writer;
    EXPECT_FALSE(writer.ReadSettings(folder.file("missing").c_str()));
    // A missing folder is reported as a failure when the output is opened, not later at the close.
    EXPECT_FALSE(writer.OpenOutput(folder.file("no/such/folder/bank.out").c_str()));
}

TEST(BankFileSettings, LinesAndVariants) {
    TempFolder folder;
    struct Case {
        const char* bank;
        int variant;
    };
    // Four names have a variant of their own, and a name not among them, even an empty one, falls
    // to 0. "Other" is one of the four, not the fallback.
    const Case cases[] = {{"ATB", 1}, {"CIBC", 2}, {"Montreal", 3}, {"Other", 4},
                          {"Royal", 0}, {"RBCSTD", 0}, {"Head Office", 0}, {"", 0}};
    for (const Case& c : cases) {
        auto lines = bankSettings();
        lines[1] = c.bank;
        // A transaction code of 0 is read as 200, whatever the bank.
        lines[5] = "0";
        std::string settings = writeBankSettings(folder, lines);
        CCpa005Writer writer;
        ASSERT_TRUE(writer.ReadSettings(settings.c_str()));
        EXPECT_EQ(writer.BankVariant(), c.variant) << c.bank;
        EXPECT_EQ(writer.creditTransactionCode, 200) << c.bank;
        EXPECT_EQ(writer.Setting(17), "9876543210");
    }
    // A short file reads its missing lines as empty.
    folder.write("short", "Royal\n123\n");
    CCpa005Writer writer;
    ASSERT_TRUE(writer.ReadSettings(folder.file("short").c_str()));
    EXPECT_EQ(writer.Setting(2), "123");
    EXPECT_EQ(writer.Setting(18), "");
}

} // namespace
