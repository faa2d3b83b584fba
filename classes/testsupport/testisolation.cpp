// Every test of a suite starts as the first did, whichever ran before it in the same process:
// after each test the kit is closed, the data path and the session are forgotten and the working
// folder is the suite's again. A test that needs more (a process of its own) starts one.
#include "datapath.h"
#include "isam.h"
#include "sessionenvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace {

class TestIsolation : public ::testing::EmptyTestEventListener {
public:
    TestIsolation() {
        std::error_code error;
        folder_ = std::filesystem::current_path(error);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        CLISAM();
        db_forgetSetUp();
        g_session = SessionEnvironment{};
        std::error_code error;
        if (std::filesystem::current_path(error) != folder_ || error)
            std::filesystem::current_path(folder_, error);
    }

private:
    std::filesystem::path folder_;
};

[[maybe_unused]] const bool g_isolationInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation);
    return true;
}();

} // namespace
