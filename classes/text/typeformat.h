#pragma once
// Display and stored forms of values by the field-type letters of the record layouts: '@' text,
// 'A' zero-padded number or identifier, 'B' number, 'C' money, 'D' decimal quantity, 'E' account
// code, 'G' date, 'H' amount in cents. The list control, the typed input and the combo box show
// the display form and hand back the stored form; all take these helpers from here. Texts are
// single-byte, in one code page: the callers convert at their edge.

#include <string>
#include <string_view>

// Every character other than '-', '.' and '0'-'9' removed.
std::string type_keepNumberChars(std::string_view text);
// Leading '0' characters removed (all zeros give an empty text); leading blanks stay.
std::string type_dropLeadingZeros(std::string_view text);
// Trailing blanks dropped, then right-aligned in width characters filled with '0' on the left
// (a longer text is kept whole, nothing is lost); empty when the first width characters are all
// '0'. A width of 0 or less gives the trimmed text.
std::string type_zeroPadStored(std::string_view text, int width);

// A number: the number characters; with decimals of 0 or more, a text with more characters after
// its first point than that is rewritten "%.*f" with that many (two-decimal money, cents set,
// through the one cent rounding); an empty result becomes "0" unless keepEmpty.
std::string type_numberDisplay(std::string_view text, int decimals, bool cents, bool keepEmpty);

// The seven account digits: the number characters of the text, "0000000" appended, the first
// seven kept; with nonDigitsToZero a '-' or '.' among them becomes '0'.
std::string type_accountDigits(std::string_view text, bool nonDigitsToZero);
// The seven digits shown NNNN-NNN.
std::string type_accountDisplay(std::string_view sevenDigits);
// Every '-' removed.
std::string type_accountStored(std::string_view shown);

// Money without a picture: the number characters; a zero value gives "0.00"; a text without a
// point or with at most one digit after it is rewritten "%.2f".
std::string type_moneyTwoDecimals(std::string_view text);
// An amount in cents: a number without a point is the count of cents, written "%.2f" of its
// hundredth; a number with a point stays.
std::string type_centsToMoney(std::string_view number);

// DD-Mon-YY of a six-character date MMDDYY whose year tens may be a decade letter; empty when
// the text is not a valid date (month 1 to 12, day within the month, February 29 days in years
// divisible by 4).
std::string type_dateDisplay(std::string_view mmddyy);
// MMDDYY of a shown DD-Mon-YY, the year's tens written as the decade letter below 80. Month
// names are matched exactly (an unknown one gives month 00). An empty text stays empty; a year
// of more than four digits is refused (an empty text).
std::string type_dateStored(std::string_view shown);
// A date MMDDYY as stored: a year tens digit below '8' (below '2' with the birth-date pivot, which
// puts years 20 to 99 in the 1900s) becomes its decade letter (digit + 17); a letter stays.
std::string type_dateDecadeLetter(std::string_view mmddyy, bool birthDatePivot);
// A date MMDDYY as edited: a decade letter in the year tens turned back into its digit.
std::string type_dateDigits(std::string_view mmddyy);
// The month number of an English three-letter month name, exact case; 0 for any other text.
int type_monthNumber(std::string_view name);

// A moment read from a shown date or time, for ordering: DD-Mon-YY or DD-Mon-YYYY,
// MM/DD/YYYY or MM/DD/YY, YYYY-MM-DD, each optionally followed by a time HH:MM or HH:MM:SS with
// an optional am or pm, or a time alone. Two-digit years follow the date text's rule (80 to 99
// the 1900s, below 80 the 2000s). False when the text is none of these.
bool type_parseMoment(std::string_view text, long long* seconds);

// The display form of a value for a list column of that type, width in characters and number
// picture (empty for none), from its stored form with trailing blanks already removed. An amount
// keeps every digit, however narrow its column.
std::string type_cellDisplay(std::string_view text, int type, int width, const char* picture);
// The stored form of a shown value for a list column of that type and width.
std::string type_cellStored(std::string_view shown, int type, int width);
