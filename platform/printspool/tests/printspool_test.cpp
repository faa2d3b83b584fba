/*
 * Exercises the spooler functions against a private scheduler whose queues write to files, so the
 * bytes that come out can be compared with those sent. The last case stands outside the fixture
 * and needs no scheduler.
 */
#include "printspool.h"
#include "testcups.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PrintSpoolTest : public CupsSuite {
protected:
    // The first queue named becomes the default one, which the default printer check below relies
    // on.
    static void SetUpTestSuite() { startCups({"laser", "plain"}); }
};

TEST_F(PrintSpoolTest, RawJobReachesTheQueueByteForByte) {
    // Reset, compressed pitch, a rule and bytes a text filter would change.
    const std::string first = "\033E\033&k2SPAY STUB\n\r";
    // The explicit length is needed because the text contains a NUL byte, where construction from
    // a plain literal would stop.
    const std::string second = std::string("\033*p150x97Y\033*c300a3b0P\f\0\xff\r\n", 25);
    RawPrintJob job;
    ASSERT_TRUE(job.start("laser", "QOR Document")) << job.error();
    EXPECT_GT(job.jobId(), 0);
    EXPECT_TRUE(job.write(first.data(), first.size()));
    EXPECT_TRUE(job.write(second.data(), second.size()));
    ASSERT_TRUE(job.finish()) << job.error();
    EXPECT_FALSE(job.isOpen());
    // finish() only means the scheduler took the job; the output file is filled later, hence the
    // wait.
    EXPECT_EQ(server_->waitForOutput("laser", first.size() + second.size()), first + second);
    EXPECT_EQ(server_->jobTitles("laser"), std::vector<std::string>{"QOR Document"});
}

TEST_F(PrintSpoolTest, UnknownQueueIsRefused) {
    RawPrintJob job;
    EXPECT_FALSE(job.start("nosuchprinter", "QOR Document"));
    EXPECT_FALSE(job.error().empty());
    EXPECT_FALSE(job.start("", "QOR Document")) << "never the default queue by an empty name";
    EXPECT_FALSE(job.write("x", 1));
    EXPECT_FALSE(job.finish());
}

TEST_F(PrintSpoolTest, PrintersDefaultAndPorts) {
    std::vector<std::string> names = printspool_printerNames();
    EXPECT_EQ(names, (std::vector<std::string>{"laser", "plain"}));
    EXPECT_EQ(printspool_defaultPrinter(), "laser");
    EXPECT_EQ(printspool_printerPort("plain"), server_->outputFile("plain"));
    EXPECT_EQ(printspool_printerPort("nosuchprinter"), "");
}

TEST(PrintSpoolNoServer, UnreachableSchedulerFailsTheJob) {
    // This takes effect because every connection looks the server up again.
    setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    RawPrintJob job;
    EXPECT_FALSE(job.start("laser", "QOR Document"));
    EXPECT_TRUE(printspool_printerNames().empty());
    unsetenv("CUPS_SERVER");
}

} // namespace
