/*
 * Checks the calculation of a single payment from key=value text, from the parsing to the printed
 * result. Most tests go through runTool(), which calls the tool's main function on string streams;
 * the tables of hand-worked payments skip the text and call onepayment_compute() directly, and one
 * test starts the built program to cover its real standard input and output. Exit code 0 comes
 * with results, 2 with input that was refused and 1 with a payment the engine refused. The locale
 * test runs the same payment before and after switching, so its order matters.
 */
#include "onepayment.h"

#include "localeswitch.h"
#include "workfields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exit code and both output streams of one run, kept apart so a test can check that an error left
// the results empty.
struct ToolRun {
    int code;
    std::string out, err;
};

// Runs in this process, without a child, so the locale set by a test applies to the tool's code as
// well.
ToolRun runTool(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out, err;
    int code = onepayment_main(in, out, err);
    return {code, out.str(), err.str()};
}

// Ends with a newline so that tests can append further key=value lines to it.
const char* const kOntarioWeekly = "province=ON\nyear=2026\nmonth=1\nperiods=52\ngross=1000\n"
                                   "federal_claim=16452\nprovincial_claim=12989\n";

// A payment worked by hand from the agency's tables of its year and edition.
struct HandCase {
    // Printed with a failure, as the rows are bare numbers. They are filled by position, so a
    // field added or moved here shifts the values of every table.
    const char* name;
    const char* province;
    int year, month, periods;
    // Gross is for one pay period, the claims are for the year, and the two year-to-date amounts
    // are what was already paid before this payment.
    double gross, federalClaim, provincialClaim, ytdCpp, ytdEi;
    // Expected results of this payment alone. The second CPP contribution is not part of cpp; it
    // has its own field in the result.
    double cpp, ei, federalTax, provincialTax;
};

// N is taken from the array, so a table can grow without a count to keep in step.
template <size_t N> void expectHandCases(const HandCase (&cases)[N]) {
    for (const HandCase& c : cases) {
        // Fresh for each case: the fields not set below, such as the bonus and the RRSP amount,
        // keep their defaults and nothing carries over from the row before.
        OnePaymentInput payment;
        payment.province = c.province;
        payment.year = c.year;
        payment.month = c.month;
        payment.periods = c.periods;
        payment.gross = c.gross;
        payment.federalClaim = c.federalClaim;
        payment.provincialClaim = c.provincialClaim;
        payment.ytdCpp = c.ytdCpp;
        payment.ytdEi = c.ytdEi;
        OnePaymentResult r;
        std::string error;
        // A refused payment leaves no figures worth comparing, so this ends the helper, and the
        // rows after it are not run.
        ASSERT_TRUE(onepayment_compute(payment, &r, &error)) << c.name << ": " << error;
        // The tolerance is a tenth of a cent: it absorbs the binary error of a double but not a
        // difference of one cent.
        EXPECT_NEAR(r.cpp, c.cpp, 0.001) << c.name;
        EXPECT_NEAR(r.ei, c.ei, 0.001) << c.name;
        EXPECT_NEAR(r.federalTax, c.federalTax, 0.001) << c.name;
        EXPECT_NEAR(r.provincialTax, c.provincialTax, 0.001) << c.name;
    }
}

} // namespace

// The whole output is compared, so names, order and two decimals are fixed too. The net is
// 1,000.00 - 55.50 - 0.00 - 16.30 - 81.61 - 45.80 = 800.79.
TEST(OnePayment, OntarioWeekly2026) {
    ToolRun r = runTool(kOntarioWeekly);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "cpp=55.50\ncpp2=0.00\nei=16.30\nfederal_tax=81.61\nprovincial_tax=45.80\nnet=800.79\n");
}

TEST(OnePayment, DeductionsAtSource) {
    ToolRun plain = runTool(kOntarioWeekly);
    ToolRun withDeductions = runTool(std::string(kOntarioWeekly) + "rrsp=50\nunion_dues=20\n");
    ASSERT_EQ(withDeductions.code, 0) << withDeductions.err;
    // Guards against the two keys being read and then ignored; the next check shows that the
    // change is not in the CPP.
    EXPECT_NE(plain.out, withDeductions.out);
    EXPECT_NE(withDeductions.out.find("cpp=55.50\n"), std::string::npos) << "CPP is on gross";
    ToolRun benefit = runTool(std::string(kOntarioWeekly) + "taxable_benefits=100\n");
    // A taxable benefit is insurable here: EI goes from 16.30 on 1,000.00 to 17.93 on 1,100.00,
    // the same 1.63%.
    EXPECT_NE(benefit.out.find("ei=17.93\n"), std::string::npos) << benefit.out;
}

TEST(OnePayment, BadInput) {
    struct Case {
        const char* name;
        const char* input;
        // Looked for anywhere in the error text, so a case names only the part that identifies the
        // fault.
        const char* error;
    };
    // Number syntax is stricter than that of the C library, which would read nan and 1e3 as
    // numbers and stop quietly at the x of 12x. A key may be given once only, and gross and bonus
    // exclude each other.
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
        // Nothing may be printed before the input is accepted, so a caller reading only the output
        // cannot take a partial result for a real one.
        EXPECT_TRUE(r.out.empty()) << c.name;
    }
}

// Both inputs are well formed and pass the parser, which is why the code is 1 and not 2. The
// engine's own message has to reach the error stream.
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
    // Names the folder of the built programs. A missing variable fails the test instead of
    // skipping it.
    const char* dir = std::getenv("QOR_PROGRAM_DIR");
    ASSERT_NE(dir, nullptr);
    std::string tool = std::string(dir) + "/paycalc";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;

    // One pipe for each direction; element 0 is the read end and element 1 the write end.
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The pipe ends take the place of standard input and output before the program is started,
        // as open descriptors survive execl.
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // If the child kept this write end, its own standard input would never reach end of file
        // and it would wait for itself.
        close(toChild[1]);
        close(fromChild[0]);
        execl(tool.c_str(), "paycalc", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without running the test program's exit
        // handlers or flushing its copied buffers, and 127 then fails the status check in the
        // parent.
        _exit(127);
    }
    close(toChild[0]);
    // The read loop ends when no write end is open any more, so the parent has to give up its own
    // copy or it would wait for ever.
    close(fromChild[1]);
    std::string input = kOntarioWeekly;
    // The text is far smaller than a pipe's buffer, so one write takes it whole even if the child
    // has not begun to read.
    ASSERT_EQ(write(toChild[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // Gives the tool its end of input.
    close(toChild[1]);
    std::string output;
    char buffer[512];
    ssize_t n;
    // A read may return only part of the output, so the pieces are joined until it returns 0 at
    // the end.
    while ((n = read(fromChild[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(fromChild[0]);
    int status = 0;
    // After the reading, so the child is never left blocked on a full pipe while the parent waits
    // for it; this also frees its process entry.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(output,
              "cpp=55.50\ncpp2=0.00\nei=16.30\nfederal_tax=81.61\nprovincial_tax=45.80\nnet=800.79\n");
}

// Checks the sum rather than fixed figures, for a regular pay with deductions at source, a bonus
// on its own and a monthly pay.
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
        // Gross and bonus can be added because one of them is 0 in each input. For the first one
        // this is 3,461.54 - 100.00 - 25.00 = 3,336.54 before tax, CPP and EI.
        double paid = payment.gross + payment.bonus - payment.rrsp - payment.unionDues;
        EXPECT_NEAR(r.net, paid - r.cpp - r.cpp2 - r.ei - r.federalTax - r.provincialTax, 0.005) << input;
        // The sum would also hold if no tax were withheld at all, so both taxes have to be above
        // 0.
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
        // Cuts out the text from "federal_tax=" up to the line break before the provincial tax, so
        // whole amounts are compared as printed.
        return r.out.substr(r.out.find("federal_tax="),
                            r.out.find("\nprovincial") - r.out.find("federal_tax="));
    };
    // January and June share the first edition. June against July finds the change itself, and
    // August and December show that the second edition lasts to the end of the year.
    EXPECT_EQ(federal(1), federal(6));
    EXPECT_NE(federal(6), federal(7));
    EXPECT_EQ(federal(7), federal(8));
    EXPECT_EQ(federal(7), federal(12));
}

// The last rows also show the yearly maximums at work: 2,346.20 already paid leaves 10.00 of CPP
// in 2013 and 886.12 leaves 5.00 of EI; in 2015 one cent of each is left, and in 2016 nothing, so
// both come to 0.00.
TEST(OnePayment, EarlierYearsAndTheirMidYearEditions) {
    // The 2014 to 2016 payments use the tables of the year's later edition whatever the month,
    // and the adjustments of those years (Ontario surtax, premium and reduction, the BC
    // reduction, the PEI and Yukon surtaxes, the Newfoundland and Labrador levy) each appear at
    // least once.
    const HandCase cases[] = {
        {"ON 2013 surtax and health premium", "ON", 2013, 3, 52, 1750.00, 11038, 9574, 0.00, 0.00, 83.29,
         32.90, 284.92, 148.39},
        {"ON 2013 reduction", "ON", 2013, 3, 26, 700.00, 11038, 9574, 0.00, 0.00, 27.99, 13.16, 28.70, 12.35},
        {"ON 2014 September edition, top row", "ON", 2014, 10, 52, 11000.00, 11138, 9670, 0.00, 0.00, 541.17,
         206.80, 2939.58, 2387.00},
        {"ON 2015 health premium band", "ON", 2015, 5, 26, 1460.00, 11327, 9863, 0.00, 0.00, 65.61, 27.45,
         133.08, 65.94},
        {"ON 2016 surtax", "ON", 2016, 9, 12, 8000.00, 11474, 10011, 0.00, 0.00, 381.56, 150.40, 1255.74,
         681.18},
        {"BC 2013 reduction phase-out", "BC", 2013, 4, 26, 950.00, 11038, 10276, 0.00, 0.00, 40.36, 17.86,
         63.64, 17.42},
        {"BC 2015 July edition reduction", "BC", 2015, 8, 52, 450.00, 11327, 9938, 0.00, 0.00, 18.94, 8.46,
         27.41, 5.74},
        {"BC 2016 six rows", "BC", 2016, 2, 12, 14000.00, 11474, 10027, 0.00, 0.00, 678.56, 263.20, 2884.74,
         1393.71},
        {"PE 2013 surtax", "PE", 2013, 6, 52, 3200.00, 11038, 7708, 0.00, 0.00, 155.07, 60.16, 679.99,
         474.79},
        {"PE 2016 July basic amount", "PE", 2016, 9, 26, 1600.00, 11474, 8292, 0.00, 0.00, 72.54, 30.08,
         151.71, 130.30},
        {"NL 2015 July brackets", "NL", 2015, 8, 26, 3100.00, 11327, 8767, 0.00, 0.00, 146.79, 58.28, 470.02,
         290.04},
        {"NL 2016 levy", "NL", 2016, 9, 26, 2400.00, 11474, 8802, 0.00, 0.00, 112.14, 45.12, 303.11, 239.95},
        {"NL 2016 levy maximum", "NL", 2016, 11, 12, 60000.00, 11474, 8802, 0.00, 0.00, 2544.30, 955.04,
         17958.07, 10491.48},
        {"YT 2013 surtax", "YT", 2013, 3, 52, 2700.00, 11038, 11038, 0.00, 0.00, 130.32, 50.76, 534.99,
         243.90},
        {"YT 2014 employment credit", "YT", 2014, 5, 52, 700.00, 11138, 11138, 0.00, 0.00, 31.32, 13.16,
         62.95, 29.54},
        {"YT 2015 July rates, no surtax", "YT", 2015, 8, 52, 2700.00, 11327, 11327, 0.00, 0.00, 130.32, 50.76,
         528.28, 205.91},
        {"AB 2013 flat rate", "AB", 2013, 3, 26, 2517.35, 11038, 17593, 0.00, 0.00, 117.95, 47.33, 347.69,
         171.58},
        {"SK 2014", "SK", 2014, 3, 26, 2500.00, 13138, 16878, 0.00, 0.00, 117.09, 47.00, 330.09, 206.16},
        {"MB 2014 September edition", "MB", 2014, 10, 24, 2100.00, 11138, 9134, 0.00, 0.00, 96.73, 39.48,
         236.92, 186.88},
        {"NB 2015 July six rows", "NB", 2015, 8, 12, 22000.00, 11327, 9633, 0.00, 0.00, 1074.56, 413.60,
         5276.21, 4103.40},
        {"NB 2016 July negative constant", "NB", 2016, 9, 52, 6000.00, 11474, 9758, 0.00, 0.00, 293.67,
         112.80, 1554.94, 943.99},
        {"NS 2016", "NS", 2016, 4, 26, 1900.00, 11474, 8481, 0.00, 0.00, 87.39, 35.72, 202.33, 174.44},
        {"NT 2015", "NT", 2015, 3, 26, 4200.00, 11327, 13900, 0.00, 0.00, 201.24, 78.96, 742.48, 318.96},
        {"NU 2013", "NU", 2013, 3, 52, 1500.00, 11038, 12455, 0.00, 0.00, 70.92, 28.20, 226.94, 68.96},
        // Near or at the maximums the credits are taken on the year to date, the greater of it and
        // the period annualised (2013: 15% x (2,346.20 + 886.12) federal, 5.05% provincial and
        // the surtax on it; 2016: 15% and 5.06% x (2,544.30 + 955.04)).
        {"CPP and EI reach their maximums, 2013", "ON", 2013, 11, 26, 3000.00, 11038, 9574, 2346.20, 886.12,
         10.00, 5.00, 453.96, 220.22},
        {"CPP and EI reached, 2016", "BC", 2016, 12, 26, 3000.00, 11474, 10027, 2544.30, 955.04, 0.00, 0.00,
         426.11, 167.56},
        {"one cent of CPP and EI left, 2015", "AB", 2015, 12, 52, 2000.00, 11327, 18214, 2479.94, 930.59,
         0.01, 0.01, 345.24, 158.41},
    };
    expectHandCases(cases);
}

// The year-to-date amounts are 0 in all rows, so only the edition and the period decide. The two
// Alberta rows of 7,700.00 differ by year: CPP is 450.14 in both, while EI falls from 126.28 in
// 2025 to 125.51 in 2026.
TEST(OnePayment, LaterMonthsAndTheJuly2025Edition) {
    // Months after January, which the agency's January rows do not reach: the July 2025 edition
    // (federal 14%, Alberta's 6% row and supplemental credit, the new basic amounts of Manitoba,
    // Saskatchewan and PEI) and Alberta's 2026 credit.
    const HandCase cases[] = {
        {"AB July 2025: 6% row", "AB", 2025, 7, 26, 2300.00, 16129, 22323, 0, 0, 128.84, 37.72, 208.58,
         76.49},
        {"AB July 2025 supplemental credit on a large claim", "AB", 2025, 7, 26, 7700.00, 16129, 70000, 0, 0,
         450.14, 126.28, 1501.00, 518.77},
        {"AB 2026 supplemental credit on a large claim", "AB", 2026, 4, 26, 7700.00, 16452, 90000, 0, 0,
         450.14, 125.51, 1486.12, 437.31},
        {"MB July 2025 brackets and basic amount", "MB", 2025, 8, 26, 2600.00, 16129, 15591, 0, 0, 146.69,
         42.64, 266.87, 211.05},
        {"SK July 2025 basic amount", "SK", 2025, 9, 12, 5200.00, 16129, 19991, 0, 0, 292.05, 85.28, 493.90,
         345.39},
        {"PE July 2025 basic amount", "PE", 2025, 10, 52, 1300.00, 16129, 15050, 0, 0, 73.35, 21.32, 133.43,
         114.13},
        {"ON December 2025", "ON", 2025, 12, 52, 1900.00, 16129, 12747, 0, 0, 109.05, 31.16, 254.71, 129.02},
        {"BC July 2025 reduction", "BC", 2025, 7, 26, 1100.00, 16129, 12932, 0, 0, 57.44, 18.04, 48.66, 9.62},
        {"NL August 2024", "NL", 2024, 8, 24, 4100.00, 15705, 10818, 0, 0, 235.27, 68.06, 570.57, 435.66},
    };
    expectHandCases(cases);
}

TEST(OnePayment, SameResultsOnAFrenchDesktop) {
    // Claims and a deduction with cents, which a decimal comma would cut to whole dollars.
    ToolRun underC = runTool("province=ON\nyear=2026\nmonth=1\nperiods=52\ngross=1000.50\n"
                             "federal_claim=16452.90\nprovincial_claim=12989.40\nrrsp=50.75\n");
    ASSERT_EQ(underC.code, 0) << underC.err;

    // Created after the first run, so that run gives the reference result under the locale the
    // tests started with.
    LocaleSwitch french(kFrenchCanadianLocale);
    // A system without this locale cannot show the difference, so the test is skipped there and
    // does not pass for nothing.
    if (!french.active())
        GTEST_SKIP() << localeMissingReason();
    // The employee's fields as the pay run reads them.
    struct Case {
        const char* text;
        double value;
    };
    // Under a decimal comma the C library's own parsing would stop at the point and give 16452 for
    // the first text. The last one has leading blanks and a sign.
    const Case cases[] = {{"16452.90", 16452.90}, {"50.75", 50.75}, {"  -12.5", -12.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(work_textNumber(c.text), c.value) << c.text;

    ToolRun underFrench = runTool("province=ON\nyear=2026\nmonth=1\nperiods=52\ngross=1000.50\n"
                                  "federal_claim=16452.90\nprovincial_claim=12989.40\nrrsp=50.75\n");
    EXPECT_EQ(underFrench.code, 0) << underFrench.err;
    EXPECT_EQ(underFrench.out, underC.out);
    // Two empty outputs would be equal as well, so this makes sure there is a result to compare.
    EXPECT_NE(underFrench.out.find("cpp="), std::string::npos);
    // The output has to keep the decimal point too, and it holds no thousands separators, so no
    // comma may appear in it.
    EXPECT_EQ(underFrench.out.find(','), std::string::npos) << underFrench.out;
}
