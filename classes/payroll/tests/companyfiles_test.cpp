/*
 * Checks the readers of the inventory, receivables, payables and ledger company files. Each reader
 * takes a path and fills a record, whose accessors then pick settings out of numbered text lines.
 * The inventory record also takes values from fixed byte positions and its client from the file
 * name's extension.
 */
#include "companyfiles.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

namespace {

TEST(CompanyFiles, InventoryFileWithItsFixedPlaces) {
    TempFolder folder;
    std::string text;
    for (int n = 1; n <= 23; ++n)
        text += n == 1 ? "Tessaly Stores   \n" : n == 4 ? "1300\n" : n == 20 ? "2,0,12\n" : "line" + std::to_string(n) + "\n";
    // Blanks fill the gap up to each fixed place: the backup mark starts at byte 510, the text at
    // 715 and the stamp at 800.
    text.resize(510, ' ');
    text += "BACKUP-011526 ";
    text.resize(715, ' ');
    text += std::string("first text") + std::string(20, ' ') + "second text";
    text.resize(800, ' ');
    text += "V211";
    folder.write("invname.0012", text);
    InvCompanyRecord r;
    invname_read(folder.file("invname.0012").c_str(), r);
    EXPECT_TRUE(r.text.found);
    EXPECT_EQ(r.name(), "Tessaly Stores");
    EXPECT_EQ(r.client, "0012");
    EXPECT_DOUBLE_EQ(r.rate(), 13.0);
    EXPECT_EQ(r.decimals[0], 2);
    EXPECT_EQ(r.decimals[1], 1); // 0 and 12 are out of 1 to 9
    EXPECT_EQ(r.decimals[2], 1);
    EXPECT_TRUE(r.isBackup());
    EXPECT_EQ(r.backupDate(), "011526 ");
    // The field is 30 bytes wide and keeps its blanks, so "second text" at byte 745 stays out of
    // it.
    EXPECT_EQ(r.text715, "first text" + std::string(20, ' '));
    EXPECT_EQ(r.formatStamp, "211");
    EXPECT_EQ(r.glClient(), "line14");

    // Three digit characters; a missing file leaves the record cleared.
    folder.write("invname.02", "Other\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n3x9\n");
    // The same record is read into again, so values left from the first file would show here.
    invname_read(folder.file("invname.02").c_str(), r);
    EXPECT_EQ(r.decimals[0], 3);
    EXPECT_EQ(r.decimals[1], 1);
    EXPECT_EQ(r.decimals[2], 9);
    EXPECT_FALSE(r.isBackup());
    invname_read(folder.file("invname.03").c_str(), r);
    EXPECT_FALSE(r.text.found);
    EXPECT_EQ(r.name(), "");
}

TEST(CompanyFiles, LinesAreCutAndDefaultsStandIn) {
    TempFolder folder;
    folder.write("arname.01", std::string(70, 'a') + "\n2\n");
    ArCompanyRecord ar;
    arname_read(folder.file("arname.01").c_str(), ar);
    EXPECT_EQ(ar.name(), std::string(60, 'a'));
    EXPECT_EQ(ar.text.line(2), "2");
    EXPECT_EQ(ar.option45(), 'S');
    EXPECT_EQ(ar.statementTitle(), "Statement of Account");
    folder.write("apname.01", "Payables\n\n\n\n\n\n\n01\n/gl\n\n1L\n");
    ApCompanyRecord ap;
    apname_read(folder.file("apname.01").c_str(), ap);
    EXPECT_EQ(ap.glClient(), "01");
    EXPECT_EQ(ap.glFolder(), "/gl");
    EXPECT_TRUE(ap.flagL());
    GlCompanyRecord gl;
    folder.write("glname.01", "Ledger\n1\nA\nB\nC\n4000000\n");
    glname_read(folder.file("glname.01").c_str(), gl);
    EXPECT_EQ(gl.firstIncomeAccount(), "4000000");
}

} // namespace
