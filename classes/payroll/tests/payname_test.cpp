#include "datapath.h"
#include "payname.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> companyLines() {
    std::vector<std::string> lines(22);
    lines[0] = "Maple Leaf Lumber Ltd.";
    lines[1] = "3";
    lines[2] = "12 Main Street";
    lines[3] = "Kingston, Ontario";
    lines[4] = "K7L 1A1";
    lines[5] = "Pat Clerk";
    lines[6] = "613-555-0100";
    lines[7] = "123456789RP0001";
    lines[8] = "";
    lines[9] = "1.4";
    lines[11] = "5";
    lines[12] = "2";
    lines[13] = "ABC";
    lines[14] = "Line fifteen";
    lines[15] = "4";
    lines[16] = "11";
    lines[17] = "1";
    lines[18] = "1";
    lines[19] = "3";
    lines[20] = "9999999";
    lines[21] = "pay@example.com";
    return lines;
}

class PaynameTest : public ::testing::Test {
protected:
    // Saves the whole session before payAlone is set, so that TearDown can undo whatever a test
    // changes in it.
    void SetUp() override {
        saved = g_session;
        g_session.payAlone = 0;
        path = folder.file("payname.01");
    }
    void TearDown() override { g_session = saved; }
    // Starts from a zeroed header, so a field that the read does not fill shows as empty or 0 and
    // not as leftover data.
    CompanyHeader read() {
        CompanyHeader h{};
        payname_readHeader(path.c_str(), &h, "01");
        return h;
    }
    // A stamp of an older release with bytes after it, and an old text longer than the new one.
    void setStamp229AndTail() {
        std::string bytes = folder.read("payname.01");
        bytes += std::string(30, 'z') + "Old longer text";
        // Pads the text with zero bytes to 800, which puts the stamp exactly where it is looked
        // for.
        bytes.resize(800, '\0');
        folder.write("payname.01", bytes + "V229 tail");
    }
    // Writes bare text with neither padding nor stamp, as a contrast to payname_writeFile. The
    // ending can be changed to try carriage returns.
    void writeLines(const std::vector<std::string>& lines, const char* ending = "\n") {
        std::string text;
        for (const std::string& l : lines)
            text += l + ending;
        folder.write("payname.01", text);
    }
    TempFolder folder;
    SessionEnvironment saved;
    std::string path;
};

TEST_F(PaynameTest, WrittenFileReadsBack) {
    ASSERT_TRUE(payname_writeFile(path.c_str(), companyLines(), 7));
    std::string bytes = folder.read("payname.01");
    // 800 bytes of text region and 4 of stamp. Release 7 is written with three digits, as V007.
    ASSERT_EQ(bytes.size(), 804u);
    EXPECT_EQ(bytes.substr(800), "V007");
    EXPECT_EQ(payname_readStamp(path.c_str()), "V007");
    // The last byte before the stamp stays zero, so the text always ends before it.
    EXPECT_EQ(bytes[799], '\0');
    CompanyHeader h = read();
    EXPECT_STREQ(h.companyName, "Maple Leaf Lumber Ltd.");
    EXPECT_STREQ(h.city, "Kingston, Ontario");
    EXPECT_STREQ(h.businessNumber, "123456789RP0001");
    EXPECT_STREQ(h.line10, "1.4");
    EXPECT_EQ(h.line2Number, 3);
    EXPECT_EQ(h.line13Number, 2);
    EXPECT_STREQ(h.line14, "ABC");
    EXPECT_STREQ(h.line21, "9999999");
    EXPECT_STREQ(h.line22, "pay@example.com");
    EXPECT_STREQ(h.client, "01");
}

// Some numbers are replaced on reading: 26, 52 and 60 become 22, 65 becomes 66 and 6 becomes 5,
// while 20 stays. An L after the number sets the laser option, but in front of it the line counts
// as 0 without laser.
TEST_F(PaynameTest, ChequeStyleOfLine12) {
    struct Case {
        const char* line;
        int number;
        int laser;
    };
    const Case cases[] = {{"26", 22, 0},  {"52", 22, 0}, {"60", 22, 0}, {"65", 66, 0}, {"6", 5, 0},
                          {"12L", 12, 1}, {"5L", 5, 1},  {"L5", 0, 0},  {"20", 20, 0}, {"", 0, 0}};
    for (const Case& c : cases) {
        std::vector<std::string> lines = companyLines();
        lines[11] = c.line;
        writeLines(lines);
        CompanyHeader h = read();
        EXPECT_EQ(h.line12Number, c.number) << c.line;
        EXPECT_EQ(h.laserOption, c.laser) << c.line;
    }
}

TEST_F(PaynameTest, Lines16To20DependOnThePayrollPackage) {
    struct Case {
        int payAlone;
        const char* line16;
        int number;
        int options;
    };
    const Case cases[] = {{0, "4", 4, 0}, {0, "HPHP", 3, 1}, {1, "4", 3, 1}, {1, "HPHP", 3, 1}};
    for (const Case& c : cases) {
        g_session.payAlone = c.payAlone;
        std::vector<std::string> lines = companyLines();
        lines[15] = c.line16;
        writeLines(lines);
        CompanyHeader h = read();
        std::string name = std::to_string(c.payAlone) + "/" + c.line16;
        EXPECT_EQ(h.dateFormatNumber, c.number) << name;
        EXPECT_EQ(h.line17First, c.options) << name;
        EXPECT_EQ(h.line17Second, c.options) << name;
        EXPECT_EQ(h.line18Option, c.options) << name;
        EXPECT_EQ(h.line19Option, c.options) << name;
    }
}

TEST_F(PaynameTest, ShortFilesCarriageReturnsAndNuls) {
    std::vector<std::string> lines = companyLines();
    lines.resize(15);
    writeLines(lines, "\r\n");
    CompanyHeader h = read();
    EXPECT_STREQ(h.companyName, "Maple Leaf Lumber Ltd.");
    EXPECT_STREQ(h.line15, "Line fifteen");
    EXPECT_EQ(h.dateFormatNumber, 0);
    EXPECT_STREQ(h.line21, "");
    EXPECT_STREQ(h.line22, "");
    EXPECT_STREQ(payname_line(16), "");
    // A file too short to reach the stamp gives V000, not an error or an empty string.
    EXPECT_EQ(payname_readStamp(path.c_str()), "V000");

    // The stamp region never reaches a line.
    folder.write("payname.01", std::string("Name\nAddr\0junk\n", 15) + std::string(785, '\0') + "V123");
    payname_readLines(path.c_str());
    EXPECT_STREQ(payname_line(1), "Name");
    EXPECT_STREQ(payname_line(2), "Addr");
    EXPECT_STREQ(payname_line(3), "");
    EXPECT_EQ(payname_readStamp(path.c_str()), "V123");
}

TEST_F(PaynameTest, ReadOnlyFileIsRead) {
    writeLines(companyLines());
    // Reading must not ask for write access, or this open would fail.
    chmod(path.c_str(), 0444);
    CompanyHeader h = read();
    EXPECT_STREQ(h.companyName, "Maple Leaf Lumber Ltd.");
    // A missing file leaves the header as it was.
    CompanyHeader kept = h;
    payname_readHeader(folder.file("payname.02").c_str(), &h, "02");
    EXPECT_EQ(std::memcmp(&kept, &h, sizeof h), 0);
}

TEST_F(PaynameTest, TextNeverRunsIntoTheStamp) {
    // 22 lines of 60 characters make 1320 bytes, far over the 800 available. The write is refused
    // before any file is created.
    std::vector<std::string> lines(22, std::string(60, 'x'));
    EXPECT_FALSE(payname_writeFile(path.c_str(), lines, 7));
    EXPECT_FALSE(std::filesystem::exists(path));
    // Long lines are cut to 60.
    lines = companyLines();
    lines[0] = std::string(70, 'N');
    ASSERT_TRUE(payname_writeFile(path.c_str(), lines, 7));
    EXPECT_EQ(std::string(read().companyName), std::string(60, 'N'));
    // The stamp of an older file goes in after its text, keeping it.
    writeLines(companyLines());
    std::string before = folder.read("payname.01");
    ASSERT_TRUE(payname_writeStamp(path.c_str(), 12));
    std::string after = folder.read("payname.01");
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.substr(800), "V012");
    // Here text already lies where the stamp belongs, so stamping is refused and the file stays
    // byte for byte the same.
    folder.write("payname.01", std::string(850, 'x'));
    EXPECT_FALSE(payname_writeStamp(path.c_str(), 12));
    EXPECT_EQ(folder.read("payname.01"), std::string(850, 'x'));
}

TEST_F(PaynameTest, PasswordIsStoredHashed) {
    std::vector<std::string> lines = companyLines();
    lines[8] = "Secret1";
    ASSERT_TRUE(payname_writeFile(path.c_str(), lines, 7));
    CompanyHeader h = read();
    EXPECT_TRUE(payname_isHashedPassword(h.password));
    EXPECT_EQ(folder.read("payname.01").find("Secret1"), std::string::npos);
    // A line holds at most 60 characters; a longer hash would be cut and never match again.
    EXPECT_LE(std::strlen(h.password), 60u);
    EXPECT_TRUE(payname_checkPassword("Secret1", h.password));
    // Case does not matter: the password is compared in one case, so Secret1 and secret1 both
    // match the same hash.
    EXPECT_TRUE(payname_checkPassword("secret1", h.password));
    EXPECT_FALSE(payname_checkPassword("Secret", h.password));
    EXPECT_FALSE(payname_checkPassword("", h.password));
    // Saving again keeps the hash as it is.
    lines[8] = h.password;
    ASSERT_TRUE(payname_writeFile(path.c_str(), lines, 7));
    EXPECT_STREQ(read().password, h.password);
    // Two hashes of one password differ by their salt.
    EXPECT_NE(payname_hashPassword("Secret1"), payname_hashPassword("Secret1"));

    // An older file's clear password still opens the client, and the next save hashes it.
    lines[8] = "Legacy";
    writeLines(lines);
    h = read();
    EXPECT_STREQ(h.password, "Legacy");
    EXPECT_TRUE(payname_checkPassword("Legacy", h.password));
    EXPECT_TRUE(payname_checkPassword("legacy", h.password));
    EXPECT_FALSE(payname_checkPassword("Legac", h.password));
    std::vector<std::string> again(22);
    // Copies the lines left by the read above, clear password included, so saving them is what
    // turns it into a hash.
    for (int n = 1; n <= 22; ++n)
        again[static_cast<size_t>(n - 1)] = payname_line(n);
    ASSERT_TRUE(payname_writeFile(path.c_str(), again, 7));
    EXPECT_TRUE(payname_checkPassword("LEGACY", read().password));
    EXPECT_TRUE(payname_isHashedPassword(read().password));
    // No password: only an empty answer matches.
    EXPECT_TRUE(payname_checkPassword("", ""));
    EXPECT_FALSE(payname_checkPassword("x", ""));
}

TEST_F(PaynameTest, AnOlderClearPasswordBecomesItsHashAtTheFirstRightLogIn) {
    std::vector<std::string> lines = companyLines();
    lines[8] = "Secret";
    writeLines(lines);
    ASSERT_TRUE(payname_writeStamp(path.c_str(), 232));
    const std::string before = folder.read("payname.01");
    struct Case {
        const char* typed;
        bool opens;
    };
    // Each case starts from the file the one before left.
    const Case cases[] = {{"wrong", false}, {"", false}, {"sECRET", true}, {"secret", true}};
    for (const Case& c : cases)
        EXPECT_EQ(payname_hashOldPassword(path.c_str(), c.typed), c.opens) << c.typed;
    // The stamp had already padded the text to 800 bytes, so the longer password line takes up
    // padding and the size does not change.
    EXPECT_EQ(folder.read("payname.01").size(), before.size());
    ASSERT_EQ(payname_readLines(path.c_str()), 1);
    EXPECT_TRUE(payname_isHashedPassword(payname_line(9)));
    EXPECT_TRUE(payname_checkPassword("SECRET", payname_line(9)));
    EXPECT_FALSE(payname_checkPassword("wrong", payname_line(9)));
    for (int n = 1; n <= kCompanyLines; ++n) {
        if (n != 9) {
            EXPECT_EQ(payname_line(n), lines[static_cast<size_t>(n - 1)]) << "line " << n;
        }
    }
    EXPECT_EQ(payname_readStamp(path.c_str()), "V232");
    // A hashed password stays as it is; a file without one needs nothing.
    const std::string hashed = folder.read("payname.01");
    // A second hashing would use a new salt and change the bytes, so equal contents show that
    // nothing was rewritten.
    EXPECT_TRUE(payname_hashOldPassword(path.c_str(), "secret"));
    EXPECT_EQ(folder.read("payname.01"), hashed);
    EXPECT_FALSE(payname_hashOldPassword((path + "-missing").c_str(), "secret"));
}

TEST_F(PaynameTest, LoadHeaderUsesTheCurrentClient) {
    MKN_SETUP(folder.dir().c_str(), "01");
    // payname_loadHeader takes no arguments: the folder comes from MKN_SETUP and the client from
    // the session. The global header is zeroed below so that old values cannot pass for loaded
    // ones.
    g_session.payClient = "01";
    writeLines(companyLines());
    std::memset(&g_companyHeader, 0, sizeof g_companyHeader);
    payname_loadHeader();
    EXPECT_STREQ(g_companyHeader.companyName, "Maple Leaf Lumber Ltd.");
    EXPECT_STREQ(g_companyHeader.client, "01");
}

} // namespace

namespace {

CompanyHeader sampleHeader() {
    CompanyHeader h{};
    std::strcpy(h.companyName, "Maple Leaf Lumber Ltd.");
    std::strcpy(h.address, "12 Main Street");
    std::strcpy(h.city, "Kingston, ON");
    std::strcpy(h.postalCode, "K7L 1A1");
    std::strcpy(h.contactName, "Pat Clerk");
    std::strcpy(h.phone, "613-555-0100");
    std::strcpy(h.businessNumber, "123456789RP0001");
    std::strcpy(h.line10, "1.4");
    h.line12Number = 22;
    h.laserOption = 1;
    h.line2Number = 3;
    h.line13Number = 2;
    h.line17First = 1;
    h.line17Second = 0;
    h.dateFormatNumber = 5;
    h.line18Option = 1;
    h.line19Option = 0;
    std::strcpy(h.line14, "ABC");
    std::strcpy(h.line15, "Line fifteen");
    std::strcpy(h.line21, "9999999");
    std::strcpy(h.line22, "pay@example.com");
    return h;
}

TEST_F(PaynameTest, WriteHeaderReadsBackInBothLayouts) {
    struct Case {
        const char* what;
        int payAlone;
        const char* line16;
        bool dateOnLine20;
    };
    const Case cases[] = {{"with the ledger", 0, "4", false},
                          {"payroll alone", 1, "4", true},
                          {"HPHP marker", 0, "HPHP", true}};
    for (const Case& c : cases) {
        g_session.payAlone = c.payAlone;
        std::vector<std::string> lines = companyLines();
        lines[15] = c.line16;
        writeLines(lines);
        setStamp229AndTail();
        CompanyHeader h = sampleHeader();
        ASSERT_EQ(payname_writeHeader(path.c_str(), &h), 1) << c.what;
        payname_readLines(path.c_str());
        // Number 22 and the laser option are joined into one line, the form that the reader takes
        // apart again.
        EXPECT_STREQ(payname_line(12), "22L") << c.what;
        EXPECT_STREQ(payname_line(11), "") << c.what;
        if (c.dateOnLine20) {
            EXPECT_STREQ(payname_line(16), c.line16) << c.what;
            EXPECT_STREQ(payname_line(17), "10") << c.what;
            EXPECT_STREQ(payname_line(18), "1") << c.what;
            EXPECT_STREQ(payname_line(19), "0") << c.what;
            EXPECT_STREQ(payname_line(20), "5") << c.what;
        } else {
            EXPECT_STREQ(payname_line(16), "5") << c.what;
            // Lines the header does not hold keep what they held.
            EXPECT_STREQ(payname_line(17), "11") << c.what;
            EXPECT_STREQ(payname_line(20), "3") << c.what;
        }
        CompanyHeader back{};
        payname_readHeader(path.c_str(), &back, "01");
        EXPECT_STREQ(back.companyName, h.companyName) << c.what;
        EXPECT_STREQ(back.city, h.city) << c.what;
        EXPECT_STREQ(back.line22, h.line22) << c.what;
        EXPECT_EQ(back.line12Number, 22) << c.what;
        EXPECT_EQ(back.laserOption, 1) << c.what;
        EXPECT_EQ(back.line13Number, 2) << c.what;
        EXPECT_EQ(back.dateFormatNumber, 5) << c.what;
        // In the other layout these options are not stored, so there is nothing to compare.
        if (c.dateOnLine20) {
            EXPECT_EQ(back.line17First, 1) << c.what;
            EXPECT_EQ(back.line18Option, 1) << c.what;
        }
        std::string bytes = folder.read("payname.01");
        // Bytes from 800 on are kept as they were, stamp and tail alike, while the rest of the old
        // text must be gone.
        EXPECT_EQ(bytes.substr(800), "V229 tail") << c.what;
        EXPECT_EQ(bytes.find("Old longer text"), std::string::npos) << c.what;
    }
}

TEST_F(PaynameTest, WriteHeaderRefusals) {
    CompanyHeader h = sampleHeader();
    EXPECT_EQ(payname_writeHeader(path.c_str(), &h), 0); // no file to update
    EXPECT_FALSE(std::filesystem::exists(path));
    // Lines the header does not hold are kept; long ones with full header lines would run
    // into the stamp.
    std::vector<std::string> lines = companyLines();
    // These are lines that the header does not supply in this layout, so their 300 characters stay
    // in the file whatever the header holds.
    for (int n : {11, 17, 18, 19, 20})
        lines[static_cast<size_t>(n - 1)] = std::string(60, 'k');
    writeLines(lines);
    ASSERT_TRUE(payname_writeStamp(path.c_str(), 232));
    std::string before = folder.read("payname.01");
    for (char* field : {h.companyName, h.address, h.city, h.contactName, h.line22})
        std::memset(field, 'x', 60);
    std::memset(h.line15, 'y', 30);
    std::strcpy(h.password, ("$qp1$" + std::string(55, 'p')).c_str());
    std::strcpy(h.postalCode, "K7L 1A1 X");
    std::strcpy(h.line10, "1.4000000");
    // Each of these prints as 10 digits. With them the 22 lines come to 778 characters, and with a
    // newline each to exactly 800, which leaves no room for the closing zero byte.
    h.line2Number = h.line13Number = h.dateFormatNumber = 2147483647;
    EXPECT_EQ(payname_writeHeader(path.c_str(), &h), 0);
    // A refused write must leave the file as it was, not half updated.
    EXPECT_EQ(folder.read("payname.01"), before);
    // A clear password is stored hashed, of its lower-cased text.
    h = sampleHeader();
    std::strcpy(h.password, "Secret");
    h.line12Number = 5;
    // An empty path is the current client's company file.
    MKN_SETUP(folder.dir().c_str(), "01");
    // Reading back through path shows that the empty name led to the same file, payname.01 in this
    // folder.
    ASSERT_EQ(payname_writeHeader("", &h), 1);
    CompanyHeader back = read();
    EXPECT_TRUE(payname_isHashedPassword(back.password));
    EXPECT_TRUE(payname_checkPassword("SECRET", back.password));
    payname_readLines(path.c_str());
    EXPECT_STREQ(payname_line(12), "5L");
}

} // namespace
