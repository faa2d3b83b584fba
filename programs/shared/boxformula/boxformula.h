#pragma once
// A formula over numbered fields: terms joined by + - * /, worked strictly from left to right,
// a term being a field number or 'K' and a constant, with one level of brackets. "(39-37)*K0.05"
// is five percent of field 39 less field 37.

#include <functional>
#include <string>
#include <vector>

struct FormulaTerm {
    char op = '+';      // combines the term with what precedes it
    char kind = ' ';    // 'K' constant, ' ' field
    double value = 0;   // the constant, or the field number
    char bracket = ' '; // '(' opens a bracket, ')' closes it
};

struct Formula {
    static constexpr int kMaxTerms = 12;
    std::vector<FormulaTerm> terms;
};

// 0 when the text holds only " ()+-*/0123456789K." and as many ')' as '('; else 1 with
// "Invalid character" or "Missing Bracket".
int formula_check(const char* text, std::string* message);

// 0 when the text was parsed into the terms; 1 with "Invalid character", "Missing Bracket",
// "Invalid field number" (a field below 3 or above lastField) or "Invalid calculation" (a term
// that does not start with a digit, a nested or an unopened bracket). Terms past the twelfth and
// anything after the last term are ignored.
int formula_parse(const char* text, int lastField, Formula& formula, std::string* message);

// The formula's value, fieldValue giving a field's amount; rounded to cents. A result that is
// not finite, or beyond +-99,999,999, is 0.
double formula_evaluate(const Formula& formula, const std::function<double(int field)>& fieldValue);
