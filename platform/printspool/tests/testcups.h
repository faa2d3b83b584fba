#pragma once
// A CUPS scheduler of a test's own: it listens only on a socket in its temporary folder and
// serves raw queues whose file devices write each job into that folder. It runs as whoever
// runs the tests (as root it hands the filters to the "lp" user, like the system's).

#include "tempfolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class TestCups {
public:
    // Starts the scheduler with one raw queue per name; the first is the default queue. The
    // refusing queues exist but accept no jobs.
    explicit TestCups(const std::vector<std::string>& queues, const std::vector<std::string>& refusing = {});
    ~TestCups();
    TestCups(const TestCups&) = delete;
    TestCups& operator=(const TestCups&) = delete;

    // False when the scheduler could not start; reason() says why (tests skip then).
    bool running() const { return pid_ > 0; }
    const std::string& reason() const { return reason_; }
    // The scheduler's socket, as CUPS_SERVER takes it.
    std::string socket() const { return folder_.file("cups.sock"); }
    // The file the queue's device writes.
    std::string outputFile(const std::string& queue) const;
    // Waits (at most the given seconds) until the queue's file holds at least size bytes;
    // returns what the file holds then.
    std::string waitForOutput(const std::string& queue, std::size_t size, double seconds = 60) const;

    // The titles of the queue's jobs, oldest first, as the scheduler keeps them.
    std::vector<std::string> jobTitles(const std::string& queue) const;

private:
    TempFolder folder_;
    pid_t pid_ = -1;
    std::string reason_;
};

// The fixture of a suite whose tests print: one scheduler for the suite, which the printing code
// finds through CUPS_SERVER. A suite starts it in its SetUpTestSuite; its tests skip when the
// scheduler could not start.
class CupsSuite : public ::testing::Test {
protected:
    static void startCups(const std::vector<std::string>& queues,
                          const std::vector<std::string>& refusing = {});
    static void TearDownTestSuite();
    void SetUp() override;

    static std::unique_ptr<TestCups> server_;
};
