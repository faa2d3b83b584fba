/*
 * Helpers for text in char arrays: trimming, padding, folding, searching and splitting it into
 * names, fields, addresses and phone parts. Most work in place, and only the bounded copy and
 * append take a buffer size; elsewhere the caller must provide the room. A blank is the space
 * character alone, and letters and digits are compared by range, so the locale has no influence.
 * The splitters for names and cities share copyTrimmed, and text_blanksToUnderscores returns a
 * buffer shared by all its callers.
 */
#include "text.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Owned here: the shared result of text_blanksToUnderscores.
char g_underscored[128];

// Copies the characters [from, to) into dest without leading and trailing blanks.
void copyTrimmed(char* dest, const char* from, const char* to) {
    while (from < to && *from == ' ')
        ++from;
    while (to > from && to[-1] == ' ')
        --to;
    size_t length = static_cast<size_t>(to - from);
    // memmove lets dest overlap the source. dest needs room for the trimmed length and a
    // terminator.
    memmove(dest, from, length);
    dest[length] = '\0';
}

// Compares one character of text_findPattern's pattern: '?', '*', '#' and '!' stand for classes
// and can't be searched for literally, any other character matches itself.
bool matches(char patternChar, char textChar) {
    // As a signed char a byte like \xe9 would be negative and fail the '*' test.
    unsigned char t = static_cast<unsigned char>(textChar);
    switch (patternChar) {
    case '?':
        return true;
    case '*':
        return t >= '!';
    case '#':
        return isDigit(textChar);
    // The range also takes in the six signs between 'Z' and 'a', such as '[' and '_'.
    case '!':
        return t >= 'A' && t <= 'z';
    default:
        return patternChar == textChar;
    }
}

} // namespace

// Returns its argument, null included, so that calls can be nested as in text_zeroPadUpper.
char* text_trimRight(char* text) {
    if (text == nullptr)
        return text;
    size_t length = strlen(text);
    while (length > 0 && text[length - 1] == ' ')
        text[--length] = '\0';
    return text;
}

std::string text_trimmedRight(std::string_view text) {
    size_t length = text.size();
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return std::string(text.substr(0, length));
}

void text_trimLeft(char* text) {
    if (text == nullptr)
        return;
    size_t skip = strspn(text, " ");
    // The + 1 moves the terminator along with the text.
    if (skip > 0)
        memmove(text, text + skip, strlen(text + skip) + 1);
}

char* text_toUpper(char* text) {
    for (char* p = text; p != nullptr && *p != '\0'; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
    return text;
}

char* text_toLower(char* text) {
    for (char* p = text; p != nullptr && *p != '\0'; ++p)
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p - 'A' + 'a');
    return text;
}

// The buffer needs at least width + 1 bytes. Longer text is left as it is, not cut.
void text_padRight(char* text, int width, char fill) {
    if (text == nullptr)
        return;
    size_t length = strlen(text);
    // Compared as signed values, so a negative width adds nothing instead of turning into a huge
    // one.
    while (static_cast<long>(length) < width)
        text[length++] = fill;
    text[length] = '\0';
}

// The buffer needs width + 1 bytes even for a short text. "ab" at width 5 moves up by 3 and gets
// three zeros in front: "000AB". Longer text keeps its first width characters, and a negative
// width counts as 0.
void text_zeroPadUpper(char* text, int width) {
    if (text == nullptr)
        return;
    if (width < 0)
        width = 0;
    text_toUpper(text_trimRight(text));
    size_t length = strlen(text);
    size_t w = static_cast<size_t>(width);
    if (length >= w) {
        text[w] = '\0';
        return;
    }
    // The text must move before the zeros are written, or they would overwrite its beginning.
    memmove(text + (w - length), text, length);
    memset(text, '0', w - length);
    text[w] = '\0';
}

std::string text_zeroPaddedUpper(std::string_view text, int width) {
    const size_t w = static_cast<size_t>(width < 0 ? 0 : width);
    // Stops at a NUL inside the view, or at w if there is none. The cut comes before the trimming,
    // so "ab  cd" at width 4 gives "00AB".
    std::string padded(text.substr(0, std::min(w, text.find('\0'))));
    // One byte more than the width, for the terminator that text_zeroPadUpper puts at index w; the
    // later resize takes it off again.
    padded.resize(w + 1, '\0');
    text_zeroPadUpper(padded.data(), static_cast<int>(w));
    padded.resize(strlen(padded.c_str()));
    return padded;
}

void text_wipe(std::string& secret) {
    // Has to come before clear, after which begin and end enclose nothing to overwrite.
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

// Works in place because the write position never gets ahead of the read position.
void text_keepDigits(char* text) {
    if (text == nullptr)
        return;
    char* out = text;
    for (const char* p = text; *p != '\0'; ++p)
        if (isDigit(*p))
            *out++ = *p;
    *out = '\0';
}

// Changes the first limit matches from the left; a limit of 0 or less changes them all.
void text_replaceChar(char* text, char from, char to, int limit) {
    if (text == nullptr || from == to)
        return;
    int done = 0;
    for (char* p = text; *p != '\0'; ++p) {
        if (*p != from)
            continue;
        *p = to;
        if (limit > 0 && ++done >= limit)
            return;
    }
}

// The result is valid until the next call, which overwrites it, so two results can't be used side
// by side. Text beyond 127 characters is cut, and null gives an empty string.
const char* text_blanksToUnderscores(const char* text) {
    text_copyBounded(g_underscored, text ? text : "", sizeof g_underscored);
    text_replaceChar(g_underscored, ' ', '_', 0);
    return g_underscored;
}

// Trims name in place. last and first must each have room for the whole name, as either may
// receive nearly all of it.
void text_splitName(char* name, char* last, char* first) {
    text_trimRight(name);
    size_t length = strlen(name);
    const char* end = name + length;
    // The search starts at the second character; the length check keeps that start inside an empty
    // name.
    const char* separator = length > 1 ? strpbrk(name + 1, " ,") : nullptr;
    if (separator == nullptr || separator == name + 1) {
        copyTrimmed(last, name, end);
        first[0] = '\0';
        return;
    }
    // A comma means that the last name comes first: "Smith, John" and "John Smith" give the same
    // parts.
    if (strchr(name, ',') != nullptr) {
        copyTrimmed(last, name, separator);
        copyTrimmed(first, separator + 1, end);
    } else {
        copyTrimmed(first, name, separator);
        copyTrimmed(last, separator + 1, end);
    }
}

// The result points into text and shares its lifetime. "000" gives a pointer to the terminator,
// that is an empty string and not "0".
const char* text_skipLeadingZeros(const char* text) {
    if (text == nullptr)
        return text;
    while (*text == '0')
        ++text;
    return text;
}

// Tries each position from start on and returns the first match counted from 1, or 0 for none. A
// start below 1 counts as 1.
int text_findPattern(const char* pattern, const char* text, int start) {
    if (pattern == nullptr || text == nullptr)
        return 0;
    if (start < 1)
        start = 1;
    long textLength = static_cast<long>(strlen(text));
    long patternLength = static_cast<long>(strlen(pattern));
    // A start just behind the last character is still allowed, so an empty pattern matches there:
    // "" in "" gives 1.
    if (start - 1 > textLength)
        return 0;
    // The bound keeps text[at + i] within the text, and a pattern longer than the text never
    // enters the loop.
    for (long at = start - 1; at + patternLength <= textLength; ++at) {
        long i = 0;
        while (i < patternLength && matches(pattern[i], text[at + i]))
            ++i;
        if (i == patternLength)
            return static_cast<int>(at + 1);
    }
    return 0;
}

// Copies at most size - 1 characters and returns the full length of source, so a result of size or
// more means it was cut. A null source counts as empty.
int text_copyBounded(char* dest, const char* source, int size) {
    if (source == nullptr)
        source = "";
    size_t length = strlen(source);
    if (size <= 0 || dest == nullptr)
        return static_cast<int>(length);
    size_t n = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
    memmove(dest, source, n);
    dest[n] = '\0';
    return static_cast<int>(length);
}

int text_appendBounded(char* buffer, const char* text, int size) {
    if (text == nullptr)
        text = "";
    size_t textLength = strlen(text);
    // Without a usable buffer nothing is written, and the answer counts a null buffer as already
    // full.
    if (size <= 0 || buffer == nullptr)
        return static_cast<int>(textLength) + (size > 0 ? size : 0);
    // strnlen stops at size, so a buffer without a terminator is not read beyond its end; it is
    // then left untouched.
    size_t used = strnlen(buffer, static_cast<size_t>(size));
    if (used == static_cast<size_t>(size))
        return size + static_cast<int>(textLength);
    size_t room = static_cast<size_t>(size) - used - 1;
    size_t n = textLength < room ? textLength : room;
    memmove(buffer + used, text, n);
    buffer[used + n] = '\0';
    return static_cast<int>(used + textLength);
}

// fields is one block of maxFields slots, each kTextFieldSlot bytes long, so field i starts at i *
// kTextFieldSlot.
void text_splitFields(const char* text, char delimiter, int* count, char* fields, int maxFields) {
    int n = 0;
    // The end of the text is no delimiter: a NUL one would run on past it.
    const char* p = text && delimiter != '\0' ? text : "";
    while (*p && n < maxFields) {
        char* slot = fields + static_cast<std::ptrdiff_t>(n) * kTextFieldSlot;
        int length = 0;
        // Characters beyond the slot's size are skipped but still consumed, so the next field
        // starts in the right place.
        while (*p && *p != delimiter) {
            if (length < kTextFieldSlot - 1)
                slot[length++] = *p;
            ++p;
        }
        slot[length] = '\0';
        ++n;
        // Swallows the whole run of delimiters: "a;;b;" gives "a" and "b". One at the start is met
        // by the loop above instead and makes an empty field.
        while (*p == delimiter)
            ++p;
    }
    if (count)
        *count = n;
}


void addr_splitCityProvince(char* text, char* city, char* province) {
    text_trimRight(text);
    char* end = text + std::strlen(text);
    char* split = std::strchr(text, ',');
    if (!split) {
        // Without a comma, walks back from the end to the last blank, so only the last word
        // becomes the province.
        for (char* p = end; p > text; --p)
            if (p[-1] == ' ' || p[-1] == ',') {
                split = p - 1;
                break;
            }
    }
    if (!split) {
        city[0] = '\0';
        copyTrimmed(province, text, end);
    } else {
        copyTrimmed(city, text, split);
        copyTrimmed(province, split + 1, end);
    }
    // Drops the dots in place, "S.K." becoming "SK".
    char* out = province;
    for (const char* p = province; *p; ++p)
        if (*p != '.')
            *out++ = *p;
    *out = '\0';
}

// areaCode must hold a terminated string on entry, as it serves as the default, and have room for
// three digits and a terminator. All other characters are ignored, so the digits alone decide the
// split.
void phone_split(const char* text, char* areaCode, char* number, char* extension) {
    if (areaCode[0] == '\0')
        std::strcpy(areaCode, "000");
    number[0] = '\0';
    extension[0] = '\0';
    std::string digits;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    // A local number borrows the area code, so 5551234 with 306 becomes 3065551234 and takes the
    // same path as a full one.
    if (digits.size() == 7)
        digits = std::string(areaCode, std::min<std::size_t>(std::strlen(areaCode), 3)) + digits;
    // The extension is copied before the digits are cut to ten, or it would be lost.
    if (digits.size() > 10) {
        std::strcpy(extension, digits.c_str() + 10);
        digits.resize(10);
    }
    if (digits.size() > 3)
        std::strcpy(number, digits.c_str() + 3);
    // Written back in every case: a text without digits empties the area code, even the "000" set
    // above.
    std::string area = digits.substr(0, 3);
    std::strcpy(areaCode, area.c_str());
}

// An empty or null text counts as not numeric, and so does one with a sign or a blank.
int text_isDigits(const char* text) {
    if (!text || !*text)
        return 0;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return 0;
    return 1;
}
