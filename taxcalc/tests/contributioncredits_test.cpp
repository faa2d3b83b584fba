// The CPP and EI credits of K2 and K2P once the year to date passes what the period annualises
// to: the tax agency's calculator credits what the employee has really contributed.

#include "numtext.h"
#include "onepayment.h"
#include "statutoryfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

OnePaymentResult compute(const OnePaymentInput& in) {
    OnePaymentResult r;
    std::string error;
    EXPECT_TRUE(onepayment_compute(in, &r, &error)) << error;
    return r;
}

} // namespace

TEST(ContributionCredits, MaximaReachedWorkedByHand) {
    // Ontario, bi-weekly 4,000.00 in October 2025 (the July edition), every maximum reached before
    // the payment: no CPP, CPP2 or EI is taken, and the credits are those of the maxima.
    OnePaymentInput on;
    on.province = "ON";
    on.year = 2025;
    on.month = 10;
    on.periods = 26;
    on.gross = 4000;
    on.federalClaim = 16129;
    on.provincialClaim = 12747;
    on.ytdPensionable = 71300;
    on.ytdCpp = 4034.10;
    on.ytdCpp2 = 396;
    on.ytdInsurable = 65700;
    on.ytdEi = 1077.48;
    {
        const double A = 26 * 4000.0; // nothing to deduct: F5 is 0
        const double cppBase = 4034.10 * 4.95 / 5.95;
        const double k2 = num_roundCents(0.14 * cppBase) + num_roundCents(0.14 * 1077.48);
        const double T3 = num_roundCents(0.205 * A - 3729 - num_roundCents(0.14 * 16129) - k2 -
                                         num_roundCents(0.14 * 1471));
        const double K2P = num_roundCents(0.0505 * cppBase) + num_roundCents(0.0505 * 1077.48);
        const double T4 = 0.0915 * A - 2168 - num_roundCents(0.0505 * 12747) - K2P;
        const double V1 = 0.20 * (T4 - 5710);                // below the second threshold
        const double V2 = 750;                               // the health premium's fourth band
        const double S = std::max(0.0, 2 * 294 - (T4 + V1)); // the reduction is gone
        const double t2 = num_roundCents(T4 + V1 - S) + V2;
        const OnePaymentResult r = compute(on);
        EXPECT_NEAR(r.cpp + r.cpp2 + r.ei, 0, 0.001);
        EXPECT_NEAR(r.federalTax, num_roundCents(T3 / 26), 0.001);
        EXPECT_NEAR(r.provincialTax, num_roundCents(t2 / 26), 0.001);
        EXPECT_NEAR(r.federalTax, 557.93, 0.001);
        EXPECT_NEAR(r.provincialTax, 284.02, 0.001);
    }

    // British Columbia, monthly 7,000.00 in November 2026: the year-to-date EI of 1,100.00 is above
    // the 12 x 23.07 this period gives; the CPP of the period annualises above its year to date.
    OnePaymentInput bc;
    bc.province = "BC";
    bc.year = 2026;
    bc.month = 11;
    bc.periods = 12;
    bc.gross = 7000;
    bc.federalClaim = 16452;
    bc.provincialClaim = 13216;
    bc.ytdPensionable = 70000;
    bc.ytdCpp = 3900;
    bc.ytdInsurable = 67484.66;
    bc.ytdEi = 1100;
    {
        const double first = 4230.45 - 3900;                 // the rest of the first maximum
        const double second = (7000 + 70000 - 74600) * 0.04; // above the YMPE
        const double ei = 1123.07 - 1100;
        const double F5 = num_roundCents(first * 0.01 / 0.0595 + second);
        const double A = 12 * (7000 - F5);
        const double cppBase = 12 * first * 4.95 / 5.95;
        const double k2 = num_roundCents(0.14 * cppBase) + num_roundCents(0.14 * 1100);
        const double T3 = num_roundCents(0.205 * A - 3804 - num_roundCents(0.14 * 16452) - k2 -
                                         num_roundCents(0.14 * 1501));
        const double K2P = num_roundCents(0.0506 * cppBase) + num_roundCents(0.0506 * 1100);
        const double T4 = 0.077 * A - 1330 - num_roundCents(0.0506 * 13216) - K2P; // no reduction at this A
        const OnePaymentResult r = compute(bc);
        EXPECT_NEAR(r.cpp, first, 0.001);
        EXPECT_NEAR(r.cpp2, second, 0.001);
        EXPECT_NEAR(r.ei, ei, 0.001);
        EXPECT_NEAR(r.federalTax, num_roundCents(T3 / 12), 0.001);
        EXPECT_NEAR(r.provincialTax, num_roundCents(num_roundCents(T4) / 12), 0.001);
        EXPECT_NEAR(r.federalTax, 826.16, 0.001);
        EXPECT_NEAR(r.provincialTax, 342.22, 0.001);
    }
}

TEST(ContributionCredits, YearToDateBelowThePeriodChangesNothing) {
    // Every year and province: a year to date of none, half or exactly what the period annualises
    // to gives the same deductions to the cent.
    const char* const provinces[] = {"AB", "BC", "MB", "NB", "NL", "NS", "NT", "NU", "ON", "PE", "SK", "YT"};
    for (int year = 2013; year <= 2026; ++year) {
        for (const char* province : provinces) {
            OnePaymentInput in;
            in.province = province;
            in.year = year;
            in.month = 8;
            in.periods = 26;
            in.gross = 1500;
            in.federalClaim = 11000;
            in.provincialClaim = 9000;
            const OnePaymentResult none = compute(in);
            for (double share : {0.5, 1.0}) {
                OnePaymentInput with = in;
                with.ytdPensionable = 26 * 1500 * share;
                with.ytdInsurable = 26 * 1500 * share;
                with.ytdCpp = num_roundCents(26 * none.cpp * share);
                with.ytdEi = num_roundCents(26 * none.ei * share);
                const OnePaymentResult r = compute(with);
                const std::string name =
                    std::string(province) + " " + std::to_string(year) + " share " + std::to_string(share);
                EXPECT_DOUBLE_EQ(r.cpp, none.cpp) << name;
                EXPECT_DOUBLE_EQ(r.ei, none.ei) << name;
                EXPECT_DOUBLE_EQ(r.federalTax, none.federalTax) << name;
                EXPECT_DOUBLE_EQ(r.provincialTax, none.provincialTax) << name;
            }
        }
    }
}

TEST(ContributionCredits, EachBaseIsCappedAtItsMaximum) {
    struct Case {
        const char* name;
        unsigned year;
        double gross, ytdCpp, ytdEi;
        double pCpp, pUic; // the bases of K2P, as the grid shows them
        double rate;       // the federal credit rate
    };
    const Case cases[] = {
        // Year-to-date EI above 52 x 16.30 and below the maximum: the year to date is the base.
        {"EI above the period, below the maximum", 2026, 1000, 0, 1000, 52 * 55.50 * 4.95 / 5.95, 1000, 0.14},
        // A year to date past the maximum (a correction in the record) still earns the maximum only.
        {"EI year to date past the maximum", 2026, 1000, 0, 1200, 52 * 55.50 * 4.95 / 5.95, 1123.07, 0.14},
        // The field holds both contributions: the second earns no credit, the base part stops at
        // the base maximum.
        {"first maximum and a second contribution", 2026, 1000, 4230.45 + 200, 0, 3519.45, 52 * 16.30, 0.14},
        {"2023 enhanced part left out", 2023, 1000, 3754.45, 0, 3123.45, 52 * 16.30, 0.15},
        {"2013 whole contribution", 2013, 1000, 2356.20, 891.12, 2356.20, 891.12, 0.15},
    };
    for (const Case& c : cases) {
        PaymentInput s;
        s.year = c.year;
        s.gross = c.gross;
        auto w = makePayment(s);
        w->ytdAmount[YtdCpp] = c.ytdCpp;
        w->ytdAmount[YtdEi] = c.ytdEi;
        w->analyzer = 1;
        AnalyzerRecorder rec;
        runStatutorySteps(w.get());
        ASSERT_EQ(rec.grids.size(), 2u) << c.name;
        const AnalyzerRecorder::Grid& prov = rec.grids[0];
        const AnalyzerRecorder::Grid& fed = rec.grids[1];
        EXPECT_NEAR(prov.value("p-cpp     "), c.pCpp, 0.005) << c.name;
        EXPECT_NEAR(prov.value("p-uic     "), c.pUic, 0.005) << c.name;
        EXPECT_NEAR(fed.value("t_cpp"), num_roundCents(c.rate * c.pCpp), 0.001) << c.name;
        EXPECT_NEAR(fed.value("t_uic"), num_roundCents(c.rate * c.pUic), 0.001) << c.name;
    }
}

TEST(ContributionCredits, BothBonusPassesCreditTheYearToDate) {
    // A bonus after the maxima: each pass of the averaging credits the same year-to-date amounts,
    // so the credits cancel in the difference instead of being lost.
    PaymentInput s;
    s.gross = 5000;
    s.month = 10;
    auto w = makePayment(s);
    w->extraPayment = 1;
    w->paymentMonth = 10;
    w->ytdAmount[YtdGross] = 80000;
    w->ytdAmount[YtdCppEarnings] = 80000;
    w->ytdAmount[YtdCpp] = 4230.45 + 216;
    w->ytdAmount[YtdEiEarnings] = 68900;
    w->ytdAmount[YtdEi] = 1123.07;
    w->analyzer = 1;
    AnalyzerRecorder rec;
    runStatutorySteps(w.get());
    ASSERT_EQ(rec.grids.size(), 3u) << "two provincial grids and the federal one";
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_NEAR(rec.grids[pass].value("p-cpp     "), 3519.45, 0.001) << pass;
        EXPECT_NEAR(rec.grids[pass].value("p-uic     "), 1123.07, 0.001) << pass;
    }
    EXPECT_NEAR(rec.grids[2].value("t_cpp"), num_roundCents(0.14 * 3519.45), 0.001);
    EXPECT_NEAR(rec.grids[2].value("t_uic"), num_roundCents(0.14 * 1123.07), 0.001);
}
