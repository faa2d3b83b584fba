// CPP, EI, federal and provincial income tax of one payment, and the provincial adjustments.

#include "numtext.h"
#include "statutoryfixture.h"
#include "provadjust.h"
#include "taxrules.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(StatutoryDeductions, Ontario2026WeeklyWithBasicClaims) {
    PaymentSpec s;
    s.gross = 1000;
    auto w = makePayment(s);
    runStatutorySteps(w.get());
    const WorkResults& r = w->results;
    EXPECT_DOUBLE_EQ(r.cppContribution, 55.50);
    EXPECT_DOUBLE_EQ(r.eiPremium, 16.30);
    EXPECT_DOUBLE_EQ(r.incomeTax, 81.61 + 45.80);
    // The Health Premium is part of the provincial part of the tax, not of the provincial tax.
    EXPECT_DOUBLE_EQ(num_roundCents((r.provincialTax + r.provLevyV2) / 52), 45.80);
    EXPECT_DOUBLE_EQ(r.provLevyV2, 600);
    EXPECT_DOUBLE_EQ(r.insurableEarnings, 1000);
    EXPECT_DOUBLE_EQ(r.cppEarnings, 1000);
    EXPECT_DOUBLE_EQ(r.cppExemptionUsed, 1.0);
}
