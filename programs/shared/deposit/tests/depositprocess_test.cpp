/*
 * Tests the files of the deposit process: headers, store entries, payees and the links between
 * records. Each test opens the file objects it needs on temporary folders, writes through them and
 * checks the result by reading back, by counting records, with the separate program qorkit or from
 * the raw bytes. The fixture starts the record system before a test and closes it after, so the
 * objects are used between those two calls. Two folders keep the payroll side and the payables
 * side apart.
 */
#include "depositprocess.h"
#include "isam.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Ignores the details of an error and returns 1. The store test installs it because its last two
// writes are meant to be refused.
int reportToCaller(const char*, int, const char*) {
    return 1;
}

// Returns what qorkit prints about a file, with its line end, which is why the callers add \n to
// the text they expect.
std::string kitInfo(const std::string& file) {
    std::string command = std::string(std::getenv("QOR_PROGRAM_DIR")) + "/qorkit info '" + file + "'";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    size_t n;
    while (p && (n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    if (p)
        pclose(p);
    return out;
}

class DepositProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        INTISAM(30, 12, 4);
        // Made before the session path points to it, because the payables files are opened in this
        // subfolder.
        std::filesystem::create_directory(payables.path() / "ap");
        savedApPath = g_session.apPath;
        // Ends in a slash because file names are appended to it directly, as the layout test does
        // too.
        g_session.apPath = payables.dir() + "ap/";
    }
    void TearDown() override {
        CLISAM();
        g_session.apPath = savedApPath;
    }
    TempFolder folder;
    TempFolder payables;
    std::string savedApPath;
};

TEST_F(DepositProcessTest, FilesAreCommonToTheFolderWithTheirLayouts) {
    CDepositProcessHeaderFile header;
    CDepositProcessStoreFile store(false);
    CDepositProcessPayeeFile payee(false);
    // The true arguments select the payables files: the same classes, but with apadp names and
    // with file numbers of their own, so that both sets can be open together.
    CDepositProcessStoreFile apStore(true, 11, 12, true);
    CDepositProcessPayeeFile apVendor(true, 15, 16, true);
    CDepositProcessLinkFile link;
    ASSERT_TRUE(header.Open(folder.dir().c_str()));
    ASSERT_TRUE(store.Open(folder.dir().c_str()));
    ASSERT_TRUE(payee.Open(folder.dir().c_str()));
    // Open without a folder takes the place from g_session.apPath, which SetUp has set to the
    // payables folder.
    ASSERT_TRUE(apStore.Open());
    ASSERT_TRUE(apVendor.Open());
    ASSERT_TRUE(link.Open(folder.dir().c_str()));
    // Closed before qorkit looks at the files from another process.
    header.CloseFiles();
    store.CloseFiles();
    payee.CloseFiles();
    apStore.CloseFiles();
    apVendor.CloseFiles();
    link.CloseFiles();

    const std::string ap = payables.dir() + "ap/";
    struct Case {
        std::string file;
        const char* info;
    };
    // Both sides share their layouts: the store files have records of 365 and the payee files of
    // 259, whichever module they belong to.
    const Case cases[] = {
        {folder.file("payadpHead.qor"), "data 332"},
        {folder.file("payadpHead_id.qor"), "index 5 unique"},
        {folder.file("payadpHead_stDate.qor"), "index 10 dup"},
        {folder.file("payadpStore.qor"), "data 365"},
        {folder.file("payadpStore_id.qor"), "index 5 unique"},
        {folder.file("payadpStore_headID.qor"), "index 8 unique"},
        {folder.file("payadpStore_cycleDate.qor"), "index 10 unique"},
        {folder.file("payadpEmp.qor"), "data 259"},
        {folder.file("payadpEmp_id.qor"), "index 5 unique"},
        {folder.file("payadpEmp_storeID.qor"), "index 9 dup"},
        {ap + "apadpStore.qor", "data 365"},
        {ap + "apadpStore_cycleDate.qor", "index 10 unique"},
        {ap + "apadpVend.qor", "data 259"},
        {ap + "apadpVend_storeID.qor", "index 9 dup"},
        {folder.file("payadpLink.qor"), "data 41"},
        {folder.file("payadpLink_idx.qor"), "index 11 unique"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kitInfo(c.file), std::string(c.info) + "\n") << c.file;
    // The payables files belong to the payables folder only.
    EXPECT_FALSE(std::filesystem::exists(folder.file("apadpStore.qor")));
    EXPECT_FALSE(std::filesystem::exists(ap + "payadpStore.qor"));
}

// A header is identified by its date and its module letter together. One without a letter stands
// for P, so payroll finds an old header instead of making a second one, while payables has to
// create its own.
TEST_F(DepositProcessTest, HeaderOfADateAndModule) {
    CDepositProcessHeaderFile header;
    ASSERT_TRUE(header.Open(folder.dir().c_str()));
    // A header from before the Source Module field: blank there.
    header.ClearFields();
    header.SetField(DPH_START_DATE, "011526");
    header.SetField(DPH_STATUS, "3");
    ASSERT_TRUE(header.WriteRecord(true));
    // One of the day before, so that the date search must not stop at the first header.
    ASSERT_TRUE(header.processHeader_findOrCreate("011426", 'P', true));
    const std::string older = header.GetField(DPH_ID);

    // With false as the last argument nothing is created. The header of that day has a blank
    // module, which does not match A.
    EXPECT_FALSE(header.processHeader_findOrCreate("011526", 'A', false));
    ASSERT_TRUE(header.processHeader_findOrCreate("011526", 'P', false));
    EXPECT_STREQ(header.GetField(DPH_STATUS), "3");
    EXPECT_STREQ(header.GetField(DPH_SOURCE_MODULE), "P");
    EXPECT_STREQ(header.GetField(DPH_ID), "00001");

    ASSERT_TRUE(header.processHeader_findOrCreate("011526", 'A', true));
    // Kept as a copy because the searches below load other headers into the same object.
    const std::string payablesId = header.GetField(DPH_ID);
    EXPECT_NE(payablesId, "00001");
    EXPECT_NE(payablesId, older);
    // A new header begins with status 0 and a total of 0.00, not with blank fields.
    EXPECT_STREQ(header.GetField(DPH_STATUS), "0");
    EXPECT_STREQ(header.GetField(DPH_TOTAL_VALUE), "0.00");
    // Stored in the file, not just in the buffer: the search below finds the header again and
    // reads its status as 1.
    ASSERT_TRUE(header.processHeader_setStatus(DepositStoresSignedOff));

    // Found again, not made twice: both headers of the day stay, each with its letter.
    ASSERT_TRUE(header.processHeader_findOrCreate("011526", 'A', true));
    EXPECT_EQ(header.GetField(DPH_ID), payablesId);
    EXPECT_STREQ(header.GetField(DPH_STATUS), "1");
    ASSERT_TRUE(header.processHeader_findOrCreate("011526", 'P', true));
    EXPECT_STREQ(header.GetField(DPH_ID), "00001");
    // Three headers in spite of six searches: the blank one and the A one of 011526, and the P one
    // of 011426.
    EXPECT_EQ(DATENT(1), 3);
    // The empty letter was read as 'P' in the buffer only.
    header.SetRecordAddress(header.FindKey(header.KeyNumber(CDepositProcessHeaderFile::kIdKey), "00001"));
    header.ReadRecord(1);
    EXPECT_TRUE(header.IsFieldEmpty(DPH_SOURCE_MODULE));
    header.CloseFiles();

    // Numbers past the last status, 7, give an empty text, so a caller can show the result without
    // a range check.
    EXPECT_STREQ(depositProcessStatus_text(0), "None");
    EXPECT_STREQ(depositProcessStatus_text(7), "Complete");
    EXPECT_STREQ(depositProcessStatus_text(8), "");
}

// Duplicates are refused by the unique indexes, one on the cycle date key and one on the header
// key, so a plain WriteRecord is enough to keep the rule.
TEST_F(DepositProcessTest, OneStoreEntryPerSourceTypeAndCycleDate) {
    CDepositProcessStoreFile store;
    ASSERT_TRUE(store.Open(folder.dir().c_str()));
    store.SetErrorCallback(reportToCaller);
    // Builds a whole new record each time and clears the fields first, so nothing is left over
    // from the entry before or from a refused one.
    auto add = [&](const char* client, const char* date, const char* headerId) {
        store.ClearFields();
        store.SetField(DPS_HEADER_ID, headerId);
        store.SetField(DPS_CLIENT_NUMBER, client);
        store.SetField(DPS_SOURCE_TYPE, "P");
        store.SetField(DPS_CYCLE_DATE, date);
        store.SetField(DPS_STATUS, "0");
        store.SetField(DPS_TOTAL_VALUE, "100.00");
        return store.WriteRecord(true);
    };
    // This entry has Header ID 00001 and so is not waiting. That leaves store 001 room for its one
    // blank entry, the third, and makes the one of 021226 fail although its date is new.
    EXPECT_TRUE(add("001", "011526", "00001"));
    EXPECT_TRUE(add("002", "011526", ""));
    EXPECT_TRUE(add("001", "012926", ""));
    // Same store, type and cycle date.
    EXPECT_FALSE(add("001", "011526", ""));
    // A store has one entry waiting for the head office (blank Header ID) at a time.
    EXPECT_FALSE(add("001", "021226", ""));
    // The two refused writes leave no record behind: five attempts, three entries.
    EXPECT_EQ(DATENT(4), 3);
    store.CloseFiles();
}

// IDs are filled with zeros to five digits before they are compared or stored, so 12 and 00012
// name the same link. The type letter is part of the key: E and V links with the same numbers are
// separate.
TEST_F(DepositProcessTest, LinkAddedOnceWithABlankTail) {
    CDepositProcessLinkFile link;
    ASSERT_TRUE(link.Open(folder.dir().c_str()));
    EXPECT_FALSE(link.processLink_exists("12", "12", 'E'));
    ASSERT_TRUE(link.processLink_add("12", "12", 'E'));
    // Adding a link that exists succeeds without writing, which is why four adds leave the three
    // records counted below.
    ASSERT_TRUE(link.processLink_add("00012", "00012", 'E'));
    ASSERT_TRUE(link.processLink_add("12", "13", 'E'));
    ASSERT_TRUE(link.processLink_add("12", "12", 'V'));
    EXPECT_TRUE(link.processLink_exists("00012", "00013", 'E'));
    EXPECT_FALSE(link.processLink_exists("12", "13", 'V'));
    EXPECT_EQ(DATENT(18), 3);
    link.CloseFiles();
    // Closes the record system before the raw file is read, then starts it again so that the
    // CLISAM in TearDown has its counterpart.
    CLISAM();
    INTISAM(30, 12, 4);

    const std::string bytes = folder.read("payadpLink.qor");
    // The key is the letter and two five-digit numbers, 11 characters. With the 30 blanks after it
    // that makes the 41 of the record.
    const size_t at = bytes.find("E0001200012");
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(bytes.size(), at + kDepositProcessLinkLength);
    EXPECT_EQ(bytes.substr(at + 11, 30), std::string(30, ' '));

    // The letter, a colon and the ID; true as the third argument puts an M in front.
    EXPECT_EQ(depositProcess_crossReference('S', "00004"), "S:00004");
    EXPECT_EQ(depositProcess_crossReference('E', "00012", true), "ME:00012");
}

} // namespace
