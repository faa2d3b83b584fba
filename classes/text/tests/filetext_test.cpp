/*
 * Reads small files from a temporary folder through the line readers and checks their return
 * codes, how they treat carriage returns and how they cut long lines. Further tests cover file
 * status, names with and without an extension, and the clock waits.
 */
#include "filetext.h"
#include "syswait.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Closes the file when the test ends, early or not. The null check matters because fclose must not
// be given a null pointer.
struct OpenFile {
    explicit OpenFile(const std::string& path) : file(fopen(path.c_str(), "rb")) {}
    ~OpenFile() {
        if (file)
            fclose(file);
    }
    FILE* file;
};

} // namespace

TEST(FileText, LineReaders) {
    TempFolder folder;
    // file_readLine drops carriage returns even inside a line, so "tw\ro" reads as "two";
    // file_getLine keeps the leading one of the fourth line. The last line has no line feed, which
    // file_readLine reports with 1.
    folder.write("lines", "one\r\ntw\ro\n\n\rcr first\nlast");
    OpenFile in(folder.file("lines"));
    std::string line;
    EXPECT_EQ(file_readLine(line, in.file), 0);
    EXPECT_EQ(line, "one");
    EXPECT_EQ(file_readLine(line, in.file), 0);
    EXPECT_EQ(line, "two");
    EXPECT_EQ(file_readLine(line, in.file), 0);
    EXPECT_EQ(line, "");
    EXPECT_EQ(file_getLine(line, in.file), 0);
    EXPECT_EQ(line, "\rcr first");
    EXPECT_EQ(file_readLine(line, in.file), 1);
    EXPECT_EQ(line, "last");
    // At the end of the file file_getLine returns -1 and leaves the caller's text alone.
    line = "kept";
    EXPECT_EQ(file_getLine(line, in.file), -1);
    EXPECT_EQ(line, "kept");

    OpenFile settings(folder.file("lines"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(file_readSettingLine(line, settings.file), 0) << "line " << i;
    EXPECT_EQ(file_readSettingLine(line, settings.file), -1) << "a last line without its line feed";
    EXPECT_EQ(line, "last");
    EXPECT_EQ(file_readSettingLine(line, settings.file), -1);
}

TEST(FileText, LongLinesAreCutNotOverrun) {
    TempFolder folder;
    folder.write("long", std::string(100, 'x') + "\nnext\n");
    OpenFile in(folder.file("long"));
    char small[8];
    // Seven characters and the terminator fit. The rest of the line is skipped, so the next read
    // starts at "next", not among the remaining x's.
    EXPECT_EQ(file_readLine(small, in.file), 0);
    EXPECT_STREQ(small, "xxxxxxx");
    EXPECT_EQ(file_readLine(small, in.file), 0);
    EXPECT_STREQ(small, "next");
    EXPECT_EQ(file_readLine(small, in.file), 1);
    EXPECT_STREQ(small, "");

    OpenFile again(folder.file("long"));
    char buffer[16];
    EXPECT_EQ(file_readLineMax(buffer, again.file, 3), 0);
    EXPECT_STREQ(buffer, "xxx");
    EXPECT_EQ(file_getLine(buffer, again.file), 0);
    EXPECT_STREQ(buffer, "next");
    EXPECT_EQ(file_getLine(buffer, again.file), -1);
    EXPECT_STREQ(buffer, "next");
}

TEST(FileText, StatusAndExistence) {
    TempFolder folder;
    folder.write("payadepb.01", "12345");
    struct stat status {};
    EXPECT_EQ(file_getStatus(0, folder.file("payadepb.01").c_str(), &status), 1);
    EXPECT_EQ(status.st_size, 5);
    EXPECT_EQ(file_getStatus(0, folder.file("none").c_str(), &status), 0);

    std::string dir = folder.path().string();
    EXPECT_EQ(file_existsWithExt(dir.c_str(), "payadepb", "01"), 1);
    EXPECT_EQ(file_existsWithExt(dir.c_str(), "payadepb.01", ""), 1);
    EXPECT_EQ(file_existsWithExt(dir.c_str(), "payadepb", "02"), 0);
    // A name that already has an extension is looked up as it stands, so the 02 is not used.
    EXPECT_EQ(file_existsWithExt(dir.c_str(), "payadepb.01", "02"), 1);
}

TEST(SysWait, WaitsOnTheClock) {
    auto started = std::chrono::steady_clock::now();
    sys_spinSeconds(0);
    time_t before = time(nullptr);
    sys_waitSeconds(1);
    EXPECT_GE(time(nullptr), before + 1);
    auto took = std::chrono::steady_clock::now() - started;
    // The clock counts whole seconds, so a one-second wait ends at the next tick, after a second
    // at most; the bound leaves room for a slow machine.
    EXPECT_LT(took, std::chrono::milliseconds(2500));
}
