#pragma once
// Case changes and case-blind compares that no locale can change. The C library's toupper,
// tolower and strcasecmp follow the locale a Qt program adopts; in a Turkish one they leave 'i'
// and 'I' alone, in a Latin-1 one they fold bytes a UTF-8 text holds. These fold by fixed tables.

#include <string>
#include <string_view>

// Declared only: the header serves code that never includes Qt (whose keywords are macros).
class QString;

// ASCII letters only, every other byte unchanged: codes, keys built by text_zeroPadUpper,
// protocol words and UTF-8 texts, whose multi-byte characters must never be touched.
char text_upperAscii(char c);
char text_lowerAscii(char c);
std::string text_upperAsciiCopy(std::string_view text);
std::string text_lowerAsciiCopy(std::string_view text);

// The letters of the Windows ANSI code page (1252) by its own table: the ASCII letters, the
// accented letters 0xC0-0xFE (but for the signs × and ÷) and Š, Œ, Ž, Ÿ. ß, µ, ª and º have no
// partner in the code page and stay as they are. For record text fields and names.
char text_upperLetter(char c);
char text_lowerLetter(char c);
std::string text_upperCopy(std::string_view text);
std::string text_lowerCopy(std::string_view text);

// Compares as strcasecmp does, by the code page's table: both texts' letters in lower case, the
// bytes unsigned; below zero, zero or above zero.
int text_compareNoCase(std::string_view a, std::string_view b);
bool text_equalNoCase(std::string_view a, std::string_view b);
bool text_startsWithNoCase(std::string_view text, std::string_view prefix);
bool text_endsWithNoCase(std::string_view text, std::string_view end);

// The same letters in a QString (a UTF-8 text read as one): the characters the code page holds
// change case by its table; every other character (İ, ı, ß, µ, other scripts) stays, so a text
// keeps its length and everything it holds can still be written in the code page.
QString text_upperQt(const QString& text);
QString text_lowerQt(const QString& text);
int text_compareNoCaseQt(const QString& a, const QString& b);
