/*
 * Small text helpers that turn raw values into the content of a list cell; an empty string stands
 * for nothing to show.
 */
#include "sqlsearchcells.h"

#include "datetext.h"
#include "numtext.h"

#include <cmath>
#include <cstdlib>

// Blank numbers are dropped first. Two numbers go on two lines; with three, the first two share a
// line and the third goes below.
std::string sqlcell_phones(const std::vector<std::string>& numbers) {
    std::vector<std::string> kept;
    for (const std::string& n : numbers)
        if (n.find_first_not_of(' ') != std::string::npos)
            kept.push_back(n);
    std::string out;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            out += (i == 1 && kept.size() >= 3) ? " " : "<br>";
        out += kept[i];
    }
    return out;
}

// Day number 0 counts as no date, so a real date beats it; equal dates give the first.
std::string sqlcell_laterDate(const std::string& first, const std::string& second) {
    const int a = date_dayNumber(first.c_str());
    const int b = date_dayNumber(second.c_str());
    if (a == 0 && b == 0)
        return "";
    return a >= b ? first : second;
}

// Amounts come in cents: 12345 is formatted as 123.45. The negative flag is set even when the text
// is empty.
std::string sqlcell_balance(double cents, bool* negative) {
    const double dollars = cents * 0.01;
    if (negative)
        *negative = dollars < -0.01;
    // A balance that rounds to no cent shows nothing, as a zero balance does.
    if (std::fabs(num_roundCents(dollars)) < 0.001)
        return "";
    std::string text = num_formatPicture("#,###,###.##", dollars);
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

std::string sqlcell_trimmed(double value) {
    char buffer[64];
    return num_formatTrimmed(buffer, value);
}

// The sign is taken off and put back, so the conversion only sees text without a minus.
std::string sqlcell_feetInches(double value) {
    if (value < 0)
        return "-" + sqlcell_feetInches(-value);
    return sqlcell_trimmed(num_feetInchesToFeet(sqlcell_trimmed(value).c_str()));
}

std::string sqlcell_digits(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}
