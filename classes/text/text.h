#pragma once
// Text helpers on NUL-terminated single-byte texts in buffers owned by the caller. Case changes
// touch only the ASCII letters. Helpers that lengthen a text in place need a buffer of the
// width plus one byte.

#include <cstddef>
#include <string>
#include <string_view>

// Removes trailing blanks (' ' only); returns the text.
char* text_trimRight(char* text);
// A copy of the text without its trailing blanks (' ' only).
std::string text_trimmedRight(std::string_view text);
// Removes leading blanks.
void text_trimLeft(char* text);
char* text_toUpper(char* text);
char* text_toLower(char* text);
// Appends the fill character until the text is width characters long.
void text_padRight(char* text, int width, char fill);
// Upper-cases, removes trailing blanks and right-aligns the text in exactly width characters,
// filling with '0' on the left. A longer text is cut to its first width characters.
void text_zeroPadUpper(char* text, int width);
// The same on a copy of the text's first width characters.
std::string text_zeroPaddedUpper(std::string_view text, int width);
inline void text_zeroPad5(char* text) {
    text_zeroPadUpper(text, 5);
}
// Clears a secret's bytes before its memory is given back.
void text_wipe(std::string& secret);
// Keeps only the digits '0'-'9', in their order.
void text_keepDigits(char* text);
// Replaces the first limit occurrences of from by to (limit 0: all).
void text_replaceChar(char* text, char from, char to, int limit);
// A copy of the text (at most 127 characters) in a shared buffer with every blank turned into
// '_'.
const char* text_blanksToUnderscores(const char* text);
// Splits a person's name into surname and given name. The name loses its trailing blanks in
// place; last and first must each hold as many bytes as the name.
void text_splitName(char* name, char* last, char* first);
// The position after the leading '0' characters (the end of the text when it holds only zeros).
const char* text_skipLeadingZeros(const char* text);
inline char* text_skipLeadingZeros(char* text) {
    return const_cast<char*>(text_skipLeadingZeros(static_cast<const char*>(text)));
}

// 1-based position of the first match of the pattern in the text at or after the 1-based start,
// 0 when none. Besides equal characters, '?' matches any character, '*' any character from '!'
// upwards, '#' a digit and '!' any character from 'A' to 'z'. An empty pattern matches at the
// start.
int text_findPattern(const char* pattern, const char* text, int start);
// 1 when the text is not empty and holds only the digits '0' to '9', else 0.
int text_isDigits(const char* text);

// Copies at most size - 1 characters and a NUL (nothing when size is 0); returns the length of
// the source.
int text_copyBounded(char* dest, const char* source, int size);
// Appends as much of the text as the buffer of size bytes holds, always terminated; returns the
// length the whole result would have. A buffer without a NUL within size bytes is left alone
// and the result is size plus the text's length.
int text_appendBounded(char* buffer, const char* text, int size);

// Slots of text_splitFields: 81 bytes each, at most 80 characters.
constexpr int kTextFieldSlot = 81;
// Splits the text at the delimiter into consecutive slots of fields, at most maxFields of them
// (the caller's slot count); a run of delimiters counts as one, trailing ones give no empty
// field, a leading one gives an empty first field. A field longer than 80 characters is cut.
// count receives the number of fields; a NUL delimiter is refused (no fields).
void text_splitFields(const char* text, char delimiter, int* count, char* fields, int maxFields);
// Splits a "city, province" line: at the first comma, else at the last blank; without either
// the whole line is the province. Both parts lose their surrounding blanks and the province
// its points. The text loses its trailing blanks in place; city and province must each hold as
// many bytes as the text.
void addr_splitCityProvince(char* text, char* city, char* province);
// Takes a telephone number apart by its digits: a 7-digit number gets the area code in front
// ("000" when the given area code is empty), digits past the 10th are the extension. areaCode
// holds 4 bytes and comes in with the default area code; number at least 8, extension as many
// as the text.
void phone_split(const char* text, char* areaCode, char* number, char* extension);
