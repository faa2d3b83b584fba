#include "boxformula.h"

#include "numtext.h"

#include <cmath>
#include <cstring>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void skipBlanks(const char* text, size_t& p) {
    while (text[p] == ' ')
        ++p;
}

int fail(std::string* message, const char* text) {
    if (message)
        *message = text;
    return 1;
}

double combine(double left, char op, double right) {
    switch (op) {
    case '+':
        return left + right;
    case '-':
        return left - right;
    case '*':
        return left * right;
    default:
        return left / right;
    }
}

} // namespace

int formula_check(const char* text, std::string* message) {
    if (message)
        message->clear();
    int open = 0, close = 0;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (!std::strchr(" ()+-*/0123456789K.", *c))
            return fail(message, "Invalid character");
        open += *c == '(';
        close += *c == ')';
    }
    if (open != close)
        return fail(message, "Missing Bracket");
    return 0;
}

int formula_parse(const char* text, int lastField, Formula& formula, std::string* message) {
    formula.terms.clear();
    if (formula_check(text, message) != 0)
        return 1;
    size_t p = 0;
    char op = '+';
    bool open = false;
    size_t openTerm = 0;
    for (;;) {
        FormulaTerm term;
        term.op = op;
        formula.terms.push_back(term);
        FormulaTerm& t = formula.terms.back();
        const size_t n = formula.terms.size();
        skipBlanks(text, p);
        if (text[p] == '(') {
            // Only one level of brackets: a second one, like a closing one without an opening,
            // is no calculation at all.
            if (open)
                return fail(message, "Invalid calculation");
            t.bracket = '(';
            open = true;
            openTerm = n;
            ++p;
            skipBlanks(text, p);
        }
        if (text[p] == 'K') {
            t.kind = 'K';
            ++p;
            skipBlanks(text, p);
        }
        if (!isDigit(text[p]))
            return fail(message, "Invalid calculation");
        t.value = num_parse(text + p);
        if (t.kind != 'K' && (t.value < 3 || t.value > lastField))
            return fail(message, "Invalid field number");
        while (isDigit(text[p]))
            ++p;
        if (text[p] == '.' && isDigit(text[p + 1])) {
            ++p;
            while (isDigit(text[p]))
                ++p;
        }
        skipBlanks(text, p);
        if (text[p] == ')') {
            if (!open)
                return fail(message, "Invalid calculation");
            // A bracket around one term is no bracket.
            t.bracket = openTerm == n ? ' ' : ')';
            open = false;
            ++p;
            skipBlanks(text, p);
        }
        if (n == static_cast<size_t>(Formula::kMaxTerms))
            return 0;
        const char next = text[p];
        if (next != '+' && next != '-' && next != '*' && next != '/')
            return 0;
        op = next;
        ++p;
    }
}

double formula_evaluate(const Formula& formula, const std::function<double(int field)>& fieldValue) {
    const std::vector<FormulaTerm>& terms = formula.terms;
    auto value = [&](const FormulaTerm& t) {
        return t.kind == 'K' ? t.value : fieldValue(static_cast<int>(t.value));
    };
    double result = 0;
    size_t n = 0;
    while (n < terms.size()) {
        double group = value(terms[n]);
        size_t next = n + 1;
        if (terms[n].bracket == '(') {
            while (next < terms.size()) {
                group = combine(group, terms[next].op, value(terms[next]));
                if (terms[next++].bracket == ')')
                    break;
            }
        }
        result = combine(result, terms[n].op, group);
        n = next;
    }
    if (!std::isfinite(result) || result > 99999999.0 || result < -99999999.0)
        return 0;
    return num_roundCents(result);
}
