/*
 * Sends print files to a CUPS queue and compares what arrives there byte for byte; a missing file
 * or an unknown queue must come back as 0. The queue is started once and shared by the tests,
 * while each test gets its own folder.
 */
#include "rawprinter.h"

#include "tempfolder.h"
#include "testcups.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

class RawPrinter : public CupsSuite {
protected:
    static void SetUpTestSuite() { startCups({"laser"}); }
    TempFolder tmp;
};

} // namespace

TEST_F(RawPrinter, PrintFileReachesTheQueueUnchanged) {
    // A cheque run's PCL: reset, compressed pitch, a rule, a form feed and binary image bytes.
    const std::string pcl = std::string("\033E\033&k2SCHEQUE 1234\n\033*p150x97Y\033*c300a3b0P\f"
                                        "\033*b4W\x00\xff\x10\x0d\n",
                                        50);
    // The bytes hold a NUL, so they are kept as a sized string and the wait below goes by size.
    tmp.write("printtmp.7", pcl);
    EXPECT_EQ(printer_sendRawFile(tmp.file("printtmp.7").c_str(), "laser"), 1);
    EXPECT_EQ(server_->waitForOutput("laser", pcl.size()), pcl);
    // The job title is fixed and does not carry the print file's name.
    EXPECT_EQ(server_->jobTitles("laser"), std::vector<std::string>{"Document"});
}

TEST_F(RawPrinter, FailuresGiveZero) {
    tmp.write("printtmp.7", "text\n");
    EXPECT_EQ(printer_sendRawFile(tmp.file("missing").c_str(), "laser"), 0);
    EXPECT_EQ(printer_sendRawFile(tmp.file("printtmp.7").c_str(), "nosuchqueue"), 0);
    EXPECT_EQ(printer_sendRawFile(tmp.file("printtmp.7").c_str(), ""), 0);
}
