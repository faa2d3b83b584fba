/*
 * Turns stored field texts into what a user sees and back, and reads shown dates and times as
 * seconds. type_cellDisplay and type_cellStored pick the conversion by type letter and hand the
 * work to the other type_ functions, which can also be called alone. Where a number must be
 * rewritten, leadingValue reads it and fixed writes it, neither following the locale.
 * type_parseMoment drives parseDate and parseTime over one position that moves only when a part
 * was read in full. No state lasts between calls.
 */
#include "typeformat.h"

#include "datetext.h"
#include "numtext.h"
#include "text.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of the number the text starts with, as the C library's atof reads it after the
// number characters were kept, but independent of the process's locale.
double leadingValue(std::string_view text) {
    double value = 0.0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a leading '-' but not a '+', so the plus is stepped over.
    if (!text.empty() && (text[0] == '+'))
        ++first;
    // The fixed format reads no exponent, and text after the number is ignored, so "12-3" reads as
    // 12. No number, or one out of range, gives 0.
    auto result = std::from_chars(first, last, value, std::chars_format::fixed);
    return result.ec == std::errc() ? value : 0.0;
}

// The buffer holds the largest double, 309 digits before the point, with room for several hundred
// decimals; a result that doesn't fit gives an empty text.
std::string fixed(double value, int decimals) {
    char buffer[1024];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

// Money with two decimals always goes through the one cent rounding.
std::string cents2(double value) {
    return fixed(num_roundCents(value), 2);
}

// A run of digits at pos (one to maxCount of them); pos moves past it.
bool readNumber(std::string_view text, size_t* pos, size_t maxCount, int* value, size_t* count) {
    // Stopping at maxCount, at most 4 here, keeps the value within int and leaves surplus digits
    // in place, so the caller's next separator test fails on them. Without a digit pos stays put.
    size_t start = *pos;
    int v = 0;
    while (*pos < text.size() && isDigit(text[*pos]) && *pos - start < maxCount)
        v = v * 10 + (text[(*pos)++] - '0');
    *count = *pos - start;
    *value = v;
    return *count > 0;
}

int fullYear(int year, size_t digits) {
    if (digits > 2)
        return year;
    return year >= 80 ? 1900 + year : 2000 + year;
}

bool leapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool validDay(int year, int month, int day) {
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    int length = lengths[month - 1] + (month == 2 && leapYear(year) ? 1 : 0);
    return day <= length;
}

// Days since 1 January 1970 of a proleptic Gregorian date.
long long civilDays(int year, int month, int day) {
    // Years run from March here, so January and February belong to the year before and a leap day
    // falls last. For 1 January 1970 the year becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 is 0.
    year -= month <= 2;
    long long era = (year >= 0 ? year : year - 399) / 400;
    long long yoe = year - era * 400;
    long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Works on a copy of the position and writes pos and days only after validDay agrees, so after a
// failed try the caller can read a time from the same place. The digit count of the first number
// and the character after it choose the form.
bool parseDate(std::string_view text, size_t* pos, long long* days) {
    size_t p = *pos;
    int a = 0, b = 0, c = 0;
    size_t na = 0, nb = 0, nc = 0;
    if (!readNumber(text, &p, 4, &a, &na))
        return false;
    int year = 0, month = 0, day = 0;
    if (na <= 2 && p < text.size() && text[p] == '-') {
        // DD-Mon-YY or DD-Mon-YYYY
        if (p + 5 > text.size() || text[p + 4] != '-')
            return false;
        month = type_monthNumber(text.substr(p + 1, 3));
        // Steps over "-Mon-": in "05-Mar-24" p goes from 2 to 7, the first digit of the year.
        p += 5;
        if (month == 0 || !readNumber(text, &p, 4, &c, &nc) || (nc != 2 && nc != 4))
            return false;
        day = a;
        year = fullYear(c, nc);
    } else if (na <= 2 && p < text.size() && text[p] == '/') {
        ++p;
        if (!readNumber(text, &p, 2, &b, &nb) || p >= text.size() || text[p] != '/')
            return false;
        ++p;
        if (!readNumber(text, &p, 4, &c, &nc) || (nc != 2 && nc != 4))
            return false;
        month = a;
        day = b;
        year = fullYear(c, nc);
    } else if (na == 4 && p < text.size() && text[p] == '-') {
        ++p;
        if (!readNumber(text, &p, 2, &b, &nb) || p >= text.size() || text[p] != '-')
            return false;
        ++p;
        if (!readNumber(text, &p, 2, &c, &nc))
            return false;
        year = a;
        month = b;
        day = c;
    } else {
        return false;
    }
    if (!validDay(year, month, day))
        return false;
    *days = civilDays(year, month, day);
    *pos = p;
    return true;
}

bool parseTime(std::string_view text, size_t* pos, int* seconds) {
    size_t p = *pos;
    int h = 0, m = 0, s = 0;
    size_t n = 0;
    if (!readNumber(text, &p, 2, &h, &n) || p >= text.size() || text[p] != ':')
        return false;
    ++p;
    if (!readNumber(text, &p, 2, &m, &n) || n != 2)
        return false;
    if (p < text.size() && text[p] == ':') {
        ++p;
        if (!readNumber(text, &p, 2, &s, &n) || n != 2)
            return false;
    }
    // Blanks are passed with q alone; p follows only when am or pm is found, so blanks without it
    // stay for the caller.
    size_t q = p;
    while (q < text.size() && text[q] == ' ')
        ++q;
    if (q + 2 <= text.size()) {
        char a = static_cast<char>(text[q] | 0x20), b = static_cast<char>(text[q + 1] | 0x20);
        if ((a == 'a' || a == 'p') && b == 'm') {
            if (h < 1 || h > 12)
                return false;
            // 12 am becomes 0, 12 pm stays 12 and 1 pm becomes 13.
            h = h % 12 + (a == 'p' ? 12 : 0);
            p = q + 2;
        }
    }
    if (h > 23 || m > 59 || s > 59)
        return false;
    *seconds = h * 3600 + m * 60 + s;
    *pos = p;
    return true;
}

} // namespace

std::string type_keepNumberChars(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c == '-' || c == '.' || isDigit(c))
            out += c;
    return out;
}

std::string type_dropLeadingZeros(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == '0')
        ++i;
    return std::string(text.substr(i));
}

std::string type_zeroPadStored(std::string_view text, int width) {
    std::string value = text_trimmedRight(text);
    if (width <= 0)
        return value;
    if (static_cast<int>(value.size()) < width)
        value.insert(0, static_cast<size_t>(width) - value.size(), '0');
    // The text is at least width long by now, so the index stays in range. "42" with width 5 gives
    // "00042", while "000" becomes all zeros and so empty.
    for (int i = 0; i < width; ++i)
        if (value[static_cast<size_t>(i)] != '0')
            return value;
    return "";
}

std::string type_numberDisplay(std::string_view text, int decimals, bool cents, bool keepEmpty) {
    std::string number = type_keepNumberChars(text);
    size_t point = number.find('.');
    size_t after = point == std::string::npos ? 0 : number.size() - point - 1;
    // Only surplus decimals cause a rewrite: with 2 decimals "1.239" becomes "1.24" while "1.5"
    // stays "1.5". Negative decimals switch it off.
    if (decimals >= 0 && point != std::string::npos && after > static_cast<size_t>(decimals)) {
        double value = leadingValue(number);
        number = cents && decimals == 2 ? cents2(value) : fixed(value, decimals);
    }
    if (number.empty() && !keepEmpty)
        number = "0";
    return number;
}

std::string type_accountDigits(std::string_view text, bool nonDigitsToZero) {
    // The seven added zeros give a full seven characters even for an empty text. "12-3" gives
    // "12-3000", or "1203000" with nonDigitsToZero.
    std::string digits = (type_keepNumberChars(text) + "0000000").substr(0, 7);
    if (nonDigitsToZero)
        for (char& c : digits)
            if (!isDigit(c))
                c = '0';
    return digits;
}

std::string type_accountDisplay(std::string_view sevenDigits) {
    std::string digits(sevenDigits.substr(0, 7));
    if (digits.size() < 7)
        digits.append(7 - digits.size(), '0');
    return digits.substr(0, 4) + "-" + digits.substr(4, 3);
}

std::string type_accountStored(std::string_view shown) {
    std::string out;
    for (char c : shown)
        if (c != '-')
            out += c;
    return out;
}

std::string type_moneyTwoDecimals(std::string_view text) {
    std::string number = type_keepNumberChars(text);
    double value = leadingValue(number);
    if (value == 0.0)
        return "0.00";
    size_t point = number.find('.');
    // A nonzero text with two or more decimals is returned as it is: "12.5" becomes "12.50",
    // "1.239" stays.
    if (point == std::string::npos || number.size() - point - 1 <= 1)
        return cents2(value);
    return number;
}

std::string type_centsToMoney(std::string_view number) {
    if (number.find('.') != std::string_view::npos)
        return std::string(number);
    return cents2(leadingValue(number) * 0.01);
}

std::string type_dateDisplay(std::string_view mmddyy) {
    std::string date(mmddyy);
    char out[16];
    if (date.size() != 6 || !date_toDisplay(date.c_str(), out, sizeof out))
        return "";
    return out;
}

std::string type_dateDecadeLetter(std::string_view mmddyy, bool birthDatePivot) {
    std::string date(mmddyy);
    // Adding 17 takes '0' to 'A' and '7' to 'H', so "030524" becomes "0305C4". A letter already
    // there fails the digit test and is left alone.
    if (date.size() >= 5 && isDigit(date[4]) && date[4] < (birthDatePivot ? '2' : '8'))
        date[4] = static_cast<char>(date[4] + 17);
    return date;
}

std::string type_dateDigits(std::string_view mmddyy) {
    std::string date(mmddyy);
    if (date.size() >= 5 && date[4] >= 'A' && date[4] <= 'J')
        date[4] = static_cast<char>(date[4] - 17);
    return date;
}

int type_monthNumber(std::string_view name) {
    for (int month = 1; month <= 12; ++month)
        if (name == date_monthName(month))
            return month;
    return 0;
}

std::string type_dateStored(std::string_view shown) {
    std::string text = text_trimmedRight(shown);
    if (text.empty())
        return "";
    int day = 0;
    for (size_t i = 0; i < 2 && i < text.size() && isDigit(text[i]); ++i)
        day = day * 10 + (text[i] - '0');
    // The month is read from fixed places, so the day must be written with two digits:
    // "05-Mar-2024" gives 5, 3 and 2024, stored as "0305C4".
    int month = text.size() >= 6 ? type_monthNumber(std::string_view(text).substr(3, 3)) : 0;
    int year = 0;
    size_t first = text.find('-');
    size_t second = first == std::string::npos ? first : text.find('-', first + 1);
    if (second != std::string::npos)
        for (size_t i = second + 1; i < text.size() && isDigit(text[i]); ++i) {
            // No year has more than four digits; the field has room for six characters only.
            if (i - second > 4)
                return "";
            year = year * 10 + (text[i] - '0');
        }
    // A four-digit year still gives the six characters of the field.
    char out[16];
    std::snprintf(out, sizeof out, "%02d%02d%02d", month % 100, day % 100, year % 100);
    return type_dateDecadeLetter(out, false);
}

// A date alone counts as midnight and a time alone as day 0. "01/02/1970 1:00 am" gives 1 * 86400
// + 3600 = 90000. The result is written only on success.
bool type_parseMoment(std::string_view text, long long* seconds) {
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    long long days = 0;
    int time = 0;
    bool haveDate = parseDate(text, &pos, &days);
    if (haveDate) {
        size_t p = pos;
        while (p < text.size() && text[p] == ' ')
            ++p;
        // A blank must separate date and time. If no time can be read, pos stays and the test for
        // leftover text below refuses the whole.
        if (p > pos && parseTime(text, &p, &time))
            pos = p;
    } else if (!parseTime(text, &pos, &time)) {
        return false;
    }
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos != text.size())
        return false;
    *seconds = days * 86400 + time;
    return true;
}

std::string type_cellDisplay(std::string_view input, int type, int /*width*/, const char* picture) {
    std::string text = text_trimmedRight(input);
    bool hasPicture = picture != nullptr && picture[0] != '\0';
    switch (type) {
    case 'A':
        text = type_dropLeadingZeros(text);
        break;
    case 'B':
        text = type_numberDisplay(text, -1, false, false);
        break;
    case 'C': {
        text = type_numberDisplay(text, -1, false, false);
        // A text without any digit also reads as zero; the picture, if there is one, then decides
        // how zero looks.
        double value = leadingValue(text);
        if (value != 0.0) {
            // Every digit stays, whatever the column's width: a cut amount would read back as
            // another amount, as the input control never lets happen.
            text = type_moneyTwoDecimals(text);
            if (hasPicture)
                text = text_trimmedRight(num_formatPicture(picture, leadingValue(text)));
        } else {
            text = hasPicture ? text_trimmedRight(num_formatPicture(picture, 0.0)) : "0.00";
        }
        break;
    }
    case 'E':
        text = type_accountDisplay(type_accountDigits(text, false));
        break;
    case 'G':
        text = type_dateDisplay(text);
        break;
    // Types without a case, such as '@', 'D' and 'H', lose just their trailing blanks.
    default:
        break;
    }
    return text_trimmedRight(text);
}

// Turns the shown forms of 'A', 'E' and 'G' back; 'B' and 'C' are returned as shown, with whatever
// a picture added. The width matters only to 'A', where "42" in 5 characters gives "00042" again.
std::string type_cellStored(std::string_view shown, int type, int width) {
    switch (type) {
    case 'A':
        return type_zeroPadStored(shown, width);
    case 'E':
        return type_accountStored(shown);
    case 'G':
        return type_dateStored(shown);
    default:
        return std::string(shown);
    }
}
