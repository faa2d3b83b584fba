/*
 * Checks the pay run's flat files on two levels. The first two tests pack records into raw byte
 * images and read the fields back at fixed offsets, so a layout change shows up even when pack and
 * unpack still agree with each other. The fixture tests then open a set of small header-only files
 * through CPayRunFiles and follow the counters from the headers into memory and back to disk at
 * Close. They also check that a missing file or a held cheque list makes Open refuse the run with
 * a message.
 */
#include "payrunfiles.h"

#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Copies the bytes out with memcpy because fields such as the one at offset 28 are not aligned for
// a double, and a cast pointer would be undefined behaviour.
double doubleAt(const unsigned char* image, int at) {
    double v;
    std::memcpy(&v, image + at, sizeof v);
    return v;
}
int32_t intAt(const unsigned char* image, int at) {
    int32_t v;
    std::memcpy(&v, image + at, sizeof v);
    return v;
}

// Every byte a record's fields do not cover must be zero.
void expectZeroOutside(const unsigned char* image, int size, const std::vector<std::pair<int, int>>& used,
                       const char* what) {
    // The pairs are start and width, not start and end: {28, 144} covers bytes 28 to 171. Each
    // range must lie inside size, as the marks are set without a bounds check.
    std::vector<bool> covered(static_cast<size_t>(size), false);
    for (auto [at, width] : used)
        for (int i = at; i < at + width; ++i)
            covered[static_cast<size_t>(i)] = true;
    for (int i = 0; i < size; ++i) {
        if (!covered[static_cast<size_t>(i)]) {
            EXPECT_EQ(image[i], 0) << what << " byte " << i;
        }
    }
}

TEST(PayRunFiles, SummaryRecordLiesAtItsOffsets) {
    PaySummaryRecord r;
    r.employee = "000042";
    r.chequeDate = "122626";
    r.department = "07";
    r.chequeNumber = 1234;
    for (int i = 0; i < 18; ++i) {
        // Each slot gets its own value, so a swapped or shifted element is noticed: hours run from
        // 1 to 18 and wages from 100 to 117.
        r.hours[static_cast<size_t>(i)] = 1 + i;
        r.wages[static_cast<size_t>(i)] = 100 + i;
    }
    // The loop adds 1 before storing, so the fields get 1.25, 2.25 and so on to 13.25 in list
    // order. Quarters are exact in binary, which lets the checks below compare with EXPECT_EQ. The
    // order must match the offsets in amounts; net is fourth, hence 4.25 at 348.
    double v = 0.25;
    for (double* f : {&r.vacationPaid, &r.vacationWithheld, &r.gross, &r.net, &r.advance, &r.cppEarnings,
                      &r.commissions, &r.bonus, &r.incomeTax, &r.cpp, &r.ei, &r.insurableEarnings,
                      &r.insurableHours})
        *f = (v += 1);
    for (int i = 0; i < 24; ++i)
        r.deductions[static_cast<size_t>(i)] = -(i + 1);
    r.deposit = true;
    unsigned char image[kPaySummaryRecordSize];
    paysummary_pack(r, image);
    // The length 13 takes in the terminator after the date. The employee number has none of its
    // own: its six characters run straight into the date.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image), 13), std::string("000042122626\0", 13));
    EXPECT_STREQ(reinterpret_cast<char*>(image + 13), "07");
    EXPECT_EQ(intAt(image, 16), 1234);
    EXPECT_EQ(doubleAt(image, 28), 1);
    EXPECT_EQ(doubleAt(image, 28 + 8 * 17), 18);
    EXPECT_EQ(doubleAt(image, 180), 100);
    EXPECT_EQ(doubleAt(image, 180 + 8 * 17), 117);
    struct Case {
        int at;
        double value;
    };
    const Case amounts[] = {{324, 1.25}, {332, 2.25}, {340, 3.25},  {348, 4.25},  {356, 5.25},
                            {364, 6.25}, {372, 7.25}, {380, 8.25},  {388, 9.25},  {396, 10.25},
                            {404, 11.25}, {412, 12.25}, {420, 13.25}};
    for (const Case& c : amounts)
        EXPECT_EQ(doubleAt(image, c.at), c.value) << "offset " << c.at;
    EXPECT_EQ(doubleAt(image, 436), -1);
    EXPECT_EQ(doubleAt(image, 436 + 8 * 23), -24);
    EXPECT_EQ(image[628], 'Y');
    // The gaps left to be zero are 20 to 27, 172 to 179, 428 to 435 and the tail from 629. The
    // last range is 193 wide: 24 deductions of 8 bytes plus the deposit letter at 628.
    expectZeroOutside(image, kPaySummaryRecordSize,
                      {{0, 20}, {28, 144}, {180, 248}, {436, 193}}, "summary");
    PaySummaryRecord back = paysummary_unpack(image);
    EXPECT_EQ(back.employee, "000042");
    EXPECT_EQ(back.net, 4.25);
    EXPECT_EQ(back.deductions[23], -24);
    EXPECT_TRUE(back.deposit);
    // The image is reused without clearing, so the letter must be written for false too, not just
    // left out.
    r.deposit = false;
    paysummary_pack(r, image);
    EXPECT_EQ(image[628], 'N');
}

TEST(PayRunFiles, CostLineAndGlBatchLieAtTheirOffsets) {
    CostLineRecord c{"000042", "122626", "07", 12, 7.5, 187.5, 3, 101};
    unsigned char cost[kCostLineRecordSize];
    costline_pack(c, cost);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(cost), 13), std::string("000042122626\0", 13));
    EXPECT_STREQ(reinterpret_cast<char*>(cost + 13), "07");
    EXPECT_EQ(intAt(cost, 16), 12);
    EXPECT_EQ(doubleAt(cost, 20), 7.5);
    EXPECT_EQ(doubleAt(cost, 28), 187.5);
    EXPECT_EQ(intAt(cost, 36), 3);
    EXPECT_EQ(intAt(cost, 40), 101);
    EXPECT_EQ(costline_unpack(cost).kind, 101);

    GlBatchRecord b{"1010", -12345.678, "122626", 9, 14};
    unsigned char batch[kGlBatchRecordSize];
    glbatch_pack(b, batch);
    EXPECT_STREQ(reinterpret_cast<char*>(batch), "1010");
    // The record holds -12345.678 and the image -12345.68, so the rounding happens while packing.
    EXPECT_EQ(doubleAt(batch, 8), -12345.68) << "amounts in cents rounded to two decimals";
    EXPECT_STREQ(reinterpret_cast<char*>(batch + 16), "122626");
    int16_t kind;
    std::memcpy(&kind, batch + 24, 2);
    EXPECT_EQ(kind, 9);
    EXPECT_EQ(intAt(batch, 28), 14);
    EXPECT_EQ(batch[40], 9);
    // The kind takes two bytes at 24 and the next number starts at 28, so bytes 26 and 27 are
    // padding that must be zero, as must 32 to 39 and whatever follows 40.
    expectZeroOutside(batch, kGlBatchRecordSize, {{0, 8}, {8, 8}, {16, 8}, {24, 2}, {28, 4}, {40, 1}}, "batch");
}

class PayRunFilesTest : public ::testing::Test {
protected:
    // Writes headers without any records behind them. payglfld.01 is left out on purpose, as Open
    // is expected to make that one. A test may call this again to restore files it removed.
    void SetUp() override {
        folder.write("paysumtx.01", "3\n1040\n");
        folder.write("paysumty.01", "7\n");
        folder.write("paysumc.01", "0\n0\n");
        folder.write("paychl.01", "2\n");
        folder.write("payglfl.01", "0\n0\n");
    }
    TempFolder folder;
};

TEST_F(PayRunFilesTest, OpenReadsTheCountersAndCloseWritesThemBack) {
    CPayRunFiles files;
    ASSERT_EQ(files.Open(folder.dir(), "01"), CPayRunFiles::Opened) << files.Problem();
    EXPECT_EQ(files.Count(CPayRunFiles::SummaryMonth), 3);
    EXPECT_EQ(files.NextCheque(), 1040);
    EXPECT_EQ(files.Count(CPayRunFiles::SummaryYear), 7);
    EXPECT_EQ(files.Count(CPayRunFiles::ChequeList), 2);
    EXPECT_EQ(folder.read("payglfld.01"), "0\n0\n") << "the GL detail is made when missing";
    unsigned char summary[kPaySummaryRecordSize] = {};
    paysummary_pack(PaySummaryRecord{}, summary);
    // The header claims three records, so this one becomes number 4 although records 1 to 3 were
    // never written.
    ASSERT_TRUE(files.Append(CPayRunFiles::SummaryMonth, summary));
    ASSERT_TRUE(files.Append(CPayRunFiles::SummaryYear, summary));
    files.SetNextCheque(1041);
    ASSERT_TRUE(files.Close());
    std::string month = folder.read("paysumtx.01");
    EXPECT_EQ(month.substr(0, 7), "4\n1041\n");
    // The header takes the place of record 0 and record n starts at n times the record size, so
    // four records need five slots.
    EXPECT_EQ(month.size(), static_cast<size_t>(5 * kPaySummaryRecordSize)) << "record 4 at 4 x 632";
    EXPECT_EQ(folder.read("paysumty.01").substr(0, 2), "8\n");
    EXPECT_EQ(folder.read("paychl.01"), "2\n") << "a file the run did not append to keeps its count";
    EXPECT_EQ(folder.read("payglfld.01"), "0\n0\n");
}

TEST_F(PayRunFilesTest, AMissingFileOrAHeldChequeListRefusesTheRun) {
    for (const char* name : {"paysumtx.01", "paysumty.01", "paysumc.01", "paychl.01", "payglfl.01"}) {
        // Puts back the file removed in the previous round, so that exactly one file is missing
        // each time.
        SetUp();
        std::filesystem::remove(folder.file(name));
        CPayRunFiles files;
        EXPECT_EQ(files.Open(folder.dir(), "01"), CPayRunFiles::Missing) << name;
        EXPECT_EQ(files.Problem(), "Could not open " + folder.file(name) + ", Contact Tessaly Data");
        EXPECT_FALSE(std::filesystem::exists(folder.file(name))) << "nothing is made in its place";
    }
    SetUp();
    CFlatRecordFile reconcile;
    // Holds the cheque list through a separate object, as another program would, until close()
    // further down.
    ASSERT_EQ(reconcile.open(folder.file("paychl.01"), kChequeListRecordSize, ""), CFlatRecordFile::Opened);
    CPayRunFiles files;
    EXPECT_EQ(files.Open(folder.dir(), "01"), CPayRunFiles::Busy);
    EXPECT_EQ(files.Problem(), "Another user is processing payments");
    EXPECT_FALSE(files.IsOpen());
    reconcile.close();
    // The same object is opened again after the refusal, so a Busy result must leave nothing
    // behind that blocks a later try.
    EXPECT_EQ(files.Open(folder.dir(), "01"), CPayRunFiles::Opened);
}

} // namespace
