#include "ftplistparser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Seconds since 1970 (UTC) of a date and time.
long long utc(int year, int month, int day, int hour = 0, int minute = 0) {
    return FtpListParser::DaySeconds(year, month - 1, day) + hour * 3600 + minute * 60;
}

TEST(FtpListParser, DayCount) {
    EXPECT_EQ(utc(1970, 1, 1), 0);
    EXPECT_EQ(utc(2000, 3, 1), 951868800);
    EXPECT_EQ(utc(2026, 3, 3, 10, 15), 1772532900);
    EXPECT_EQ(utc(1950, 1, 2), -631065600);
}

TEST(FtpListParser, ListingLines) {
    struct Case {
        const char* name;
        long long now;
        std::string line;
        bool entry;
        const char* entryName;
        long long modified;
        double size;
        int folder;
    };
    const std::string longName(370, 'x');
    const Case cases[] = {
        {"UNIX file, this year", utc(2026, 12, 27, 12), "-rw-r--r--   1 bank     bank         1464 Mar  3 10:15 RET.001",
         true, "RET.001", utc(2026, 3, 3, 10, 15), 1464, 0},
        {"UNIX file, from January", utc(2027, 1, 5), "-rw-r--r--   1 bank     bank         1464 Mar  3 10:15 RET.001",
         true, "RET.001", utc(2026, 3, 3, 10, 15), 1464, 0},
        {"UNIX file, last December", utc(2027, 1, 5), "-rw-r--r--   1 bank bank 10 Dec 31 23:59 RET.002", true,
         "RET.002", utc(2026, 12, 31, 23, 59), 10, 0},
        {"UNIX file, next January", utc(2026, 12, 31), "-rw-r--r--   1 bank bank 10 Jan  4 08:00 RET.003", true,
         "RET.003", utc(2027, 1, 4, 8, 0), 10, 0},
        {"UNIX file, 354 days back", utc(2027, 2, 20), "-rw-r--r--   1 bank bank 10 Mar  3 9:05 RET.004", true,
         "RET.004", utc(2027, 3, 3, 9, 5), 10, 0},
        {"UNIX folder with a year", utc(2026, 12, 27), "drwxr-xr-x   2 bank     bank         4096 Jan  1  2020 old",
         true, "old", utc(2020, 1, 1), 4096, 1},
        {"UNIX link keeps its target", utc(2026, 12, 27), "lrwxrwxrwx   1 bank bank 7 Mar  3 10:15 current -> RET.001",
         true, "current -> RET.001", utc(2026, 3, 3, 10, 15), 7, 0},
        {"UNIX month in capitals, NetPresenz", utc(2026, 12, 27), "-------r--         326  1391972  1392298 NOV 22  1995 MegaPhone.sit",
         true, "MegaPhone.sit", utc(1995, 11, 22), 1392298, 0},
        {"EPLF", utc(2026, 12, 27), "+i8388621.29609,m824255902,/,s1464,r,\tpub", true, "pub", 824255902, 1464, 0},
        {"VMS folder", utc(2026, 12, 27), "CORE.DIR;1          1  8-SEP-1996 16:09 [SYSTEM] (RWE,RWE,RE,RE)", true,
         "CORE", utc(1996, 9, 8, 16, 9), 0, 0},
        {"VMS file", utc(2026, 12, 27), "00README.TXT;1      2 30-DEC-1996 17:44 [SYSTEM] (RWED,RWED,RE,RE)", true,
         "00README.TXT", utc(1996, 12, 30, 17, 44), 0, 0},
        {"MS-DOS folder", utc(2026, 12, 27), "04-27-00  09:09PM       <DIR>          licensed", true, "licensed",
         utc(2000, 4, 27, 21, 9), 0, 0},
        {"MS-DOS midnight, 2049", utc(2026, 12, 27), "07-18-49  12:00AM                  589 readme.htm", true,
         "readme.htm", utc(2049, 7, 18, 0, 0), 589, 0},
        {"MS-DOS noon, 1950", utc(2026, 12, 27), "01-02-50  12:30PM                   10 RET.050", true, "RET.050",
         utc(1950, 1, 2, 12, 30), 10, 0},
        {"unknown line", utc(2026, 12, 27), "total 12", false, "", 0, 0, 0},
        {"UNIX line without a name", utc(2026, 12, 27), "-rw-r--r--   1 bank bank 10 Mar  3", false, "", 0, 0, 0},
        {"one character", utc(2026, 12, 27), "-", false, "", 0, 0, 0},
        {"400 characters cut", utc(2026, 12, 27), "-rw-r--r-- 1 a b 10 Mar  3 10:15 " + longName, true, "", 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpListParser parser(static_cast<std::time_t>(c.now));
        FtpListEntry entry;
        ASSERT_EQ(parser.ToEntry(c.line, entry), c.entry);
        if (!c.entry)
            continue;
        if (c.line.size() >= 400) {
            EXPECT_EQ(entry.name, std::string(FtpListEntry::kNameLength, 'x'));
            continue;
        }
        EXPECT_EQ(entry.name, c.entryName);
        EXPECT_EQ(entry.modified, c.modified);
        EXPECT_EQ(entry.size, c.size);
        EXPECT_EQ(entry.folder, c.folder);
    }
}

TEST(FtpListParser, FactsOfTheLastLine) {
    FtpListParser parser(static_cast<std::time_t>(utc(2026, 12, 27)));
    ASSERT_TRUE(parser.Parse("+i8388621.29609,m824255902,/,s1464,r,\tpub"));
    EXPECT_TRUE(parser.tryCwd);
    EXPECT_TRUE(parser.tryRetr);
    EXPECT_EQ(parser.sizeKind, FtpListParser::SizeBinary);
    EXPECT_EQ(parser.id, "8388621.29609");
    ASSERT_TRUE(parser.Parse("CORE.DIR;1          1  8-SEP-1996 16:09 [SYSTEM] (RWE,RWE,RE,RE)"));
    EXPECT_TRUE(parser.tryCwd);
    EXPECT_FALSE(parser.tryRetr);
    ASSERT_TRUE(parser.Parse("lrwxrwxrwx   1 bank bank 7 Mar  3 10:15 current -> RET.001"));
    EXPECT_EQ(parser.nameLength, 7u) << "the parser's own name stops before the arrow";
    EXPECT_TRUE(parser.tryCwd && parser.tryRetr);
    // NetWare's three blanks before the name go.
    ASSERT_TRUE(parser.Parse("d [R----F--] supervisor            512       Jan 16 18:53    login"));
    EXPECT_EQ(std::string("d [R----F--] supervisor            512       Jan 16 18:53    login")
                  .substr(parser.nameOffset, parser.nameLength),
              "login");
}

} // namespace

TEST(FtpListParser, DatesOfAnySizeGiveNoOverflow) {
    FtpListParser parser(static_cast<std::time_t>(utc(2026, 12, 27)));
    const char* const lines[] = {
        "drwxr-xr-x   2 bank  bank      4096 Jan  2  2777777777024 returns",
        "-rw-r--r--   1 bank  bank      1234 Mar 999999999999999999 10:30 DEPOSIT.TXT",
        "-rw-r--r--   1 bank  bank      1234 Mar 15 999999999999:99999999999 DEPOSIT.TXT",
        "04-27-999999999999  99999999999:09PM       <DIR>          licensed",
        "CORE.DIR;1      1 8-SEP-999999999999999 999999999:999999999 [SYSTEM] (RWE,RWE,RE,RE)",
    };
    for (const char* line : lines) {
        FtpListEntry entry;
        parser.ToEntry(line, entry); // the sanitizer build stops at an overflow
        EXPECT_GT(FtpListParser::DaySeconds(999999999999999LL, 0, 1), 0) << line;
    }
}
