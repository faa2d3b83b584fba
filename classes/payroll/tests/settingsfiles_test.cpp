/*
 * Tests the two line-based settings files, paydepinfo for the bank deposit and paymicr for cheque
 * printing, by reading, changing and writing them in a temporary client folder. The settings are
 * held in memory between the calls: a read fills them, setters change them and a write puts out
 * the whole file. The fixture selects folder and client through MKN_SETUP before each test.
 * Missing, short, read-only and unwritable files are covered along with the normal round trip.
 */
#include "datapath.h"
#include "paydepos.h"
#include "paymicr.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

class SettingsFilesTest : public ::testing::Test {
protected:
    void SetUp() override { MKN_SETUP(folder.dir().c_str(), "01"); }
    TempFolder folder;
};

// Directory order is unspecified, so an exact comparison suits a folder with a single file; the
// name is followed by a space.
std::string folderNames(const std::filesystem::path& folder) {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names += entry.path().filename().string() + " ";
    return names;
}

TEST_F(SettingsFilesTest, BankSettingsReadShortFilesAndWriteAllLines) {
    // Here 1 means that the file is missing and defaults were set, and 0 that it was read;
    // paymicr_read returns the opposite values.
    EXPECT_EQ(paydepinfo_read(), 1);
    EXPECT_EQ(paydepinfo_line(5), "200");
    EXPECT_EQ(paydepinfo_line(7), std::filesystem::current_path().string().substr(0, 100));
    EXPECT_FALSE(std::filesystem::exists(folder.file("paydepinfo.01"))) << "reading creates nothing";

    std::string twelve;
    for (int n = 1; n <= 12; ++n)
        twelve += "line" + std::to_string(n) + "\r\n";
    folder.write("paydepinfo.01", twelve);
    // Without write permission, the read succeeds only if it opens the file for reading alone.
    chmod(folder.file("paydepinfo.01").c_str(), 0444);
    EXPECT_EQ(paydepinfo_read(), 0) << "a read-only file is read";
    EXPECT_EQ(paydepinfo_line(1), "line1");
    EXPECT_EQ(paydepinfo_line(12), "line12");
    // Lines beyond the twelve in the file come back empty.
    for (int n = 13; n <= 18; ++n)
        EXPECT_EQ(paydepinfo_line(n), "") << n;
    chmod(folder.file("paydepinfo.01").c_str(), 0644);

    paydepinfo_setLine(16, "N");
    // Longer than a line may be: the file written below holds 140 of the 200 characters.
    paydepinfo_setLine(3, std::string(200, 'x'));
    ASSERT_EQ(paydepinfo_write(), 0);
    std::string expected;
    for (int n = 1; n <= 18; ++n)
        expected += (n == 3 ? std::string(140, 'x') : n == 16 ? "N" : n <= 12 ? "line" + std::to_string(n) : "") + "\n";
    EXPECT_EQ(folder.read("paydepinfo.01"), expected);
    EXPECT_EQ(folderNames(folder.path()), "paydepinfo.01 ") << "no work file is left";
    struct stat st {};
    stat(folder.file("paydepinfo.01").c_str(), &st);
    // The mask leaves the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "the file keeps its mode";
}

TEST_F(SettingsFilesTest, SettingsFileThatCannotBeWrittenStaysAsItWas) {
    folder.write("paydepinfo.01", "Royal\n");
    folder.write("paymicr.01", "Acme\n");
    paydepinfo_read();
    paydepinfo_setLine(1, "CIBC");
    // The settings are already loaded; this folder does not exist, so the writes fail with ENOENT.
    // The original folder is selected again before its files are compared.
    MKN_SETUP((folder.dir() + "gone/").c_str(), "01");
    std::string error;
    EXPECT_EQ(paydepinfo_write(&error), -1);
    EXPECT_EQ(error, std::strerror(ENOENT)) << "the system's text, in the user's language";
    EXPECT_EQ(paymicr_write(&error), -1);
    MKN_SETUP(folder.dir().c_str(), "01");
    EXPECT_EQ(folder.read("paydepinfo.01"), "Royal\n");
    EXPECT_EQ(folder.read("paymicr.01"), "Acme\n");
}

TEST_F(SettingsFilesTest, BankSettingsSwitchOnlyOnTheExactWord) {
    struct Case {
        const char* text;
        int enabled;
    };
    // The comparison is case-sensitive: disabled in lower case counts as enabled, like any bank
    // name here. A missing file counts as not enabled.
    const Case cases[] = {{"Disabled\n", 0}, {"disabled\n", 1}, {"Royal\n", 1}, {nullptr, 0}};
    for (const Case& c : cases) {
        // Removed each time, so the null case does not find the file of the case before.
        std::filesystem::remove(folder.file("paydepinfo.01"));
        if (c.text)
            folder.write("paydepinfo.01", c.text);
        EXPECT_EQ(paydepinfo_isEnabled(), c.enabled) << (c.text ? c.text : "missing");
    }
}

const char* const kGoldenMicr = "Acme Ltd|Acme Payroll\n"
                                "1 Main St\n"
                                "Suite 2\n"
                                "613-555-0100\n"
                                "613-555-0101\n"
                                "First Bank\n"
                                "Main Branch\n"
                                "2 Bank St\n"
                                "Floor 3\n"
                                "K1A 0B1\n"
                                "12345-001\n"
                                "C1234567C\n"
                                "Y\n"
                                "N\n"
                                "\n"
                                "\n"
                                "\n";

TEST_F(SettingsFilesTest, MicrSettingsRoundTrip) {
    EXPECT_EQ(paymicr_read(), 0);
    folder.write("paymicr.01", kGoldenMicr);
    ASSERT_EQ(paymicr_read(), 1);
    const MicrSettings& s = g_micrSettings;
    EXPECT_STREQ(s.company[1], "Acme Ltd");
    EXPECT_STREQ(s.company[2], "Acme Payroll");
    EXPECT_STREQ(s.company[6], "613-555-0101");
    EXPECT_STREQ(s.bank[2], "Main Branch");
    EXPECT_STREQ(s.bank[5], "K1A 0B1");
    EXPECT_STREQ(s.transit, "12345-001");
    EXPECT_STREQ(s.onUs, "C1234567C");
    EXPECT_EQ(s.printBorders, 1);
    EXPECT_EQ(s.twoSignatureLines, 0);

    // With the old file gone, the comparison below can match only text that paymicr_write produced
    // from memory.
    std::filesystem::remove(folder.file("paymicr.01"));
    ASSERT_EQ(paymicr_write(), 0);
    EXPECT_EQ(folder.read("paymicr.01"), kGoldenMicr);

    paymicr_setText(g_micrSettings.company[2], "");
    g_micrSettings.twoSignatureLines = 1;
    ASSERT_EQ(paymicr_write(), 0);
    std::string text = folder.read("paymicr.01");
    EXPECT_EQ(text.substr(0, text.find('\n')), "Acme Ltd") << "no separator without name 2";
    EXPECT_EQ(paymicr_read(), 1);
    EXPECT_EQ(g_micrSettings.twoSignatureLines, 1);
}

TEST_F(SettingsFilesTest, MicrFileWithAnEmptyFirstLineHoldsNoSettings) {
    folder.write("paymicr.01", "  \n1 Main St\nSuite 2\n\n\nFirst Bank\n");
    // Two spaces count as an empty first line, and then the later lines are not taken over either:
    // company[3] stays empty although an address follows. g_micrSettings is global, so the read
    // must also leave no values from an earlier one.
    EXPECT_EQ(paymicr_read(), 0);
    EXPECT_STREQ(g_micrSettings.company[3], "");
    EXPECT_STREQ(g_micrSettings.bank[1], "");
}

} // namespace
