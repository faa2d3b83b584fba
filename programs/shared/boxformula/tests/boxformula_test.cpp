/*
 * Runs the formula parser and evaluator over a table of texts, then looks into the terms of one
 * parsed formula. Each row goes through formula_parse with 153 as the last field; where it expects
 * success, the terms are counted and formula_evaluate runs with field() supplying the amounts, so
 * "(39-37)*K0.05" must give (1000 - 100) * 0.05 = 45. A second test covers operators, brackets and
 * a lower field bound.
 */
#include "boxformula.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Field values of one employee, in dollars.
double field(int n) {
    switch (n) {
    case 37:
        return 100;
    case 39:
        return 1000;
    case 40:
        return 800;
    case 41:
        return 0;
    case 153:
        return 7;
    default:
        return 1;
    }
}

TEST(BoxFormula, ParseAndEvaluate) {
    struct Case {
        const char* text;
        int result;          // of formula_parse
        const char* message; // the parser's message
        double value;        // of formula_evaluate, when parsed
        size_t terms;
    } cases[] = {
        {"39", 0, "", 1000, 1},
        {"K100", 0, "", 100, 1},
        {"(39-37)*K0.05", 0, "", 45, 3},
        {"39/41", 0, "", 0, 2},           // an infinite quotient is 0
        {"41/41", 0, "", 0, 2},           // and so is an undefined one
        {"K1/K0", 0, "", 0, 2},
        {"2+39", 1, "Invalid field number", 0, 0},
        {"154", 1, "Invalid field number", 0, 0},
        {"153", 0, "", 7, 1},
        {"K2+39", 0, "", 1002, 2},
        {"((39))", 1, "Invalid calculation", 0, 0},
        {"39)", 1, "Missing Bracket", 0, 0},
        {"(39", 1, "Missing Bracket", 0, 0},
        {"39)+(40", 1, "Invalid calculation", 0, 0},
        {"39 40", 0, "", 1000, 1},
        {"(39)+K1", 0, "", 1001, 2},
        {" ( 39 - 37 ) * K 2 ", 0, "", 1800, 3},
        {"39+37*K2", 0, "", 2200, 3},     // left to right, no precedence
        {"K1+(39-37)", 0, "", 901, 3},
        {"39+A", 1, "Invalid character", 0, 0},
        {"39+", 1, "Invalid calculation", 0, 0},
        {"+39", 1, "Invalid calculation", 0, 0},
        {"K99999999+K1", 0, "", 0, 2},    // beyond the range
        {"K0-K99999999", 0, "", -99999999, 2},
        {"K1.005", 0, "", 1.01, 1},
        {"K1+K1+K1+K1+K1+K1+K1+K1+K1+K1+K1+K1+K1", 0, "", 12, 12}, // the thirteenth is ignored
        {"", 1, "Invalid calculation", 0, 0},
    };
    for (const Case& c : cases) {
        Formula f;
        // The old text must be gone after a successful parse too: rows with result 0 expect an
        // empty message.
        std::string message = "stale";
        EXPECT_EQ(formula_parse(c.text, 153, f, &message), c.result) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
        // A rejected text has no formula to evaluate, so the value and term count of its row are
        // not compared.
        if (c.result == 0) {
            EXPECT_EQ(f.terms.size(), c.terms) << c.text;
            EXPECT_DOUBLE_EQ(formula_evaluate(f, field), c.value) << c.text;
        }
    }
}

TEST(BoxFormula, TermsAndTheFieldBound) {
    Formula f;
    std::string message;
    ASSERT_EQ(formula_parse("(39-37)*K0.05", 153, f, &message), 0);
    // Stops the test on a wrong count, since the lines below index three terms.
    ASSERT_EQ(f.terms.size(), 3u);
    EXPECT_EQ(f.terms[0].bracket, '(');
    EXPECT_EQ(f.terms[1].op, '-');
    EXPECT_EQ(f.terms[1].bracket, ')');
    EXPECT_EQ(f.terms[2].op, '*');
    EXPECT_EQ(f.terms[2].kind, 'K');
    // Another data source has fewer fields.
    EXPECT_EQ(formula_parse("39", 20, f, &message), 1);
    EXPECT_EQ(message, "Invalid field number");
    // Two brackets of each kind satisfy the check, which counts them without regard to order;
    // formula_parse is the one that refuses an unopened bracket.
    EXPECT_EQ(formula_check("(39))(", &message), 0);
}

} // namespace
