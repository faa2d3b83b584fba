#include "onepayment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ToolRun {
    int code;
    std::string out, err;
};

ToolRun runTool(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out, err;
    int code = onepayment_main(in, out, err);
    return {code, out.str(), err.str()};
}

const char* const kOntarioWeekly = "province=ON\nyear=2026\nmonth=1\nperiods=52\ngross=1000\n"
                                   "federal_claim=16452\nprovincial_claim=12989\n";

} // namespace

TEST(OnePayment, OntarioWeekly2026) {
    ToolRun r = runTool(kOntarioWeekly);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "cpp=55.50\ncpp2=0.00\nei=16.30\nfederal_tax=81.61\nprovincial_tax=45.80\nnet=800.79\n");
}

TEST(OnePayment, DeductionsAtSource) {
    ToolRun plain = runTool(kOntarioWeekly);
    ToolRun withDeductions = runTool(std::string(kOntarioWeekly) + "rrsp=50\nunion_dues=20\n");
    ASSERT_EQ(withDeductions.code, 0) << withDeductions.err;
    EXPECT_NE(plain.out, withDeductions.out);
    EXPECT_NE(withDeductions.out.find("cpp=55.50\n"), std::string::npos) << "CPP is on gross";
    ToolRun benefit = runTool(std::string(kOntarioWeekly) + "taxable_benefits=100\n");
    EXPECT_NE(benefit.out.find("ei=17.93\n"), std::string::npos) << benefit.out;
}

TEST(OnePayment, BadInput) {
    struct Case {
        const char* name;
        const char* input;
        const char* error;
    };
    const Case cases[] = {
        {"unknown key", "province=ON\nmonth=1\nsalary=5\n", "unknown key salary"},
        {"not a number", "province=ON\nmonth=1\ngross=12x\n", "bad value for gross: '12x'"},
        {"empty value", "province=ON\nmonth=1\ngross=\n", "bad value for gross"},
        {"not finite", "province=ON\nmonth=1\ngross=nan\n", "bad value for gross"},
        {"exponent", "province=ON\nmonth=1\ngross=1e3\n", "bad value for gross"},
        {"exemption flag", "province=ON\nmonth=1\ncpp_exempt=2\n", "bad value for cpp_exempt"},
        {"month", "province=ON\nmonth=13\n", "bad value for month"},
        {"province", "province=QC\nmonth=1\n", "bad value for province"},
        {"no province", "month=1\n", "province is missing"},
        {"no equals sign", "province=ON\nmonth 1\n", "expected key=value"},
        {"key twice", "province=ON\nmonth=1\nmonth=2\n", "month given twice"},
        {"bonus with gross", "province=ON\nmonth=1\ngross=5\nbonus=5\n", "a bonus is paid on its own"},
    };
    for (const Case& c : cases) {
        ToolRun r = runTool(c.input);
        EXPECT_EQ(r.code, 2) << c.name;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.name;
    }
}

TEST(OnePayment, RefusedByTheEngine) {
    ToolRun year = runTool("province=ON\nyear=2030\nmonth=1\nperiods=52\ngross=1000\n");
    EXPECT_EQ(year.code, 1);
    EXPECT_NE(year.err.find("Invalid Payroll Year!"), std::string::npos) << year.err;
    ToolRun frequency = runTool("province=ON\nyear=2026\nmonth=1\nperiods=0\ngross=1000\n");
    EXPECT_EQ(frequency.code, 1);
    EXPECT_NE(frequency.err.find("Invalid pay frequency for employee 00001"), std::string::npos)
        << frequency.err;
}

TEST(OnePayment, TheToolReadsStandardInput) {
    const char* dir = std::getenv("QOR_PROGRAM_DIR");
    ASSERT_NE(dir, nullptr);
    std::string tool = std::string(dir) + "/paycalc";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;

    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        execl(tool.c_str(), "paycalc", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    std::string input = kOntarioWeekly;
    ASSERT_EQ(write(toChild[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(toChild[1]);
    std::string output;
    char buffer[512];
    ssize_t n;
    while ((n = read(fromChild[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(fromChild[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(output,
              "cpp=55.50\ncpp2=0.00\nei=16.30\nfederal_tax=81.61\nprovincial_tax=45.80\nnet=800.79\n");
}

TEST(OnePayment, PartsAddUpToTheNetPay) {
    const char* inputs[] = {
        "province=BC\nyear=2025\nmonth=3\nperiods=26\ngross=3461.54\nfederal_claim=16129\n"
        "provincial_claim=12932\nrrsp=100\nunion_dues=25\n",
        "province=ON\nyear=2026\nmonth=6\nperiods=26\nbonus=5000\nfederal_claim=16452\nprovincial_claim="
        "12989\n",
        "province=AB\nyear=2019\nmonth=6\nperiods=12\ngross=6000\nfederal_claim=12069\nprovincial_claim="
        "19369\n",
    };
    for (const char* input : inputs) {
        std::istringstream in(input);
        OnePaymentInput payment;
        std::string error;
        ASSERT_TRUE(onepayment_parse(in, &payment, &error)) << error;
        OnePaymentResult r;
        ASSERT_TRUE(onepayment_compute(payment, &r, &error)) << error;
        double paid = payment.gross + payment.bonus - payment.rrsp - payment.unionDues;
        EXPECT_NEAR(r.net, paid - r.cpp - r.cpp2 - r.ei - r.federalTax - r.provincialTax, 0.005) << input;
        EXPECT_GT(r.federalTax, 0) << input;
        EXPECT_GT(r.provincialTax, 0) << input;
    }
}

TEST(OnePayment, TheMonthPicksThe2025Edition) {
    // The federal rate fell from 15% to 14% in July 2025.
    auto federal = [](int month) {
        std::string input = "province=ON\nyear=2025\nperiods=26\ngross=2307.69\nfederal_claim=16129\n"
                            "provincial_claim=12747\nmonth=" +
                            std::to_string(month) + "\n";
        ToolRun r = runTool(input);
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out.substr(r.out.find("federal_tax="),
                            r.out.find("\nprovincial") - r.out.find("federal_tax="));
    };
    EXPECT_EQ(federal(1), federal(6));
    EXPECT_NE(federal(6), federal(7));
    EXPECT_EQ(federal(7), federal(8));
    EXPECT_EQ(federal(7), federal(12));
}
