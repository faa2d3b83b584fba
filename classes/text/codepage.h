#pragma once
// Conversions between the single-byte code pages of the data: the files' OEM code page (850)
// and the Windows ANSI code page (1252).

#include <string>

// The text with every byte of code page 850 turned into its Windows-1252 byte; a character
// that code page 1252 lacks (the box-drawing characters) becomes '?'. ASCII is unchanged.
std::string text_oemToAnsi(const std::string& text);
// The other way: every Windows-1252 byte that code page 850 has becomes its code page 850 byte;
// one it lacks becomes '?'. ASCII is unchanged, so text_oemToAnsi of the result gives the text
// back for every character both code pages hold.
std::string text_ansiToOem(const std::string& text);
