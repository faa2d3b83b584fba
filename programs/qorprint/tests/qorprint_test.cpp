/*
 * Runs the QORPRINT program as a child process on files in a temporary folder and checks what it
 * writes. One test turns a small text layout into PCL and looks for the expected escape sequences.
 * The other pipes tab-separated rows into a spreadsheet and has Python's xlrd read it back, so
 * that the format is judged by an independent reader. Both go through run(), which ties the
 * child's input and output to named files.
 */
#include "tempfolder.h"

#include "numtext.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Runs a program with standard input and output on files; its exit code, or -1.
int run(std::vector<std::string> args, const std::string& in, const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The pointers aim into the strings of args, so args must stay unchanged until posix_spawn has
    // returned.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without a child pid holds no value, so this must return before waitpid.
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and counts as -1, which fails the checks for 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(QorPrint, LayoutToPcl) {
    TempFolder folder;
    folder.write("paystubs.pcl", "line: length=10\n");
    folder.write("paystubs.pcl.01", "text: text=Client size=12 font=arial\n");
    folder.write("empty", "");
    ASSERT_EQ(run({QORPRINT, "layout", "-f", folder.path().string(), "paystubs.pcl", "01"},
                  folder.file("empty"), folder.file("out.pcl")),
              0);
    std::string pcl = folder.read("out.pcl");
    // The layout's size=12 comes out as the height s12.00V, right before the text.
    EXPECT_NE(pcl.find("\033*p0x43Y\033(s1P\033(s12.00V\033(s0S\033(s0B\033(s16602TClient"),
              std::string::npos);
    EXPECT_EQ(pcl.find("\033*c300a0B"), std::string::npos) << "the common layout is not drawn";
    EXPECT_TRUE(pcl.ends_with("\033*p0x35Y\033&k2G"));
}

TEST(QorPrint, SpreadsheetReadsBackInAnOutsideReader) {
    if (system("/usr/bin/python3 -c 'import xlrd' 2>/dev/null") != 0)
        GTEST_SKIP() << "/usr/bin/python3 with xlrd (python3-xlrd) is not installed";
    TempFolder folder;
    std::string rows = "Employee\tName\tGross\tNet\n";
    for (int i = 1; i <= 40; ++i)
        rows += std::to_string(1000 + i) + "\tEmployee " + std::to_string(i) + "\t" +
                num_fixed(i * 100.25, 6) + "\t" + num_fixed(i * 80.5, 6) + "\n";
    rows += "Totals\t\t\t\n";
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the "a"
    // of "al" would join \x82.
    rows += "Caf\x82 Montr\x82"
            "al\tlast\n";
    folder.write("in.txt", rows);
    ASSERT_EQ(run({QORPRINT, "xls", "-w", "1:24", folder.file("out.xls")}, folder.file("in.txt"),
                  folder.file("stdout")),
              0);
    folder.write("check.py", R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
print(book.biff_version, sheet.nrows, sheet.ncols)
print(sheet.cell_value(0, 0), sheet.cell_value(0, 3))
print(sheet.cell_type(5, 0) == xlrd.XL_CELL_NUMBER, sheet.cell_value(5, 0), sheet.cell_value(5, 1), sheet.cell_value(5, 2))
print(sheet.cell_value(40, 3), sheet.cell_value(41, 0))
print(sheet.cell_value(42, 0).encode('utf-8').hex(), sheet.cell_value(42, 1))
)");
    ASSERT_EQ(run({"/usr/bin/python3", folder.file("check.py"), folder.file("out.xls")},
                  folder.file("in.txt"), folder.file("read.txt")),
              0);
    std::string montreal; // the label's text as UTF-8 bytes in hex
    // Through a signed char a byte such as 0xC3 would print as ffffffc3, cut to "ff" by the
    // buffer.
    for (unsigned char c : std::string("Café Montréal")) {
        char pair[3];
        snprintf(pair, sizeof pair, "%02x", c);
        montreal += pair;
    }
    // The 43 rows are the header, 40 employees, Totals and the accented label; row 5 holds 5 *
    // 100.25 = 501.25 and row 40 holds 40 * 80.5 = 3220.
    EXPECT_EQ(folder.read("read.txt"), "21 43 4\n"
                                       "Employee Net\n"
                                       "True 1005.0 Employee 5 501.25\n"
                                       "3220.0 Totals\n" +
                                           montreal + " last\n");
}
