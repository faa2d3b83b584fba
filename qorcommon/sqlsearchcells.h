#pragma once
// What the table providers of the SQL search show in their cells beyond a field's own text:
// telephone lists, the later of two dates, balances and roll lengths.

#include <string>
#include <vector>

// The numbers that are not empty; three or four: the first two joined by a blank and the rest
// by "<br>", fewer: all by "<br>".
std::string sqlcell_phones(const std::vector<std::string>& numbers);

// The later of two dates (MMDDYY, decade letter allowed), the second taken when the first is
// empty or not a date; empty when neither is a date.
std::string sqlcell_laterDate(const std::string& first, const std::string& second);

// An amount in cents shown in dollars by the picture "#,###,###.##"; empty when it shows no
// cent. negative is set when the dollars are below -0.01.
std::string sqlcell_balance(double cents, bool* negative);

// A quantity written as feet, a point and inches ("5.06", "5.6": 5 feet 6 inches) in decimal
// feet with up to four decimals.
std::string sqlcell_feetInches(double value);

// "%.4f" without trailing zeros and a bare point.
std::string sqlcell_trimmed(double value);

// The text's digits only.
std::string sqlcell_digits(const std::string& text);
