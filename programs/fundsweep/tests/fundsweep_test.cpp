// The multi-store deposit program without a window: settings, store states, sign-off.
#include "banktransfer.h"
#include "datetext.h"
#include "depositrun.h"
#include "isam.h"
#include "scriptedmessages.h"
#include "session.h"
#include "storefixture.h"
#include "testftps.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Noon keeps the calendar day stable if a clock change shifts the hour, and -1 lets mktime work
// out daylight saving itself. The year counts from 1900 and the month from 0, so 20 January 2026
// becomes 126, 0 and 20.
time_t at(int year, int month, int day) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return mktime(&t);
}

// Gives each test a fixed date and its own current folder, so that relative file names stay inside
// it. TearDown goes back to the saved folder before work is destroyed, so the process is not left
// standing in it.
class FundsweepTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Today is 20 January 2026 in all these tests. The ages of batch files and the header's
        // date depend on it.
        date_setNow(at(2026, 1, 20));
        saved = fs::current_path();
        fs::current_path(work.path());
    }
    void TearDown() override {
        fs::current_path(saved);
        date_setNow(0);
    }
    // A run of the mode with stores 1 to 3 (payroll) or the given members.
    std::unique_ptr<CDepositRun> openRun(char mode, const std::vector<int>& members = {1, 2, 3}) {
        auto run = std::make_unique<CDepositRun>(mode);
        EXPECT_TRUE(run->Open());
        // The store list is written first and loaded afterwards, because the settings object keeps
        // what the last load read. Status 0 stands for a process that is not signed off yet.
        run->settingsFile.PutText(run->settings.storeListKey(), StoreFixture::members(members).c_str());
        run->settings.depositSettings_load();
        run->startDate = date_today();
        run->status = 0;
        return run;
    }
    TempFolder work;
    StoreFixture fixture;
    fs::path saved;
};

// Loads a payroll run and then a payables run, as the two modes use different store lists, store
// names and transaction codes.
TEST_F(FundsweepTest, SettingsLoadMembersBankSettingsAndConsolidation) {
    auto run = openRun('P', {1, 3, 120, 499});
    const CDepositSettings& s = run->settings;
    ASSERT_EQ(s.configured.size(), 4u);
    EXPECT_EQ(s.configured[0].text, "01");
    EXPECT_EQ(s.configured[0].name, "North Store");
    EXPECT_EQ(s.configured[2].text, "120");
    EXPECT_EQ(s.configured[2].name, "Far Store");
    // Store 499 has no name on file. It remains a member with an empty name instead of being
    // dropped.
    EXPECT_EQ(s.configured[3].name, "");
    // The list has a fixed length of 500 characters however many stores are members; here there
    // are two.
    EXPECT_EQ(StoreFixture::members({1, 120}).size(), 500u);
    EXPECT_FALSE(s.format152);
    EXPECT_FALSE(s.bankConnection);
    EXPECT_EQ(s.uploadPath, "/");
    EXPECT_EQ(s.consolidateType, 'N');
    EXPECT_EQ(s.writer.Setting(3), "HEAD OFFICE LTD");

    auto ap = std::make_unique<CDepositRun>('A');
    // The payroll run is destroyed before the payables run opens, so the two do not hold the files
    // at the same time.
    run.reset();
    ASSERT_TRUE(ap->Open());
    ap->settingsFile.PutText("APStoreList", StoreFixture::members({2}).c_str());
    ap->settingsFile.PutText("ConType", "S");
    ap->settingsFile.PutText("NoDepAcctSetup", "Y");
    ap->settingsFile.PutText("NoDepAcct", "Local|00011|003|12345");
    ap->settings.depositSettings_load();
    ASSERT_EQ(ap->settings.configured.size(), 1u);
    EXPECT_EQ(ap->settings.configured[0].name, "East Store AP");
    EXPECT_EQ(ap->settings.writer.creditTransactionCode, 700);
    EXPECT_TRUE(ap->settings.bankConnection);
    EXPECT_TRUE(ap->settings.localConfigured);
    // The second part, the transit, is empty. Parsing such a line switches off the local account
    // that was configured a moment ago.
    ap->settings.localAccount_parse("Local||003|12345");
    EXPECT_FALSE(ap->settings.localConfigured);
    // A default settings object refuses the complete line that the payables run accepted, so the
    // line alone does not turn the local account on.
    CDepositSettings payroll;
    payroll.localAccount_parse("Local|00011|003|12345");
    EXPECT_FALSE(payroll.localConfigured);
}

// Checks the parser's limits and the list's way back to text, which is written from the shortened
// values and not from the input.
TEST_F(FundsweepTest, ConsolidationListParse) {
    CDepositSettings s;
    // In the first line the empty part between two bars is skipped, so the transit is still 00011.
    // The second line starts with a bar and is dropped, as is the blank line. The third shows the
    // lengths kept: 25 characters of description, 5 of transit, 4 of institution and 18 of
    // account.
    ASSERT_TRUE(s.consolidateList_parse("Rent||00011|003|1234\n|skipped|1|2|3\n\nA very long description over "
                                        "25|1234567|12345|12345678901234567890\n"));
    ASSERT_EQ(s.accounts.size(), 2u);
    EXPECT_EQ(s.accounts[0].description, "Rent");
    EXPECT_EQ(s.accounts[0].transit, "00011");
    EXPECT_EQ(s.accounts[0].account, "1234");
    EXPECT_EQ(s.accounts[1].description, "A very long description o");
    EXPECT_EQ(s.accounts[1].transit, "12345");
    EXPECT_EQ(s.accounts[1].institution, "1234");
    EXPECT_EQ(s.accounts[1].account, "123456789012345678");
    EXPECT_EQ(s.ConsolidateListText(),
              "Rent|00011|003|1234\nA very long description o|12345|1234|123456789012345678\n");
    // Two texts that differ by one line: fifty lines are accepted, fifty-one are refused, and
    // after the refusal the list holds 50 accounts.
    std::string fifty, fiftyOne;
    for (int i = 1; i <= 51; ++i) {
        const std::string line = "A" + std::to_string(i) + "|00011|003|" + std::to_string(i) + "\n";
        if (i <= 50)
            fifty += line;
        fiftyOne += line;
    }
    EXPECT_TRUE(s.consolidateList_parse(fifty));
    EXPECT_FALSE(s.consolidateList_parse(fiftyOne));
    EXPECT_EQ(s.accounts.size(), 50u);
}

// Follows a bank password from protection to use: a round trip, a changed text, a lost key, key
// files with the wrong owner or mode, and at last the transfer settings that depend on it.
TEST_F(FundsweepTest, PasswordProtectedUnderTheInstallationKey) {
    ScriptedMessages messages;
    std::string stored, back;
    ASSERT_TRUE(secret_protect("s3cret-pw", stored));
    EXPECT_EQ(stored.rfind("enc1:", 0), 0u);
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    struct stat st {};
    // The key file exists after the first protect call, and its mode lets the owner alone read and
    // write it.
    ASSERT_EQ(stat(kSecretKeyFile, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(secret_reveal(stored, back));
    EXPECT_EQ(back, "s3cret-pw");
    // Text without the "enc1:" prefix is returned as it stands and counts as success, so passwords
    // stored in plain form keep working.
    ASSERT_TRUE(secret_reveal("legacy plain", back));
    EXPECT_EQ(back, "legacy plain");
    std::string tampered = stored;
    // Position 8 lies behind the five characters of the prefix, so the protected part is hit and
    // not the marker. Choosing between 'A' and 'B' makes sure the character really changes.
    tampered[8] = tampered[8] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(secret_reveal(tampered, back));
    // Another installation's key cannot open it.
    fs::remove(kSecretKeyFile);
    std::string other;
    // With the key file gone, this call creates a new one. The text made here is used again below,
    // where no planted key may open it.
    ASSERT_TRUE(secret_protect("x", other));
    EXPECT_FALSE(secret_reveal(stored, back));

    // A key another user could have planted or can read is refused, and nothing is encrypted
    // under it.
    fs::remove(kSecretKeyFile);
    std::ofstream("planted.key", std::ios::binary) << std::string(32, 'k');
    chmod("planted.key", 0600);
    // One way of placing a key file that must be refused: a label for the failure trace and the
    // action that puts the file in place.
    struct Planted {
        const char* what;
        std::function<void()> plant;
    };
    const Planted planted[] = {
        {"a link", [] { fs::create_symlink("planted.key", kSecretKeyFile); }},
        {"a key others may read",
         [] {
             // The content is a full 32-byte key, so the group read bit set next is all that can
             // cause the refusal.
             fs::copy_file("planted.key", kSecretKeyFile);
             chmod(kSecretKeyFile, 0640);
         }},
        {"another user's key",
         [] {
             fs::copy_file("planted.key", kSecretKeyFile);
             chmod(kSecretKeyFile, 0600);
             // Giving a file to another user needs root, which is why the loop skips this case for
             // an ordinary user.
             EXPECT_EQ(chown(kSecretKeyFile, 65534, 65534), 0);
         }},
    };
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.what);
        if (std::string(p.what) == "another user's key" && geteuid() != 0)
            continue;
        p.plant();
        messages.clear();
        std::string under;
        // The refusal must leave the output empty, so that a caller cannot store a half-made
        // password.
        EXPECT_FALSE(secret_protect("s3cret-pw", under));
        EXPECT_TRUE(under.empty());
        EXPECT_FALSE(secret_reveal(other, back));
        ASSERT_FALSE(messages.texts().empty());
        EXPECT_EQ(messages.texts().back(),
                  std::string("The key file ") + kSecretKeyFile +
                      " of the bank password must be a file of yours that only you can "
                      "read (0600): remove it and enter the bank password again");
        // Clears the way for the next case, since neither create_symlink nor copy_file replaces an
        // existing file. For the link this removes the link and leaves planted.key in place.
        fs::remove(kSecretKeyFile);
    }
    // The 32 bytes are unchanged, so nothing was written through the link to the file behind it.
    EXPECT_EQ(std::string(32, 'k'), [] {
        std::ifstream in("planted.key", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }());
    messages.clear();

    auto run = openRun('P');
    // This text was made under the first key, which has been deleted. Configuring the transfer has
    // to fail with its own message instead of going on with an unusable password.
    run->settingsFile.PutText("ConPass", stored.c_str());
    CBankTransfer transfer;
    std::string message;
    EXPECT_FALSE(run->settings.transfer_configure(transfer, &message));
    EXPECT_EQ(message, kUnreadablePassword);
}

// Covers the sources of a store's state: an entry handed in, a batch file in the pay folder with
// its age, membership in the settings, and the mode of the run.
TEST_F(FundsweepTest, StoreStatesByEntryBatchFileAndMode) {
    auto run = openRun('P');
    ASSERT_TRUE(StoreFixture::addEntry(*run, 1, {100.00, 50.25}));
    ASSERT_TRUE(StoreFixture::addEntry(*run, 4, {10.00}));
    EXPECT_EQ(storeStatus_get(*run, 1), StoreComplete);
    // Reads from the record that storeStatus_get has just made current, so it must follow that
    // call for store 1.
    EXPECT_EQ(run->store().GetFieldInt(DPS_PAYEE_COUNT), 2);
    const std::string batch = fixture.pay.file("payadepb.03");
    EXPECT_EQ(storeStatus_get(*run, 3), StoreNone);
    // The existence of store 3's batch file is enough to count as work in progress; until now the
    // store had the state none.
    fixture.pay.write("payadepb.03", "x");
    struct Case {
        int daysOld;
        int state;
    };
    // Five days old still counts as in progress and six days old no longer does, so the bound lies
    // between 15 and 14 January.
    for (Case c : {Case{0, StoreInProgress}, Case{5, StoreInProgress}, Case{6, StoreNone}}) {
        const time_t t = at(2026, 1, 20) - c.daysOld * 86400L;
        // The moment itself, to the second: an offset from two clocks read apart could land a
        // fraction past the day's bound.
        const fs::file_time_type ft = std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t));
        fs::last_write_time(batch, ft);
        EXPECT_EQ(storeStatus_get(*run, 3), c.state) << c.daysOld;
    }
    // The batch file is six days old by now, so store 3 has no state either. The members come
    // first, and store 4, which has an entry but is no member, follows as the fourth row.
    const SignOffView view = signOff_view(*run);
    ASSERT_EQ(view.rows.size(), 4u);
    EXPECT_EQ(view.rows[0].state, StoreComplete);
    EXPECT_EQ(view.rows[0].payeeCount, 2);
    EXPECT_EQ(view.rows[1].state, StoreNone);
    EXPECT_EQ(view.rows[3].text, "04");
    EXPECT_EQ(view.rows[3].state, StoreNotIncluded);
    EXPECT_STREQ(storeState_text(view.rows[3].state), "Not Included in Settings");
    // 100.00 and 50.25 from store 1 make the total; the 10.00 of store 4 is left out because it is
    // not a member.
    EXPECT_DOUBLE_EQ(view.total, 150.25);
    EXPECT_FALSE(view.allComplete);

    run.reset();
    auto ap = openRun('A', {1, 2});
    // Store 2 has neither an entry nor a batch file here, yet a payables run reports it as in
    // progress where payroll reported none.
    EXPECT_EQ(storeStatus_get(*ap, 2), StoreInProgress);
}

// Goes through the refusals one after another. The entries stay in the files between the steps,
// and a new run with other members brings out the next refusal.
TEST_F(FundsweepTest, SignOffRefusals) {
    auto run = openRun('P');
    ScriptedMessages messages;
    // All three stores are complete, but with payees of 0.00, so the zero total is the reason for
    // the refusal.
    for (int c = 1; c <= 3; ++c)
        ASSERT_TRUE(StoreFixture::addEntry(*run, c, {0.0}));
    EXPECT_FALSE(signOff_run(*run, signOff_view(*run)));
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Total value of transactions is zero\n\nUnable to Continue");
    EXPECT_EQ(messages.shown()[0].caption, "Nothing to process");

    run.reset();
    run = openRun('P', {1, 2, 3, 5});
    // Store 5 has handed nothing in.
    run->store().FindKey(run->store().KeyNumber(CDepositProcessStoreFile::kHeadIdKey), "     01 ");
    run->store().ReadRecord();
    // Store 1 gets a value of 10, otherwise the zero total would be refused first and the
    // incomplete store 5 would not be reached.
    run->store().SetFieldDouble(DPS_TOTAL_VALUE, 10, 2);
    ASSERT_TRUE(run->store().WriteRecord(false));
    messages.clear();
    EXPECT_FALSE(signOff_run(*run, signOff_view(*run)));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"One or more stores is not complete\n\nUnable to Continue"});

    run.reset();
    run = openRun('P', {1, 2});
    messages.clear();
    messages.answer(1); // No to the store not included
    EXPECT_FALSE(signOff_run(*run, signOff_view(*run)));
    ASSERT_EQ(messages.shown().size(), 1u);
    // No is the default button, so pressing Enter by habit does not leave a store out.
    EXPECT_EQ(messages.shown()[0].defaultButton, 1);
    EXPECT_EQ(messages.shown()[0].text.rfind("One or more stores has entries but is not Included", 0), 0u);

    run.reset();
    run = openRun('P', {7});
    messages.clear();
    messages.answer(0);
    // A view altered by hand. Store 7 has no entry, so a real view would be refused earlier; the
    // invented total and flag carry it to the last check, which counts the stores.
    SignOffView none = signOff_view(*run);
    none.total = 5; // members without entries, but money elsewhere
    none.allComplete = true;
    EXPECT_FALSE(signOff_run(*run, none));
    EXPECT_EQ(messages.texts().back(), "Cannot signoff without any Stores");

    run.reset();
    run = openRun('A', {1, 2, 3, 5});
    // In payables an incomplete store leads to a question instead of the flat refusal that payroll
    // gives. The scripted answer 1 declines it.
    ASSERT_TRUE(StoreFixture::addEntry(*run, 1, {10.0}));
    messages.clear();
    messages.answer(1);
    EXPECT_FALSE(signOff_run(*run, signOff_view(*run)));
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"One or more stores is not complete\n\nAre you sure you want to Continue?"});
}

// Spoils one field at a time, expects a message that names the store, the field and the value, and
// then restores the field, so that each case starts from three good entries.
TEST_F(FundsweepTest, SignOffRefusesAnEntryAWriterWouldRefuse) {
    // The value is written as text into the given field. In the name cases the message quotes the
    // offending byte alone: \xE9 passes, while \x80 and \xD7 are refused.
    struct Case {
        bool payeeLine; // the change is made to store 02's payee line, else to its entry
        int field;
        const char* value;
        const char* message;
    } cases[] = {
        {false, DPS_BANK_ACCOUNT, "", "Store 02 (Store 02): Bank Account \"\" is not 1 to 12 digits"},
        {false, DPS_BANK_ACCOUNT, "12-345", "Store 02 (Store 02): Bank Account \"12-345\" is not 1 to 12 digits"},
        {false, DPS_BANK_ACCOUNT, "12345 67", "Store 02 (Store 02): Bank Account \"12345 67\" is not 1 to 12 digits"},
        {false, DPS_TRANSIT, "", "Store 02 (Store 02): Transit \"\" is not 5 digits"},
        {false, DPS_TRANSIT, "0011", "Store 02 (Store 02): Transit \"0011\" is not 5 digits"},
        {false, DPS_INSTITUTION, "", "Store 02 (Store 02): Institution \"\" is not 3 or 4 digits"},
        {false, DPS_INSTITUTION, "03", "Store 02 (Store 02): Institution \"03\" is not 3 or 4 digits"},
        {false, DPS_TOTAL_VALUE, "0.00", "Store 02 (Store 02): Total Value 0.00 is not above zero"},
        {false, DPS_CLIENT_NAME, "Caf\xE9 \x80",
         "Store 02 (Caf\xE9 \x80): Client Name of store 02 holds \"\x80\", which the bank cannot read"},
        {true, DPE_TRANSIT, "22", "Store 02 (Store 02), employee 00001 (Payee 1): Transit \"22\" is not 5 digits"},
        {true, DPE_NET_AMOUNT, "0.00", "Store 02 (Store 02), employee 00001 (Payee 1): Net Amount 0.00 is not above zero"},
        {true, DPE_PAYEE_NAME, "Smith \xD7",
         "Store 02 (Store 02), Payee Name of employee 00001 (Smith \xD7) holds \"\xD7\", which the bank cannot read"},
    };
    auto run = openRun('P', {1, 2, 3});
    ScriptedMessages messages;
    for (int client = 1; client <= 3; ++client)
        ASSERT_TRUE(StoreFixture::addEntry(*run, client, {25.00}));
    CDepositProcessPayeeFile& payee = run->payee();
    CDepositProcessStoreFile& store = run->store();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Store 02's entry and its payee line, the second line of the file.
        CQOR_CtreeDB& file = c.payeeLine ? static_cast<CQOR_CtreeDB&>(payee) : store;
        // A waiting entry has no header id yet, so its key begins with five blanks, followed by
        // the store number: "     02 ". The payee line is found by its own id.
        if (c.payeeLine)
            ASSERT_NE(payee.FindKey(payee.KeyNumber(CDepositProcessPayeeFile::kIdKey), "00002"), 0);
        else
            ASSERT_NE(store.FindKey(store.KeyNumber(CDepositProcessStoreFile::kHeadIdKey), "     02 "), 0);
        file.ReadRecord();
        // The sign-off moves the current record, so the address is kept to find the way back,
        // along with the good value.
        const long address = file.GetRecordAddress();
        const std::string good = file.GetField(c.field);
        file.SetField(c.field, c.value);
        ASSERT_TRUE(file.WriteRecord(false));
        messages.clear();
        // A yes is ready for the question, so the sign-off cannot fail merely because it was
        // answered with no.
        messages.answer(0);
        EXPECT_FALSE(signOff_run(*run, signOff_view(*run)));
        ASSERT_FALSE(messages.shown().empty());
        EXPECT_EQ(messages.shown().back().text, std::string(c.message) + "\n\nUnable to Continue");
        EXPECT_EQ(messages.shown().back().caption, "Store Sign-Off");
        EXPECT_EQ(DATENT(1), 0); // no header
        EXPECT_EQ(storeStatus_get(*run, 2), StoreComplete); // still waiting
        file.SetRecordAddress(address);
        file.ReadRecord();
        file.SetField(c.field, good.c_str());
        ASSERT_TRUE(file.WriteRecord(false));
    }
    // Every field good again: the sign-off goes through.
    messages.clear();
    messages.answer(0);
    // With the fields restored, the same entries pass, which shows that the changed values caused
    // the refusals.
    EXPECT_TRUE(signOff_run(*run, signOff_view(*run))) << ::testing::PrintToString(messages.texts());
}

// Signs off twice on one day. The first run creates the header from stores 1 to 3, and the second
// adds store 4 to the same header.
TEST_F(FundsweepTest, SignOffJoinsTheMembersEntriesToTodaysHeader) {
    auto run = openRun('P', {1, 2, 3});
    ScriptedMessages messages;
    ASSERT_TRUE(StoreFixture::addEntry(*run, 1, {100.00, 50.25}));
    ASSERT_TRUE(StoreFixture::addEntry(*run, 2, {200.10}));
    ASSERT_TRUE(StoreFixture::addEntry(*run, 3, {0.05}));
    ASSERT_TRUE(StoreFixture::addEntry(*run, 4, {99.00}));
    messages.answer(0); // include without store 4
    // The last question comes after the one about store 4. Answering no there must leave no header
    // behind, which the entry count of 0 confirms.
    messages.answer(1); // not at the last question
    EXPECT_FALSE(signOff_run(*run, signOff_view(*run)));
    EXPECT_EQ(DATENT(1), 0);
    messages.clear();
    messages.answer(0);
    messages.answer(0);
    ASSERT_TRUE(signOff_run(*run, signOff_view(*run))) << ::testing::PrintToString(messages.texts()) << isam_error();
    EXPECT_EQ(messages.shown().back().caption, "Store Sign-Off");
    EXPECT_EQ(run->status, 1);
    EXPECT_EQ(run->headerId, "00001");
    ASSERT_TRUE(run->head.processHeader_findOrCreate(run->startDate.c_str(), 'P', false));
    EXPECT_EQ(run->head.GetFieldInt(DPH_STATUS), 1);
    // 100.00 + 50.25 + 200.10 + 0.05 = 350.40; the 99.00 of store 4 is not in it.
    EXPECT_DOUBLE_EQ(run->head.GetFieldDouble(DPH_TOTAL_VALUE), 350.40);
    EXPECT_EQ(run->head.GetFieldInt(DPH_STORE_COUNT), 3);
    EXPECT_STREQ(run->head.GetField(DPH_SOURCE_MODULE), "P");
    const std::vector<StoreRow> rows = process_storeRows(*run);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].text, "03");
    EXPECT_EQ(storeStatus_get(*run, 4), StoreComplete); // still waiting

    // A second sign-off that day grows the header; a store already in it stays waiting.
    ASSERT_TRUE(StoreFixture::addEntry(*run, 2, {10.00}, "011626"));
    // Stores 2 and 4 are the members now. Store 2 has a new entry, but is already in today's
    // header.
    run->settingsFile.PutText("StoreList", StoreFixture::members({2, 4}).c_str());
    run->settings.depositSettings_load();
    messages.clear();
    messages.answer(0);
    ASSERT_TRUE(signOff_run(*run, signOff_view(*run)));
    EXPECT_EQ(messages.texts().back(), "Store 02 already signed off in this process");
    ASSERT_TRUE(run->head.processHeader_findOrCreate(run->startDate.c_str(), 'P', false));
    // Only the 99.00 of store 4 is added: 350.40 + 99.00 = 449.40, and the count goes from 3 to 4.
    // The new 10.00 of store 2 keeps waiting.
    EXPECT_DOUBLE_EQ(run->head.GetFieldDouble(DPH_TOTAL_VALUE), 449.40);
    EXPECT_EQ(run->head.GetFieldInt(DPH_STORE_COUNT), 4);
    EXPECT_EQ(storeStatus_get(*run, 2), StoreComplete);
    EXPECT_EQ(DATENT(1), 1);
}

// Kills a child process at one commit step after another and checks after each recovery that the
// sign-off is there completely or not at all.
TEST_F(FundsweepTest, SignOffKilledMidCommitLeavesAllOrNone) {
    {
        auto run = openRun('P', {1, 2, 3});
        for (int c = 1; c <= 3; ++c)
            ASSERT_TRUE(StoreFixture::addEntry(*run, c, {10.0 * c}));
    }
    // The parent closes the data files before it copies them and forks, so the child opens its own
    // and shares no open file with the parent.
    CLISAM();
    // Sums up the data as text: one state digit for each store and, if there is a header, its
    // status and total. The false argument keeps the lookup from creating a header, which would
    // spoil the comparison.
    auto state = [&] {
        CDepositRun run('P');
        EXPECT_TRUE(run.Open());
        std::string s;
        for (int c = 1; c <= 3; ++c)
            s += std::to_string(storeStatus_get(run, c));
        if (run.head.processHeader_findOrCreate(date_today(), 'P', false))
            s += std::string("|") + run.head.GetField(DPH_STATUS) + "|" + run.head.GetField(DPH_TOTAL_VALUE);
        return s;
    };
    INTISAM(30, 12, 4);
    const std::string before = state();
    CLISAM();
    // A copy of the untouched data. Each round begins from it, so the step number is all that
    // differs between rounds.
    const fs::path pristine = work.path() / "pristine";
    fs::copy(fixture.pay.path(), pristine, fs::copy_options::recursive);
    int crashes = 0;
    bool finished = false;
    // The crash point moves on by one step until a child gets through the commit unharmed. The
    // limit of 400 ends the loop if that never happens.
    for (long step = 1; step < 400 && !finished; ++step) {
        SCOPED_TRACE(step);
        pid_t pid = fork();
        if (pid == 0) {
            INTISAM(30, 12, 4);
            CDepositRun run('P');
            run.Open();
            run.settings.depositSettings_load();
            run.startDate = date_today();
            // Set after the opening and loading, so that the crash falls into the commit and not
            // into the preparation.
            isam_setCrashAt(step);
            // _exit ends the child without running the destructors and test code inherited from
            // the parent. Code 3 means the commit itself refused, which the parent's assertion
            // does not accept.
            _exit(signOff_commit(run) ? 0 : 3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        INTISAM(30, 12, 4);
        // Recovery runs before state opens the files, so the comparison sees what a restarted
        // program would find.
        isam_recoverFolderOf(fixture.pay.file("x").c_str());
        const std::string now = state();
        CLISAM();
        if (killed) {
            ++crashes;
            // 10, 20 and 30 make 60.00, so "000|1|60.00" is the complete sign-off: no store
            // waiting any more and a header with status 1. Any mixture of the two texts is a
            // failure.
            EXPECT_TRUE(now == before || now == "000|1|60.00") << now;
        } else {
            finished = true;
            EXPECT_EQ(now.substr(0, 3), "000");
        }
        // The files were closed just above, so the folder can be replaced without an open file
        // pointing into the old one.
        fs::remove_all(fixture.pay.path());
        fs::copy(pristine, fixture.pay.path(), fs::copy_options::recursive);
    }
    EXPECT_TRUE(finished);
    // Guards against a test that passes because the crash point was hardly ever reached.
    EXPECT_GE(crashes, 3);
    // Opens the file system again, since the fixture had it open when the test began.
    INTISAM(30, 12, 4);
}

// Connects to a real FTPS server with settings read from the file, and is skipped when the test
// server is not available.
TEST_F(FundsweepTest, TransferConfiguredFromTheStoredConnection) {
    const auto ftps = testFtps();
    if (!ftps)
        GTEST_SKIP() << "no FTPS server of the ftps fixture";
    auto run = openRun('P');
    std::string stored;
    ASSERT_TRUE(secret_protect(ftps->password, stored));
    // The password goes in protected, as the program itself stores it, so the connection also
    // proves that it is read back correctly.
    for (auto [key, value] : std::vector<std::pair<const char*, std::string>>{
             {"ConType", "S"},
             {"ConHost", "127.0.0.1"},
             {"ConPort", std::to_string(ftps->port)},
             {"ConUser", ftps->user},
             {"ConPass", stored},
             {"ConCAFile", ftps->caFile}})
        run->settingsFile.PutText(key, value.c_str());
    CBankTransfer transfer;
    ASSERT_TRUE(run->settings.transfer_configure(transfer));
    EXPECT_EQ(transfer.schemeKind, CBankTransfer::SchemeFtps);
    transfer.SetReceiveMode(CBankTransfer::ReceiveLines);
    EXPECT_TRUE(transfer.List("/")) << transfer.Error();

    ASSERT_TRUE(secret_protect("wrong", stored));
    // The changed password takes effect without another depositSettings_load, so
    // transfer_configure must look it up at the time of the call.
    run->settingsFile.PutText("ConPass", stored.c_str());
    CBankTransfer denied;
    // Configuring succeeds, because the wrong password is still correctly protected. The server's
    // refusal shows up at the first List, as code 67.
    ASSERT_TRUE(run->settings.transfer_configure(denied));
    denied.SetReceiveMode(CBankTransfer::ReceiveLines);
    EXPECT_FALSE(denied.List("/"));
    EXPECT_EQ(denied.ResultCode(), 67);
    EXPECT_STREQ(denied.ResultName(), "LOGIN_DENIED");
}

} // namespace
