/*
 * Runs the deposit history functions on real files in a temporary folder, adding four entries and
 * reading them back through the date key and the employee key. The fixture points the session at
 * the folder before the test and closes the files after it. At the end a separate program, qorkit,
 * reports the record and key lengths of the files, so the layout is also checked from outside this
 * process.
 */
#include "datapath.h"
#include "deposithistory.h"
#include "isam.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Needs QOR_PROGRAM_DIR to be set, since a std::string cannot be built from a null pointer. If the
// program cannot be started the result is empty and the caller's comparison fails.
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

class DepositHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied before the base path is changed, so that TearDown can put the whole session back
        // for later tests.
        saved = g_session;
        g_session.winBasePath = folder.path().string();
        MKN_SETUP(folder.dir().c_str(), "01");
    }
    void TearDown() override {
        CLISAM();
        g_session = saved;
    }
    TempFolder folder;
    SessionEnvironment saved;
};

TEST_F(DepositHistoryTest, RecordsReadInSubmissionDateOrder) {
    depositHistory_create();
    EXPECT_EQ(depositHistory_count(), 0);
    // Added out of date order; the amounts as the trimmed text, cut at eight characters.
    depositHistory_add("00002", "011626", "011526", 12, 1234.5);
    depositHistory_add("00001", "123125", "123025", 7, 100.0);
    depositHistory_add("00001", "011626", "011526", 13, 123456.789);
    depositHistory_add("00003", "011626", "011526", 1234567, 0.05);
    EXPECT_EQ(depositHistory_count(), 4);

    std::vector<std::string> images;
    char key[64] = {};
    // A key search gives the address of a record, and 0 ends the walk. NXTKEY goes on from the key
    // that the call before left in the buffer.
    for (long a = FRSKEY(PAYDEPHIST_DATE_KEY, key); a != 0; a = NXTKEY(PAYDEPHIST_DATE_KEY, key)) {
        char image[kDepositHistoryLength + 1] = {};
        ASSERT_EQ(READREC(PAYDEPHIST_FILE, a, image), 0);
        images.emplace_back(image, kDepositHistoryLength);
    }
    // The fields take 5 + 6 + 6 + 7 + 8 = 32 characters. 123125 comes before 011626, so the key
    // orders by year first and not by the text as stored. The amount is cut, not rounded:
    // 123456.789 keeps 123456.7.
    EXPECT_EQ(images, (std::vector<std::string>{
                          "00001123125123025      7100     ",
                          "00001011626011526     13123456.7",
                          "00002011626011526     121234.5  ",
                          "0000301162601152612345670.05    ",
                      }));
    int forOne = 0;
    char target[16] = "00001";
    // Starts at the first key not below 00001 and stops when the first five characters change,
    // since the index runs on into the next employee.
    for (long a = GTEKEY(PAYDEPHIST_EMPLOYEE_KEY, target, key); a != 0 && std::string(key, 5) == "00001";
         a = NXTKEY(PAYDEPHIST_EMPLOYEE_KEY, key))
        ++forOne;
    EXPECT_EQ(forOne, 2);
    depositHistory_close();

    // A second start finds the files and keeps what they hold.
    depositHistory_create();
    EXPECT_EQ(depositHistory_count(), 4);
    depositHistory_close();

    const std::pair<const char*, const char*> kits[] = {
        {"paydephist.01", "data 32"},
        {"paydephisti.01", "index 18 unique"},
        {"paydephistx.01", "index 9 dup"},
        {"paydepos.01", "data 66"},
        {"paydepoi.01", "index 5 unique"},
    };
    for (const auto& [name, info] : kits)
        EXPECT_EQ(kitInfo(folder.file(name)), std::string(info) + "\n") << name;
}

} // namespace
