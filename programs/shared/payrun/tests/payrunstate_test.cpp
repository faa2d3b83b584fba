/*
 * Checks that the saved state of a pay run survives a stop at any payment. A state is saved whole
 * once, then SavePayment updates one payment together with the totals, inside or outside an isam
 * group. The tests reload the file into a second object and compare its Text with the one that was
 * saved. They cover an aborted and a committed group, totals that shrink, an older layout, and
 * numbers too wide for their place.
 */
#include "isam.h"
#include "payrunstate.h"

#include "tempfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Reads in binary so that the comparison is byte for byte, including anything left after the text.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// None of the payments is given a status, so they start as Pending; cheque 0 stands until one is
// posted.
CPayRunState threePayments() {
    CPayRunState s;
    s.chequeDate = "0115C6";
    for (const char* e : {"00001", "00002", "00003"}) {
        CPayRunState::Payment p;
        p.employee = e;
        p.cheque = 0;
        s.payments.push_back(p);
    }
    return s;
}

// What a payment's group does to the state: its line and the totals, with the group or not at all.
TEST(PayRunStateTest, APaymentChangesItsLineAndTheTotalsWithItsGroup) {
    TempFolder folder;
    const std::string path = folder.file("payrunst.01");
    // The groups used below belong to the isam layer, so it must be started before them and is
    // shut down with CLISAM at the end.
    ASSERT_EQ(INTISAM(10, 10, 16), 0);
    CPayRunState s = threePayments();
    ASSERT_TRUE(s.Save(path));

    s.payments[1].status = CPayRunState::Posted;
    s.payments[1].cheque = 1042;
    s.totals.bank = -1234.56;
    s.totals.expenses.emplace_back("5000000", 1234.56);
    s.appendedDetail = true;
    isam_beginGroup();
    // The index counts from 0, so this writes the line of employee 00002.
    ASSERT_TRUE(s.SavePayment(path, 1));
    // Taken after SavePayment but before the abort. That the bytes are the same afterwards shows
    // the group's writes had not reached the file, rather than being undone in it.
    const std::string before = contents(path);
    ASSERT_EQ(isam_abortGroup(), 0);
    CPayRunState read;
    ASSERT_TRUE(read.Load(path));
    EXPECT_EQ(read.payments[1].status, CPayRunState::Pending) << "an aborted group leaves the state as it was";
    EXPECT_EQ(contents(path), before);

    isam_beginGroup();
    // The state in memory still holds the change after the abort, so the same payment can be saved
    // again in a new group.
    ASSERT_TRUE(s.SavePayment(path, 1));
    ASSERT_EQ(isam_commitGroup(), 0);
    ASSERT_TRUE(read.Load(path));
    EXPECT_EQ(read.Text(), s.Text());
    EXPECT_EQ(contents(path), s.Text());

    // A later payment with fewer accounts in its totals than on file: what follows "end" is not read.
    CPayRunState smaller = read;
    smaller.totals.expenses.clear();
    smaller.payments[2].status = CPayRunState::Posted;
    ASSERT_TRUE(smaller.SavePayment(path, 2));
    ASSERT_TRUE(read.Load(path));
    // Here the loaded state is compared and not the bytes, because the shorter text leaves the end
    // of the longer one in the file.
    EXPECT_EQ(read.Text(), smaller.Text());
    CLISAM();
}

TEST(PayRunStateTest, AnOlderLayoutIsReadAndWrittenWhole) {
    TempFolder folder;
    const std::string path = folder.file("payrunst.01");
    ASSERT_EQ(INTISAM(10, 10, 16), 0);
    folder.write("payrunst.01", "QORPAYRUN 1\ndate\t0115C6\ndetail\t0\n"
                                "totals\t0000000000000000\t0000000000000000\t0000000000000000\t0000000000000000\t"
                                "0000000000000000\t0000000000000000\t0000000000000000\n"
                                "deductions" + [] {
                                    std::string d;
                                    // One value for each of the 24 deductions, which the loader
                                    // expects on a single line.
                                    for (int i = 0; i < 24; ++i)
                                        d += "\t0000000000000000";
                                    return d;
                                }() + "\npayment\t00001\t0\tC\tW\npayment\t00002\t7\tD\tW\nend\n");
    CPayRunState s;
    ASSERT_TRUE(s.Load(path));
    ASSERT_EQ(s.payments.size(), 2u);
    EXPECT_EQ(s.payments[1].cheque, 7);
    EXPECT_TRUE(s.payments[1].deposit);
    s.payments[0].status = CPayRunState::Posted;
    // Eleven digits cannot replace ten in place without running into the next text, so this save
    // has to write the file anew. The older layout in the file calls for that as well.
    s.payments[0].cheque = 99999999999L; // wider than the line's ten digits
    ASSERT_TRUE(s.SavePayment(path, 0));
    CPayRunState read;
    ASSERT_TRUE(read.Load(path));
    EXPECT_EQ(read.Text(), s.Text());
    EXPECT_EQ(read.payments[0].cheque, 99999999999L);

    s.payments[1].status = CPayRunState::Posted;
    s.payments[1].cheque = 12345678901L; // now in our layout, and again wider than its line
    ASSERT_TRUE(s.SavePayment(path, 1));
    ASSERT_TRUE(read.Load(path));
    EXPECT_EQ(read.Text(), s.Text());
    CLISAM();
}

} // namespace
