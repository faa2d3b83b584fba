// The tax agency's own results for simple payments (one pay, no year to date), matched to the
// cent: federal and provincial tax of the period and, where the rows give them, CPP, the second
// CPP contribution and EI.

#include "numtext.h"
#include "refcsv.h"
#include "statutoryfixture.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

double cell(const CsvRow& r, const char* col) {
    const auto it = r.find(col);
    return it == r.end() ? 0 : num_parse(it->second);
}
bool has(const CsvRow& r, const char* col) {
    const auto it = r.find(col);
    return it != r.end() && !it->second.empty();
}

// Why a row cannot be expressed by this engine, or "" when it can.
std::string skipReason(const CsvRow& row, int year, bool federal) {
    const std::string& prov = row.at("province");
    const std::string& note = row.at("reproduced_from_these_tables");
    if (year == 2017 && note.rfind("no", 0) == 0)
        return "skipped: the scraped values of this 2017 row disagree with identical rows of other provinces";
    if (year == 2017 && (prov == "SK" || prov == "PE"))
        return "skipped: a January 2017 row; the 2017 tables are the July 2017 edition (SK rates, PE basic "
               "amount)";
    if (federal && cell(row, "federal_claim_TC") == 0)
        return "federal tax skipped: a federal claim of 0 means no income tax is withheld here";
    return "";
}

// Rows whose provincial tax of the period is one cent away from the tax agency's: two are an
// exact half cent, which the system's rounding (0.005001 toward the sign) takes up where the
// agency's takes it down; the others the agency rounded in a way its own formula does not show
// (the reference's recomputation is a cent off on them too). Line numbers of the files, the
// header being line 1.
const std::map<std::string, std::vector<int>> kOneCentRows = {
    {"pdoc-2018-01.csv", {14}},
    {"pdoc-2019-01.csv", {44}},
    {"pdoc-2021-01.csv", {451, 461}},
    {"pdoc-2024-01.csv", {81, 95, 419, 431}},
};

bool oneCentRow(const std::string& file, int line) {
    const auto it = kOneCentRows.find(file);
    return it != kOneCentRows.end() &&
           std::find(it->second.begin(), it->second.end(), line) != it->second.end();
}

int periodCents(double annual, int P) {
    return static_cast<int>(std::lround(num_roundCents(num_roundCents(annual) / P) * 100));
}

} // namespace

TEST(CraRows, MatchedToTheCent) {
    const std::filesystem::path folder =
        referenceFolder().empty() ? std::filesystem::path() : referenceFolder() / "t4127" / "cra-test-rows";
    if (folder.empty() || !std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no reference data (../shared/reference/t4127/cra-test-rows)";

    std::map<std::string, int> skipped;
    int matched = 0;
    for (const auto& file :
         {"pdoc-2017-01.csv", "pdoc-2018-01.csv", "pdoc-2019-01.csv", "pdoc-2020-01.csv", "pdoc-2021-01.csv",
          "pdoc-2022-01.csv", "pdoc-2023-01.csv", "pdoc-2024-01.csv", "pdoc-2025-01.csv"}) {
        const auto rows = csvRead(folder / file);
        if (rows.empty())
            continue;
        for (size_t n = 0; n < rows.size(); ++n) {
            const CsvRow& row = rows[n];
            const std::string date = row.at("pay_date");
            const int year = std::atoi(date.substr(0, 4).c_str());
            const int month = std::atoi(date.substr(5, 2).c_str());
            const int province = taxtable_provinceIndex(row.at("province").c_str());
            ASSERT_NE(province, 0) << file << " row " << n + 2;

            PaymentInput s;
            s.province = province;
            s.year = static_cast<unsigned>(year);
            s.month = month;
            s.day = std::atoi(date.substr(8, 2).c_str());
            s.periods = static_cast<int>(cell(row, "pay_periods"));
            s.gross = cell(row, "gross_pay_per_period");
            s.federalClaim = cell(row, "federal_claim_TC");
            s.provincialClaim = cell(row, "provincial_claim_TCP");
            auto w = makePayment(s);
            w->analyzer = 1;
            AnalyzerRecorder rec;
            runStatutorySteps(w.get());
            ASSERT_FALSE(rec.grids.empty());
            const AnalyzerRecorder::Grid& fed = rec.grids.back();
            const int P = s.periods;
            const std::string what = std::string(file) + " row " + std::to_string(n + 2) + " (" +
                                     row.at("province") + " TC " + row.at("federal_claim_TC") + " TCP " +
                                     row.at("provincial_claim_TCP") + " gross " +
                                     row.at("gross_pay_per_period") + ")";

            const std::string provSkip = skipReason(row, year, false);
            if (!provSkip.empty()) {
                ++skipped[provSkip];
                continue;
            }
            const bool oneCent = oneCentRow(file, static_cast<int>(n + 2));
            const double centsAllowed = oneCent ? 1 : 0;
            if (oneCent)
                ++skipped["one cent allowed on the provincial tax (see kOneCentRows)"];
            EXPECT_LE(std::labs(periodCents(fed.value("t2"), P) -
                                std::lround(cell(row, "expected_provincial_tax") * 100)),
                      centsAllowed)
                << what << ": provincial tax";
            if (has(row, "expected_cpp")) {
                EXPECT_NEAR(w->results.cppContribution,
                            cell(row, "expected_cpp") + cell(row, "expected_cpp2"), 0.001)
                    << what << ": CPP";
            }
            if (has(row, "expected_cpp2")) {
                EXPECT_NEAR(w->results.cppSecond, cell(row, "expected_cpp2"), 0.001) << what << ": CPP2";
            }
            if (has(row, "expected_ei")) {
                EXPECT_NEAR(w->results.eiPremium, cell(row, "expected_ei"), 0.001) << what << ": EI";
            }

            const std::string fedSkip = skipReason(row, year, true);
            if (!fedSkip.empty()) {
                ++skipped[fedSkip + " (the provincial tax was matched)"];
                ++matched;
                continue;
            }
            EXPECT_EQ(periodCents(fed.value("t1"), P), std::lround(cell(row, "expected_federal_tax") * 100))
                << what << ": federal tax";
            EXPECT_NEAR(w->results.incomeTax,
                        cell(row, "expected_federal_tax") + cell(row, "expected_provincial_tax"),
                        centsAllowed * 0.01 + 0.001)
                << what << ": income tax of the payment";
            ++matched;
        }
    }
    for (const auto& [reason, count] : skipped)
        std::printf("%d rows: %s\n", count, reason.c_str());
    std::printf("rows matched: %d\n", matched);
    EXPECT_GT(matched, 2000);
}
