/*
 * Checks the payroll tax tables and yearly constants against reference CSV files, against figures
 * written out here, and against the arithmetic that ties the figures together. A load call fills
 * process-wide globals: the year's constants, the federal table, a slot per province and the
 * chosen province's table. Checks read those globals directly, so they see whatever the last load
 * left and must follow the load they are about. Rows are numbered from 1. The last test runs the
 * separate dump program and reads its printed output instead of the globals.
 */
#include "taxtable.h"

#include "numtext.h"
#include "refcsv.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// An empty reference folder is passed on as empty instead of turning into the relative path
// "t4127".
std::filesystem::path t4127() {
    const std::filesystem::path ref = referenceFolder();
    return ref.empty() ? ref : ref / "t4127";
}

// Parses the cell by column name, so the order of columns in the CSV does not matter.
double num(const CsvRow& r, const std::string& col) {
    return num_parse(r.at(col));
}

// CSV jurisdiction code -> province index (0 for the federal table).
int jurisdictionIndex(const std::string& code) {
    // The federal code is answered here because the province lookup knows provinces only. That
    // lookup also gives 0 for a code it does not know, so 0 alone does not prove the code was FED.
    if (code == "FED")
        return 0;
    return taxtable_provinceIndex(code.c_str());
}

// Gives one view of both kinds of table, so a loop from 0 to kProvinceCount covers federal and
// provincial rows alike. Valid indexes are 1 to count. The pointer leads into the global tables,
// so it shows new figures after the next load.
const TaxRow* rowsOf(int jurisdiction, int* count) {
    if (jurisdiction == 0) {
        *count = g_federalTaxTable.rowCount;
        return g_federalTaxTable.rows;
    }
    *count = g_provinceTaxTables.slot[jurisdiction].rowCount;
    return g_provinceTaxTables.slot[jurisdiction].rows;
}

// One set of tables and the year and month that select it. Month -1 asks for the year's latest
// edition.
struct Edition {
    unsigned year;
    int month;
    int code;
};
// Fifteen editions: one for each year from 2013 to 2026, and a second for 2025, which is why that
// year names its months. The count of basic amounts checked further down depends on this length.
const Edition kEditions[] = {
    {2013, -1, 113}, {2014, -1, 914}, {2015, -1, 715}, {2016, -1, 716}, {2017, -1, 717},
    {2018, -1, 118}, {2019, -1, 119}, {2020, -1, 120}, {2021, -1, 121}, {2022, -1, 122},
    {2023, -1, 123}, {2024, -1, 124}, {2025, 1, 125},  {2025, 7, 725},  {2026, -1, 126},
};

} // namespace

// The state a program starts with, checked in a fresh process of this test program.
bool freshStateHoldsTheNewestYear() {
    // The constants have values before any load, but the row tables are empty, so code that needs
    // brackets must load first.
    bool ok = g_taxYear.taxYear == 2026 && g_taxYear.editionCode == 126 &&
              g_taxYear.CPP_MAX_EARNINGS == 74600 && g_taxYear.CPP2_MAX == 416 &&
              g_taxYear.UIC_MAX == 1123.07 && g_federalTaxTable.rowCount == 0 &&
              g_provincialTaxTable.rowCount == 0;
    for (int p = 0; p < kProvinceSlots; ++p)
        ok = ok && g_provinceTaxTables.slot[p].rowCount == 0;
    return ok;
}

// The check needs globals that no earlier test has touched, so it runs in a child process and
// reports through the exit code.
TEST(TaxTable, StateBeforeAnyLoad) {
    // The threadsafe style starts the test program again for the child. The fast style would only
    // fork, and the child would inherit tables loaded by tests that ran before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(freshStateHoldsTheNewestYear() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// Sets the constants alone, without loading brackets, once for each row of the reference file.
TEST(TaxTable, YearConstantsMatchThePublishedFigures) {
    const auto rows = csvRead(t4127() / "year-constants.csv");
    if (rows.empty())
        GTEST_SKIP() << "no reference data (../shared/reference/t4127/year-constants.csv)";
    // Counted so that a shortened file cannot pass just by giving the loop less to compare.
    int checked = 0;
    for (const CsvRow& r : rows) {
        const unsigned year = static_cast<unsigned>(std::atoi(r.at("year").c_str()));
        taxtable_setYearConstants(year);
        const std::string what = "year " + r.at("year") + " edition " + r.at("edition");
        const TaxYearConstants& c = g_taxYear;
        EXPECT_EQ(c.taxYear, static_cast<int>(year)) << what;
        EXPECT_DOUBLE_EQ(c.CPP_MAX_EARNINGS, num(r, "ympe")) << what;
        EXPECT_DOUBLE_EQ(c.cppBasicExemption, num(r, "basic_exemption")) << what;
        EXPECT_DOUBLE_EQ(c.CPP_PER, num(r, "cpp_rate")) << what;
        EXPECT_DOUBLE_EQ(c.CPP_MAX, num(r, "cpp_max_contribution")) << what;
        EXPECT_DOUBLE_EQ(c.EI_MAX_EARNINGS, num(r, "ei_max_insurable_earnings")) << what;
        EXPECT_DOUBLE_EQ(c.UIC_PER, num(r, "ei_rate")) << what;
        EXPECT_DOUBLE_EQ(c.UIC_MAX, num(r, "ei_max_premium")) << what;
        EXPECT_DOUBLE_EQ(c.employmentCredit, num(r, "canada_employment_amount")) << what;
        // The base part of the contribution is compared from 2023 on only.
        if (year >= 2023) {
            EXPECT_DOUBLE_EQ(c.CPP_BASE_MAX, num(r, "cpp_base_max_contribution")) << what;
        }
        if (year >= 2024) {
            EXPECT_DOUBLE_EQ(c.CPP2_MAX_EARNINGS, num(r, "yampe")) << what;
            EXPECT_DOUBLE_EQ(c.CPP2_PER, num(r, "cpp2_rate")) << what;
            EXPECT_DOUBLE_EQ(c.CPP2_MAX, num(r, "cpp2_max_contribution")) << what;
        } else {
            // No second contribution before 2024: the second ceiling is the first.
            EXPECT_DOUBLE_EQ(c.CPP2_MAX_EARNINGS, c.CPP_MAX_EARNINGS) << what;
            EXPECT_DOUBLE_EQ(c.CPP2_MAX, 0) << what;
        }
        // The maximums follow from the ceilings and the rates.
        EXPECT_NEAR(c.CPP_MAX, (c.CPP_MAX_EARNINGS - 3500) * c.CPP_PER, 0.005) << what;
        // Half a cent of tolerance allows for maximums rounded to the cent. The 2012 figures show
        // the relation: 839.97 at a rate of 0.0183 corresponds to insurable earnings of 45900.
        EXPECT_NEAR(c.UIC_MAX, c.EI_MAX_EARNINGS * c.UIC_PER, 0.005) << what;
        ++checked;
    }
    EXPECT_EQ(checked, 16);
}

// An unknown year is still recorded as the tax year, while the amounts stay as the previous call
// left them. The order of calls here therefore decides the expected values.
TEST(TaxTable, YearsOutsideTheTablesKeepTheConstants) {
    // Gives the following calls a known starting point. The 188 is 4% of the 4700 between the
    // ceilings of 68500 and 73200.
    taxtable_setYearConstants(2024);
    taxtable_setYearConstants(2031);
    EXPECT_EQ(g_taxYear.taxYear, 2031);
    // These are the 2024 amounts, not those of the newest year: 2026 would give 74600.
    EXPECT_DOUBLE_EQ(g_taxYear.CPP_MAX_EARNINGS, 68500);
    EXPECT_DOUBLE_EQ(g_taxYear.CPP2_MAX_EARNINGS, 73200);
    EXPECT_DOUBLE_EQ(g_taxYear.CPP2_MAX, 188);

    // A year before the tables keeps the constants but loses the second ceiling.
    taxtable_load(ProvONT, 2011, -1);
    EXPECT_EQ(g_taxYear.taxYear, 2011);
    EXPECT_DOUBLE_EQ(g_taxYear.CPP_MAX_EARNINGS, 68500);
    // The second ceiling falls from 73200 to the first, 68500, which leaves no earnings between
    // the two and so a second maximum of 0.
    EXPECT_DOUBLE_EQ(g_taxYear.CPP2_MAX_EARNINGS, 68500);
    EXPECT_DOUBLE_EQ(g_taxYear.CPP2_MAX, 0);
    // Brackets and constants fall back differently: the rows come from the newest edition while
    // the first ceiling is still that of 2024.
    EXPECT_EQ(g_taxYear.editionCode, 126) << "the newest tables are loaded";
    EXPECT_EQ(g_provincialTaxTable.rowCount, 5);

    // No tax-table choice: province 0, year 0, month 0.
    taxtable_load(0, 0, 0);
    // The federal side still falls back to the newest edition, but province 0 has no provincial
    // rows.
    EXPECT_EQ(g_taxYear.editionCode, 126);
    EXPECT_EQ(g_provincialTaxTable.rowCount, 0);
    EXPECT_FALSE(taxtable_hasYear(0));
    // This asks about bracket tables, not constants: 2012 has no tables, yet its constants can be
    // set, as a later test does.
    EXPECT_FALSE(taxtable_hasYear(2012));
    EXPECT_FALSE(taxtable_hasYear(2027));
    EXPECT_TRUE(taxtable_hasYear(2013));
    EXPECT_TRUE(taxtable_hasYear(2026));
}

// Shows how year and month pick an edition, and that the loaded code agrees with the one the
// lookup function reports.
TEST(TaxTable, EditionSelection) {
    struct Case {
        unsigned year;
        int month;
        int code;
        double fedRate1; // lowest federal rate of the edition
        int abRows;
    };
    // The month names an edition and is not a payment date. For 2025, 7 and -1 give 725, while 1,
    // 6, 8 and 12 all give 125. A year with one edition ignores the month, and 2027 falls back to
    // 126.
    const Case cases[] = {
        {2025, -1, 725, 0.14, 6}, {2025, 7, 725, 0.14, 6}, {2025, 1, 125, 0.15, 5},
        {2025, 6, 125, 0.15, 5},  {2025, 8, 125, 0.15, 5}, {2025, 12, 125, 0.15, 5},
        {2026, 7, 126, 0.14, 6},  {2024, 7, 124, 0.15, 5}, {2027, -1, 126, 0.14, 6},
    };
    for (const Case& c : cases) {
        // Alberta tells the two 2025 editions apart by its row count, 5 against 6, just as the
        // lowest federal rate does by 0.15 against 0.14.
        taxtable_load(ProvAB, c.year, c.month);
        const std::string what = std::to_string(c.year) + " month " + std::to_string(c.month);
        EXPECT_EQ(g_taxYear.editionCode, c.code) << what;
        EXPECT_EQ(taxtable_editionCode(c.year, c.month), c.code) << what;
        EXPECT_DOUBLE_EQ(g_federalTaxTable.rows[1].rate, c.fedRate1) << what;
        EXPECT_EQ(g_provincialTaxTable.rowCount, c.abRows) << what;
    }
}

TEST(TaxTable, RowCountsByYear) {
    // Rows per province, in index order BC AB SASK MAN ONT NB NS PEI NFLD NWT CAN YK NU.
    struct Case {
        unsigned year;
        int month;
        // Counted from 0, while province indexes start at 1, hence the p - 1 below.
        int rows[13];
    };
    const Case cases[] = {
        {2013, -1, {5, 1, 3, 3, 4, 4, 5, 3, 3, 4, 1, 4, 4}},
        {2014, -1, {6, 1, 3, 3, 6, 4, 5, 3, 3, 4, 1, 4, 4}},
        {2015, -1, {6, 1, 3, 3, 5, 6, 5, 3, 5, 4, 1, 5, 4}},
        {2016, -1, {5, 5, 3, 3, 5, 6, 5, 3, 5, 4, 1, 5, 4}},
        {2017, -1, {5, 5, 3, 3, 5, 5, 5, 3, 5, 4, 1, 5, 4}},
        {2018, -1, {6, 5, 3, 3, 5, 5, 5, 3, 5, 4, 1, 5, 4}},
        {2019, -1, {6, 5, 3, 3, 5, 5, 5, 3, 5, 4, 1, 5, 4}},
        {2020, -1, {6, 5, 3, 3, 5, 5, 5, 3, 5, 4, 1, 5, 4}},
        {2021, -1, {7, 5, 3, 3, 5, 5, 5, 3, 5, 4, 1, 5, 4}},
        {2022, -1, {7, 5, 3, 3, 5, 5, 5, 3, 8, 4, 1, 5, 4}},
        {2023, -1, {7, 5, 3, 3, 5, 4, 5, 3, 8, 4, 1, 5, 4}},
        {2024, -1, {7, 5, 3, 3, 5, 4, 5, 5, 8, 4, 1, 5, 4}},
        {2025, 1, {7, 5, 3, 3, 5, 4, 5, 5, 8, 4, 1, 5, 4}},
        {2025, 7, {7, 6, 3, 3, 5, 4, 5, 5, 8, 4, 1, 5, 4}},
        {2026, -1, {7, 6, 3, 3, 5, 4, 5, 5, 8, 4, 1, 5, 4}},
    };
    for (const Case& c : cases) {
        for (int p = 1; p <= kProvinceCount; ++p) {
            // Loaded anew for each province because the chosen-province table holds one province
            // at a time, and its count must match that province's slot.
            taxtable_load(p, c.year, c.month);
            const std::string what =
                std::to_string(c.year) + " month " + std::to_string(c.month) + " " + kProvinceNames[p].code;
            EXPECT_EQ(g_provinceTaxTables.slot[p].rowCount, c.rows[p - 1]) << what;
            EXPECT_EQ(g_provincialTaxTable.rowCount, c.rows[p - 1]) << what;
            EXPECT_EQ(g_provinceTaxTables.slot[p].index, p) << what;
            EXPECT_DOUBLE_EQ(g_provinceTaxTables.slot[p].vacationPercent, p == ProvSASK ? 5.77 : 4.0) << what;
            EXPECT_DOUBLE_EQ(g_provinceTaxTables.slot[p].rows[1].income, 0) << what << ": first row at 0";
        }
        // The federal table gains its fifth row in 2016. The Canada slot read next was filled
        // although the last load named another province, since a load fills the slots of all
        // provinces.
        EXPECT_EQ(g_federalTaxTable.rowCount, c.year <= 2015 ? 4 : 5) << c.year;
        // Outside Canada: no basic amount, one row at 48%.
        const ProvinceSlot& can = g_provinceTaxTables.slot[ProvCAN];
        EXPECT_DOUBLE_EQ(can.basicAmount, 0) << c.year;
        EXPECT_DOUBLE_EQ(can.rows[1].rate, 0.48) << c.year;
        EXPECT_DOUBLE_EQ(can.rows[1].constant, 0) << c.year;
    }
}

// Every row's Constant K follows from the row below it: K(r) = K(r-1) + (R(r) - R(r-1)) x A(r),
// give or take the published rounding of a dollar. A wrong digit in a threshold, a rate or a
// constant breaks it.
TEST(TaxTable, ConstantKContinuity) {
    // An entry excuses a row only when all three fields match. The placeholder has jurisdiction
    // -1, which the loop from 0 never reaches; it is there because the array's length cannot be
    // deduced from an empty list.
    struct Exception {
        int editionCode;
        int jurisdiction;
        int row;
    };
    // No published row breaks continuity at present; a true exception would be listed here.
    const Exception exceptions[] = {{0, -1, 0}};
    for (const Edition& e : kEditions) {
        // Ontario is an arbitrary choice: the loop below reads the slots, which any province's
        // load fills.
        taxtable_load(ProvONT, e.year, e.month);
        // Stops at a wrong edition, since every later message would name the wrong tables.
        ASSERT_EQ(g_taxYear.editionCode, e.code);
        for (int j = 0; j <= kProvinceCount; ++j) {
            int count = 0;
            const TaxRow* rows = rowsOf(j, &count);
            // The first row starts the chain, so its constant must be exactly 0.
            EXPECT_DOUBLE_EQ(rows[1].constant, 0) << e.code << " jurisdiction " << j;
            for (int r = 2; r <= count; ++r) {
                bool excepted = false;
                for (const Exception& x : exceptions)
                    excepted |= x.editionCode == e.code && x.jurisdiction == j && x.row == r;
                if (excepted)
                    continue;
                // For Ontario in 2026, row 2 gives 0 + (0.0915 - 0.0505) x 53891 = 2209.53, and
                // the table holds 2210.
                const double expected =
                    rows[r - 1].constant + (rows[r].rate - rows[r - 1].rate) * rows[r].income;
                // The check builds on the stored constant of the row below, not on a recomputed
                // one, so rounding does not add up along the table. Two constants each rounded by
                // up to 0.50 can differ by 1.00 at most.
                EXPECT_LE(std::fabs(rows[r].constant - expected), 1.0)
                    << "edition " << e.code << " " << (j == 0 ? "FED" : kProvinceNames[j].code) << " row "
                    << r << ": K " << rows[r].constant << ", continuity gives " << expected;
                // Thresholds must rise strictly; a repeated one would leave a bracket with no
                // width.
                EXPECT_GT(rows[r].income, rows[r - 1].income)
                    << e.code << " jurisdiction " << j << " row " << r;
            }
        }
    }
}

TEST(TaxTable, BracketsAndBasicAmountsMatchThePublishedFigures) {
    const auto brackets = csvRead(t4127() / "brackets.csv");
    const auto basics = csvRead(t4127() / "basic-amounts.csv");
    // Either file missing or empty skips the whole test, because both are compared under the same
    // load.
    if (brackets.empty() || basics.empty())
        GTEST_SKIP() << "no reference data (../shared/reference/t4127/brackets.csv, basic-amounts.csv)";
    int checkedRows = 0, checkedBasics = 0;
    for (const Edition& e : kEditions) {
        taxtable_load(ProvONT, e.year, e.month);
        const std::string code = std::to_string(e.code);
        for (const CsvRow& b : brackets) {
            // Compared as text, so the file must write the code exactly as std::to_string does,
            // with no padding.
            if (b.at("edition_code") != code)
                continue;
            const int j = jurisdictionIndex(b.at("jurisdiction"));
            const int r = std::atoi(b.at("row").c_str());
            int count = 0;
            const TaxRow* rows = rowsOf(j, &count);
            const std::string what = code + " " + b.at("jurisdiction") + " row " + b.at("row");
            // Must stop the test here, or the next lines would compare a row beyond those loaded.
            ASSERT_LE(r, count) << what;
            EXPECT_DOUBLE_EQ(rows[r].income, num(b, "threshold_A")) << what;
            EXPECT_DOUBLE_EQ(rows[r].rate, num(b, "rate")) << what;
            EXPECT_DOUBLE_EQ(rows[r].constant, num(b, "constant_K")) << what;
            ++checkedRows;
        }
        for (const CsvRow& b : basics) {
            if (b.at("edition_code") != code)
                continue;
            const int j = jurisdictionIndex(b.at("jurisdiction"));
            // Basic amounts are kept beside the rows, so they need their own choice between the
            // federal table and the slot.
            const double loaded =
                j == 0 ? g_federalTaxTable.basicAmount : g_provinceTaxTables.slot[j].basicAmount;
            // 2018: the engine adds Nova Scotia's supplement itself; the table holds the amount
            // without it.
            const char* column =
                e.code == 118 && b.at("jurisdiction") == "NS" ? "minimum_amount" : "basic_amount";
            EXPECT_DOUBLE_EQ(loaded, num(b, column)) << code << " " << b.at("jurisdiction");
            ++checkedBasics;
        }
    }
    // Guards against a filter that matches nothing, which would otherwise compare no rows and
    // pass.
    EXPECT_GT(checkedRows, 800);
    EXPECT_EQ(checkedBasics, 15 * 13) << "the federal amount and twelve provinces";
}

// The 2026 tables in full, written out independently of the generated source.
TEST(TaxTable, Tables2026) {
    taxtable_load(ProvONT, 2026, -1);
    // Province 0 stands for the federal table, as in rowsOf.
    struct Case {
        int province;
        double basic;
        std::vector<TaxRow> rows;
    };
    // Each row holds threshold, rate and constant, and tax is rate x income - constant. Federal
    // tax on 60000 is 0.205 x 60000 - 3804 = 8496, the same to the cent or so as 14% of 58523 plus
    // 20.5% of the remaining 1477.
    const Case cases[] = {
        {0,
         16452,
         {{0, .14, 0},
          {58523, .205, 3804},
          {117045, .26, 10241},
          {181440, .29, 15685},
          {258482, .33, 26024}}},
        {ProvBC,
         13216,
         {{0, .0506, 0},
          {50363, .077, 1330},
          {100728, .105, 4150},
          {115648, .1229, 6220},
          {140430, .147, 9604},
          {190405, .168, 13603},
          {265545, .205, 23428}}},
        {ProvAB,
         22769,
         {{0, .08, 0},
          {61200, .10, 1224},
          {154259, .12, 4309},
          {185111, .13, 6160},
          {246813, .14, 8628},
          {370220, .15, 12331}}},
        {ProvSASK, 20381, {{0, .105, 0}, {54532, .125, 1091}, {155805, .145, 4207}}},
        {ProvMAN, 15780, {{0, .108, 0}, {47000, .1275, 917}, {100000, .174, 5567}}},
        {ProvONT,
         12989,
         {{0, .0505, 0},
          {53891, .0915, 2210},
          {107785, .1116, 4376},
          {150000, .1216, 5876},
          {220000, .1316, 8076}}},
        {ProvNB, 13664, {{0, .094, 0}, {52333, .14, 2407}, {104666, .16, 4501}, {193861, .195, 11286}}},
        {ProvNS,
         11932,
         {{0, .0879, 0},
          {30995, .1495, 1909},
          {61991, .1667, 2976},
          {97417, .175, 3784},
          {157124, .21, 9283}}},
        {ProvPEI,
         15000,
         {{0, .095, 0},
          {33928, .1347, 1347},
          {65820, .166, 3407},
          {106890, .1762, 4497},
          {142250, .19, 6460}}},
        {ProvNFLD,
         11188, // published; not 11,118
         {{0, .087, 0},
          {44678, .145, 2591},
          {89354, .158, 3753},
          {159528, .178, 6943},
          {223340, .198, 11410},
          {285319, .208, 14263},
          {570638, .213, 17117},
          {1141275, .218, 22823}}},
        {ProvNWT, 18198, {{0, .059, 0}, {53003, .086, 1431}, {106009, .122, 5247}, {172346, .1405, 8436}}},
        {ProvCAN, 0, {{0, .48, 0}}},
        {ProvYK,
         16452,
         {{0, .064, 0},
          {58523, .09, 1522},
          {117045, .109, 3745},
          {181440, .128, 7193},
          {500000, .15, 18193}}},
        {ProvNU, 19659, {{0, .04, 0}, {55801, .07, 1674}, {111602, .09, 3906}, {181439, .115, 8442}}},
    };
    for (const Case& c : cases) {
        int count = 0;
        const TaxRow* rows = rowsOf(c.province, &count);
        const char* name = c.province == 0 ? "FED" : kProvinceNames[c.province].code;
        // Equal sizes must be certain before the loop, which indexes both lists up to count.
        ASSERT_EQ(count, static_cast<int>(c.rows.size())) << name;
        const double basic = c.province == 0 ? g_federalTaxTable.basicAmount
                                             : g_provinceTaxTables.slot[c.province].basicAmount;
        EXPECT_DOUBLE_EQ(basic, c.basic) << name;
        for (int r = 1; r <= count; ++r) {
            // The loaded rows start at 1 and the expected vector at 0.
            EXPECT_DOUBLE_EQ(rows[r].income, c.rows[r - 1].income) << name << " row " << r;
            EXPECT_DOUBLE_EQ(rows[r].rate, c.rows[r - 1].rate) << name << " row " << r;
            EXPECT_DOUBLE_EQ(rows[r].constant, c.rows[r - 1].constant) << name << " row " << r;
        }
    }
    // The lump-sum table counts from 1 too, so rate[3] is its last row.
    EXPECT_EQ(g_lumpSumRates.rowCount, 3);
    EXPECT_DOUBLE_EQ(g_lumpSumRates.income[2], 5000);
    EXPECT_DOUBLE_EQ(g_lumpSumRates.rate[3], 0.30);
}

TEST(TaxTable, PublishedValuesThatDifferFromTheOldConstants) {
    struct Case {
        unsigned year;
        int month;
        int jurisdiction;
        int row; // 0: the basic amount
        double value;
    };
    // All entries but one are basic amounts. The 2025 July entry has row 3 and checks that federal
    // row's constant.
    const Case cases[] = {
        {2013, -1, 0, 0, 11038},        {2013, -1, ProvBC, 0, 10276},  {2013, -1, ProvAB, 0, 17593},
        {2013, -1, ProvSASK, 0, 15241}, {2013, -1, ProvMAN, 0, 8884},  {2013, -1, ProvONT, 0, 9574},
        {2013, -1, ProvNB, 0, 9388},    {2013, -1, ProvNFLD, 0, 8451}, {2013, -1, ProvNWT, 0, 13546},
        {2013, -1, ProvYK, 0, 11038},   {2013, -1, ProvNU, 0, 12455},  {2014, -1, ProvMAN, 0, 9134},
        {2016, -1, ProvPEI, 0, 8292},   {2022, -1, ProvNS, 0, 11481},  {2025, 7, 0, 3, 10041},
        {2026, -1, ProvNFLD, 0, 11188},
    };
    for (const Case& c : cases) {
        taxtable_load(ProvONT, c.year, c.month);
        int count = 0;
        const TaxRow* rows = rowsOf(c.jurisdiction, &count);
        double got = 0;
        if (c.row > 0)
            got = rows[c.row].constant;
        else
            got = c.jurisdiction == 0 ? g_federalTaxTable.basicAmount
                                      : g_provinceTaxTables.slot[c.jurisdiction].basicAmount;
        EXPECT_DOUBLE_EQ(got, c.value) << c.year << " jurisdiction " << c.jurisdiction << " row " << c.row;
    }
    // Only the constants can be set for 2012; a load would take its brackets from another year.
    taxtable_setYearConstants(2012);
    EXPECT_DOUBLE_EQ(g_taxYear.UIC_PER, 0.0183);
    EXPECT_DOUBLE_EQ(g_taxYear.UIC_MAX, 839.97);
    EXPECT_DOUBLE_EQ(g_taxYear.employmentCredit, 1095);
}

// Reads the chosen-province table, which keeps income, rate and constant in separate arrays,
// unlike the slots with their rows of three.
TEST(TaxTable, TellingRows) {
    taxtable_load(ProvONT, 2014, -1);
    EXPECT_DOUBLE_EQ(g_provincialTaxTable.income[6], 514090);
    EXPECT_DOUBLE_EQ(g_provincialTaxTable.rate[6], 0.1316);
    // A constant below zero is valid. It arises when a rate is lower than an earlier one, since
    // the rate difference in the continuity rule is then negative.
    EXPECT_DOUBLE_EQ(g_provincialTaxTable.constant[6], -6206);
    taxtable_load(ProvNB, 2016, -1);
    EXPECT_DOUBLE_EQ(g_provincialTaxTable.income[6], 250000);
    EXPECT_DOUBLE_EQ(g_provincialTaxTable.rate[6], 0.1485);
    EXPECT_DOUBLE_EQ(g_provincialTaxTable.constant[6], -4039);
    taxtable_load(ProvYK, 2015, -1);
    EXPECT_DOUBLE_EQ(g_provincialTaxTable.income[5], 500000);
}

TEST(TaxTable, ProvinceOutsideTheIndexesLoadsNoRows) {
    for (int p : {-1, 0, 14, 15, 99}) {
        // Five rows are loaded before each try, so the 0 that follows proves the bad index cleared
        // them and is not left over from the previous round.
        taxtable_load(ProvONT, 2026, -1);
        ASSERT_EQ(g_provincialTaxTable.rowCount, 5);
        taxtable_load(p, 2026, -1);
        EXPECT_EQ(g_provincialTaxTable.rowCount, 0) << "province " << p;
    }
}

// The header says which table was chosen, and a load replaces only the rows beneath it. Callers
// that want the header to match must set it themselves, as loadTables in the fixture does.
TEST(TaxTable, ChoiceHeaderKeptAcrossLoads) {
    ProvincialTaxTable& t = g_provincialTaxTable;
    std::snprintf(t.name, sizeof t.name, "%s", "AB");
    t.provinceIndex = ProvAB;
    t.editionCode = 725;
    t.taxYear = 2025;
    t.editionMonth = 7;
    // Province, year and edition all differ from the header, so an overwritten field would show.
    taxtable_load(ProvONT, 2019, -1);
    EXPECT_STREQ(t.name, "AB");
    EXPECT_EQ(t.provinceIndex, ProvAB);
    EXPECT_EQ(t.editionCode, 725);
    EXPECT_EQ(t.taxYear, 2025);
    EXPECT_EQ(t.editionMonth, 7);
    EXPECT_EQ(t.rowCount, 5) << "Ontario's 2019 rows";
    // The edition actually loaded is recorded here, apart from the 725 kept in the header.
    EXPECT_EQ(g_taxYear.editionCode, 119);
}

TEST(TaxTable, OpenProvinceAndAddRow) {
    // Opening a province makes its slot the target of the rows that follow; taxtable_addRow takes
    // no province of its own.
    taxtable_openProvince(ProvNU, 1000, 4);
    // Ten rows are offered to a slot that holds eight. The last two are dropped, and row 8 keeps
    // its income of 800.
    for (int r = 1; r <= 10; ++r)
        taxtable_addRow(r * 100.0, r / 100.0, r);
    const ProvinceSlot& s = g_provinceTaxTables.slot[ProvNU];
    EXPECT_EQ(s.rowCount, kMaxTaxRows) << "a ninth row has no place";
    EXPECT_DOUBLE_EQ(s.rows[8].income, 800);
    EXPECT_DOUBLE_EQ(s.basicAmount, 1000);
    // Opening the slot again empties it, so repeated loads do not append to old rows.
    taxtable_openProvince(ProvNU, 5, 4);
    EXPECT_EQ(s.rowCount, 0);
}

// Several provinces answer to two spellings, such as SASK and SK. Unknown and empty codes give 0,
// which is no province.
TEST(TaxTable, ProvinceCodes) {
    EXPECT_EQ(taxtable_provinceIndex("SASK"), ProvSASK);
    EXPECT_EQ(taxtable_provinceIndex("SK"), ProvSASK);
    EXPECT_EQ(taxtable_provinceIndex("NFLD"), ProvNFLD);
    EXPECT_EQ(taxtable_provinceIndex("YT"), ProvYK);
    EXPECT_EQ(taxtable_provinceIndex("QC"), 0);
    EXPECT_EQ(taxtable_provinceIndex(""), 0);
}

namespace {

// Runs the dump program through the shell and returns what it printed. The status is the raw value
// from pclose, to be decoded with WEXITSTATUS, and it is left unchanged when the program folder is
// not set.
std::string runDump(const std::string& args, int* status) {
    const char* dir = std::getenv("QOR_PROGRAM_DIR");
    if (dir == nullptr)
        return {};
    // The quotes keep a folder name with spaces in one piece, while the arguments stay unquoted so
    // that the shell splits them. Standard error is merged in because popen captures standard
    // output only.
    const std::string cmd = std::string("'") + dir + "/taxtable-dump' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n = 0;
    // Reads to the end of the output before closing, so the program can finish writing and its
    // exit code is its own.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = pclose(p);
    return out;
}

} // namespace

TEST(TaxTableDump, PrintsTheRowsThatWouldBeLoaded) {
    // Without the folder, runDump would return empty text and every search below would fail.
    if (std::getenv("QOR_PROGRAM_DIR") == nullptr)
        GTEST_SKIP() << "QOR_PROGRAM_DIR not set: run through ctest";
    struct Case {
        const char* args;
        int exitCode;
        std::vector<std::string> wanted;
    };
    // Exit code 0 means tables were printed, 1 a year without tables, and 2 unusable arguments.
    // Alberta's July 2025 case also expects 26% with 10041, which is the federal third row, so
    // both tables must be printed.
    const Case cases[] = {
        {"5 2026 -1",
         0,
         {"Tax year 2026, edition 126", "Province 5 ONT (Ontario)", "Provincial rows 5",
          "  1          0.00    5.0500%        0.00", "  5     220000.00   13.1600%     8076.00",
          "UIC_MAX                    1123.07"}},
        {"2 2025 7",
         0,
         {"Tax year 2025, edition 725", "Province 2 AB (Alberta)", "Provincial rows 6",
          "  1          0.00    6.0000%        0.00", "  2      60000.00   10.0000%     2400.00",
          "  3     114750.00   26.0000%    10041.00"}},
        {"2 2025 1", 0, {"edition 125", "Provincial rows 5", "  1          0.00   10.0000%        0.00"}},
        {"14 2026 -1", 2, {"province must be a number from 1 to 13"}},
        {"5 2012 -1", 1, {"no tax tables for 2012"}},
        {"5 2026 13", 2, {"month must be 1 to 12"}},
        {"5 2026", 2, {"three arguments"}},
    };
    for (const Case& c : cases) {
        int status = 0;
        const std::string out = runDump(c.args, &status);
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.args << "\n" << out;
        // Each text is searched for with its exact spacing, so a change in the program's column
        // widths fails here too.
        for (const std::string& w : c.wanted)
            EXPECT_NE(out.find(w), std::string::npos) << c.args << ": no \"" << w << "\" in\n" << out;
    }
}
