/*
 * Converts numbers to text and back with '.' as the decimal point in any locale, through to_chars,
 * strtod_l and a locale switch around vsnprintf. The trimmed and picture formats both build on
 * printFixed, which takes its digits from num_fixed and drops the sign of a zero. The picture text
 * lives in one shared string that the next call overwrites.
 */
#include "numtext.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

// Owned here: the shared result of num_formatPicture.
std::string g_pictureText;

// The "C" locale, made once and never freed: the locale-free conversions read it.
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

std::string printFixed(double value, int decimals) {
    std::string text = num_fixed(value, decimals);
    // A value that prints as zero carries no sign.
    if (!text.empty() && text[0] == '-' && text.find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
    return text;
}

} // namespace

double num_roundCents(double* value) {
    double x = *value;
    double i = std::trunc(x);
    double f = x - i;
    // The extra 0.000001 lifts amounts that binary stores just under a half cent. 2.675 is held as
    // slightly less, yet 0.675 + 0.005001 gives 0.680001, which truncates to 68 cents and so 2.68.
    f += (x > 0) ? 0.005001 : -0.005001;
    double c = std::trunc(f * 100.0);
    double r = i + c * 0.01;
    // Also turns a negative zero, as -0.004 would leave, into plain 0.
    if (r > -0.0005 && r < 0.0005) {
        *value = 0.0;
        return 0.0;
    }
    *value = r;
    return r;
}

char* num_formatTrimmed(char* buffer, std::size_t size, double value) {
    if (buffer == nullptr || size == 0)
        return buffer;
    std::string text;
    if (value > -0.00001 && value < 0.00001) {
        text = "0";
    } else {
        text = printFixed(value, 4);
        // An infinity or a failed conversion has no point; without this test its text would be
        // trimmed too, and back() needs a non-empty string. 12.5 goes from "12.5000" to "12.5",
        // and 12 from "12.0000" through "12." to "12".
        if (text.find('.') != std::string::npos) {
            text.erase(text.find_last_not_of('0') + 1);
            if (text.back() == '.')
                text.pop_back();
        }
    }
    std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return buffer;
}

const char* num_formatPicture(const char* pictureText, double value) {
    std::string picture = pictureText ? pictureText : "";
    if (value > -0.000001 && value < 0.000001)
        value = 0.0;
    // Each pass lays the number into the picture; when it does not fit, the picture is loosened
    // and the number printed afresh, since the decimals may have changed.
    for (;;) {
        std::size_t point = picture.find('.');
        int decimals = point == std::string::npos ? 0 : static_cast<int>(picture.size() - point - 1);
        std::string number = printFixed(value, decimals);
        std::string out = picture;
        long p = static_cast<long>(out.size()) - 1;
        long n = static_cast<long>(number.size()) - 1;
        // Goes from right to left. A '#' takes the next character; any other place stays, unless
        // the number is at its sign or point, which overwrites it. In "###,###.##", 1234.5 keeps
        // the comma and gives "  1,234.50", while -123 puts its minus over the comma.
        for (; p >= 0 && n >= 0; --p) {
            if (out[p] == '#' || number[n] == '-' || number[n] == '.')
                out[p] = number[n--];
        }
        // Characters are left over, so the number is too wide. One comma at a time becomes a digit
        // place: "#,###" turns into "#####" and holds 12345.
        if (n >= 0) {
            std::size_t comma = picture.find(',');
            if (comma != std::string::npos) {
                picture[comma] = '#';
                continue;
            }
            if (point != std::string::npos) {
                // Trades the last place for one more digit in front, at the same width: 123.4 does
                // not fit "##.##" but fits "###.#". The point moves right each time until it drops
                // off, so the loop ends.
                picture = ("#" + picture).substr(0, picture.size());
                continue;
            }
            g_pictureText = number;
            return g_pictureText.c_str();
        }
        if (p >= 0) {
            // p is the last place not filled. "**###.##" with 12.5 gives "***12.50".
            char fill =
                (picture.size() >= 2 && picture[0] == picture[1] && picture[0] != '#') ? picture[0] : ' ';
            if (out[0] == '#')
                out[0] = ' ';
            // Starts at 1 so that a leading character other than '#' stays: "$###.##" with 5 gives
            // "$  5.00".
            for (long i = 1; i <= p; ++i)
                out[i] = fill;
        }
        g_pictureText = out;
        return g_pictureText.c_str();
    }
}

double num_feetInchesToFeet(const char* text) {
    if (text == nullptr)
        return 0.0;
    const char* point = strchr(text, '.');
    if (point == nullptr)
        return num_parse(text);
    std::string feet(text, point);
    // The inches are read as a whole number, not as a decimal fraction: "5.1" is 1 inch and "5.10"
    // is 10 inches.
    return num_parse(feet.c_str()) + num_parse(point + 1) * 0.0833333333;
}

std::string num_fixed(double value, int decimals) {
    if (decimals < 0)
        decimals = 6; // as printf takes a negative precision
    // Large enough for any double with the widest precision printf would be asked for.
    char buffer[400];
    // The largest double has 309 digits before the point; with a sign, the point and 40 decimals
    // that makes 351 characters, within the buffer.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                decimals > 40 ? 40 : decimals);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

double num_parse(const char* text, const char** end) {
    if (end)
        *end = text;
    if (text == nullptr)
        return 0.0;
    char* stop = nullptr;
    const double value = strtod_l(text, &stop, cLocale());
    if (end)
        *end = stop;
    return value;
}

std::string num_vprintf(const char* format, va_list args) {
    va_list again;
    // The first vsnprintf uses up args, so a second try needs its own copy.
    va_copy(again, args);
    // Only this thread's conversions switch, and only for this call.
    const locale_t previous = uselocale(cLocale());
    // Most texts fit the first try; only a longer one is formatted a second time.
    char buffer[256];
    // The length returned leaves out the closing NUL, so a text of 256 characters already needs
    // the second try. A negative length, a format error, gives an empty string.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::string text;
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        text.assign(buffer, static_cast<std::size_t>(length));
    } else if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        // The string keeps room for a NUL after its last character, hence size() + 1.
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    uselocale(previous);
    va_end(again);
    return text;
}

std::string num_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = num_vprintf(format, args);
    va_end(args);
    return text;
}

void num_useCNumericLocale() {
    std::setlocale(LC_NUMERIC, "C");
}
