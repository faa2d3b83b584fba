// The writers against golden files made from the record tables, byte for byte.

#include "bankfixture.h"
#include "cpa005writer.h"
#include "std152writer.h"

#include <algorithm>
#include <memory>

namespace {

// One row for each golden file. changes replaces settings lines by number. Rows with test 1 leave
// creationNumber empty, and the production rows give a fixed one, so no run depends on a stored
// counter.
struct GoldenCase {
    const char* golden;
    bool std152;
    std::map<int, std::string> changes; // settings lines that differ from bankSettings()
    int fileKind;
    int test;
    const char* creationNumber;
    size_t payments; // the first n of testPayments(), or the 152-byte pair
    bool singleClient;
};

TEST(BankFileGolden, WritersMatchTheRecordTables) {
    const GoldenCase cases[] = {
        {"cpa_deposit7_test.txt", false, {}, CBankFileWriter::DepositFile, 1, "", 7, false},
        {"cpa_deposit6.txt", false, {}, CBankFileWriter::DepositFile, 0, "0042", 6, false},
        {"cpa_withdrawal_prod.txt", false, {}, CBankFileWriter::WithdrawalFile, 0, "0007", 2, false},
        {"cpa_cibc_test.txt", false, {{1, "CIBC"}}, CBankFileWriter::DepositFile, 1, "", 2, false},
        {"cpa_atb.txt", false, {{1, "ATB"}}, CBankFileWriter::DepositFile, 0, "0123", 2, false},
        {"cpa_single_client.txt", false, {{18, "Y"}, {4, "12A"}}, CBankFileWriter::DepositFile, 1, "", 2, true},
        {"std152_withdrawal.txt", true, {}, CBankFileWriter::WithdrawalFile, 0, "0005", 2, false},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.golden);
        TempFolder folder;
        auto lines = bankSettings();
        for (const auto& [line, value] : c.changes)
            lines[line] = value;
        std::string settings = writeBankSettings(folder, lines);
        std::unique_ptr<CBankFileWriter> writer;
        if (c.std152)
            writer = std::make_unique<CStd152Writer>();
        else
            writer = std::make_unique<CCpa005Writer>();
        writer->fileKind = c.fileKind;
        writer->testFlag = c.test;
        writer->SetFileCreationNumber(c.creationNumber);
        // A fresh list for each case, because resize cuts it down. The 152 case then replaces it
        // with its own pair. There 0.004 counts as one cent: 1000 + 1 gives the 1001 that ends the
        // trailer pinned in the next test.
        std::vector<TestPayment> payments = testPayments();
        payments.resize(c.payments);
        if (c.std152)
            payments = {{10.00, "004", "12345", "1234567", "SMITH JOHN", "A:1"},
                        {0.004, "001", "00011", "000123456789", "DUPONT MARIE", "A:2"}};
        std::string path = folder.file("bank.out");
        // The profile has to be set after the settings are read and before the output is opened.
        // writeBankFile leaves no gap there, so this branch goes through its steps by hand.
        if (c.singleClient) {
            auto& cpa = static_cast<CCpa005Writer&>(*writer);
            writer->SetDates("0301C4", "0315C4");
            ASSERT_TRUE(writer->ReadSettings(settings.c_str()));
            cpa.SetSingleClientProfile();
            ASSERT_TRUE(writer->OpenOutput(path.c_str()));
            ASSERT_TRUE(writer->WriteHeader()) << writer->Error();
            for (const TestPayment& p : payments) {
                // WriteItem changes the decade letter in this buffer, so each payment needs its
                // own copy.
                char date[] = "0315C4";
                ASSERT_GT(writer->WriteItem(p.amount, p.institution, p.transit, p.account, date, p.payee,
                                            p.reference),
                          0)
                    << writer->Error();
            }
            ASSERT_TRUE(writer->WriteTrailer() && writer->CloseOutput()) << writer->Error();
        } else {
            ASSERT_TRUE(writeBankFile(*writer, settings, path, payments)) << writer->Error();
        }
        std::string bytes = readBytes(path);
        std::string golden = goldenBytes(c.golden);
        // readBytes gives an empty string for a file it cannot open, so a missing golden file is
        // told apart here from a wrong one.
        ASSERT_FALSE(golden.empty()) << "golden file missing";
        // Only the offset is printed, not the two files. If one is a prefix of the other, the
        // offset is the length of the shorter one.
        EXPECT_TRUE(bytes == golden) << "first difference at byte "
                                     << std::mismatch(bytes.begin(), bytes.end(), golden.begin(), golden.end())
                                                .first -
                                            bytes.begin();
        expectRecords(bytes, c.std152 ? CStd152Writer::kRecordLength : CCpa005Writer::kRecordLength, c.golden);
        // Besides the settings, only the finished file may remain, so a leftover temporary file
        // fails the case.
        EXPECT_EQ(folderNames(folder), (std::vector<std::string>{"bank.out", "paydepinfo.01"}));
    }
}

// What the golden files pin, said once more where a reader looks for it.
TEST(BankFileGolden, GoldenFilesHoldThePinnedFields) {
    // The transmission line is 23 characters and CR LF, 25 bytes, and each record is 1464 and CR
    // LF, 1466. A C record has a 24-character prefix and six segments of 240, so the seventh
    // payment opens a second C record at 25 + 2 * 1466 = 2957.
    std::string test7 = goldenBytes("cpa_deposit7_test.txt");
    EXPECT_EQ(test7.substr(0, 25), "$$AAPDCPA1464[TEST[NL$$\r\n");
    // The second C record: one segment, then five of blanks.
    size_t second = 25 + 2 * 1466;
    EXPECT_EQ(test7.substr(second, 1), "C");
    EXPECT_EQ(test7.substr(second + 1, 9), "000000003");
    EXPECT_EQ(test7.substr(second + 24 + 240, 5 * 240), std::string(5 * 240, ' '));
    EXPECT_EQ(test7.substr(25 + 3 * 1466, 10), "Z000000004");

    // This file has no transmission line, so offsets count from the A record itself. The creation
    // number follows the type, nine digits of record number and ten of client number: 1 + 9 + 10 =
    // 20.
    std::string cibc = goldenBytes("cpa_cibc_test.txt");
    EXPECT_EQ(cibc.substr(0, 1), "A");
    EXPECT_EQ(cibc.substr(20, 4), "0000");
    EXPECT_EQ(cibc.substr(58 + 1190, 6), "000101");
    EXPECT_EQ(cibc.substr(1464 - 189, 189), std::string(189, '0'));

    // This transmission line ends in LF alone, 24 bytes where the others have 25.
    std::string single = goldenBytes("cpa_single_client.txt");
    EXPECT_EQ(single.substr(0, 24), "$$AAPDCPA1464[PROD[NL$$\n");

    std::string std152 = goldenBytes("std152_withdrawal.txt");
    EXPECT_EQ(std152.substr(0, 25), "$$AAPASTD0152[PROD[NL$$\r\n");
    // A 152-character record and CR LF take 154 bytes. The header and two details come first, so
    // the trailer is record 000004. Its last checked field reads as 000002 payments and
    // 00000000001001 cents.
    size_t trailer = 25 + 3 * 154;
    EXPECT_EQ(std152.substr(trailer, 20), "000004ZTRL9876543210");
    EXPECT_EQ(std152.substr(trailer + 20, 20), std::string(20, '0'));
    EXPECT_EQ(std152.substr(trailer + 40, 20), "00000200000000001001");
}

} // namespace
