/*
 * Writes a worksheet as a sequence of binary records, each a two-byte type, a two-byte body length
 * and the body, low byte first. xls_startFile opens the file and writes the fixed header, labels
 * and numbers follow as cells, and xls_endFile adds the trailer and closes. All of them share the
 * spreadsheet state in g_reportOutput: its stream, the current row and column, and the flag for
 * the first cell. Callers set row and column, as nothing here moves them.
 */
#include "xls.h"

#include "codepage.h"
#include "report.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

SpreadsheetState& sheet() {
    return g_reportOutput.spreadsheet;
}

// Low byte first: 300, or 0x012C, goes out as 2C 01.
void putWord(int value) {
    xls_putByte(value & 0xFF);
    xls_putByte((value >> 8) & 0xFF);
}

void putDouble(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        xls_putByte(static_cast<int>((bits >> (8 * i)) & 0xFF));
}

void putFormat(const char* text) {
    std::size_t length = std::strlen(text);
    putWord(0x001E);
    putWord(static_cast<int>(length + 1));
    xls_putByte(static_cast<int>(length));
    for (std::size_t i = 0; i < length; ++i)
        xls_putByte(static_cast<unsigned char>(text[i]));
}

// Row and column of a cell, then its attributes.
void putCellPosition() {
    putWord(sheet().row);
    xls_putByte(sheet().column & 0xFF);
    xls_putHex("00400000");
}

// The sheet's extent and its first row go before the first cell of any kind.
void startCells() {
    if (!sheet().firstCell)
        return;
    xls_putHex("0000 0800 0000 0100 0000 0100");            // DIMENSIONS: rows 0-1, columns 0-1
    xls_putHex("0800 0D00 0000 0000 0100 FF80 0000000000"); // ROW 0
    sheet().firstCell = 0;
}

const char* const kFormats[24] = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "\"$\"#,##0_);\\(\"$\"#,##0\\)",
    "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)",
    "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)",
    "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)",
    "0%",
    "0.00%",
    "0.00E+00",
    "m/d/yy",
    "d\\-mmm\\-yy",
    "d\\-mmm",
    "mmm\\-yy",
    "h:mm\\ AM/PM",
    "h:mm:ss\\ AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yy\\ h:mm",
    "##0.0E+0",
    "mm:ss",
    "@",
};

} // namespace

// Every byte of the file passes through here, and without an open stream it is dropped.
void xls_putByte(int byte) {
    if (sheet().stream)
        std::fputc(byte & 0xFF, sheet().stream);
}

int xls_hexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    // An invalid digit still yields a value, so the byte count of a template stays right.
    std::printf("invalid hex digit %c\n", digit);
    return 0;
}

void xls_putHex(const char* hexText) {
    // Blanks only group the templates' bytes for the reader.
    std::string digits;
    for (const char* p = hexText; *p; ++p)
        if (*p != ' ')
            digits += *p;
    // Two digits make a byte, "1E" giving 1 * 16 + 14 = 30; an odd last digit is ignored.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        xls_putByte(xls_hexDigitValue(digits[i]) * 16 + xls_hexDigitValue(digits[i + 1]));
}

void xls_startFile(const char* name) {
    SpreadsheetState& s = sheet();
    s.firstCell = 1;
    // If opening fails the stream stays null, and later cell, width and end calls write nothing.
    s.stream = std::fopen(name, "wb");
    if (!s.stream)
        return;
    xls_putHex("0900 0400 07001000");                 // BOF: version 7, worksheet
    xls_putHex("0B02 0C00 610200000000010089020000"); // INDEX
    xls_putHex("4200 0200 0180");                     // CODEPAGE
    xls_putHex("0D00 0200 0100");                     // CALCMODE automatic
    xls_putHex("0C00 0200 6400");                     // CALCCOUNT 100
    xls_putHex("0F00 0200 0100");                     // REFMODE A1
    xls_putHex("1100 0200 0000");                     // ITERATION
    // Just the record's head: the length 0800 promises eight bytes, which putDouble must supply
    // right after. The margins below work the same way.
    xls_putHex("1000 0800");                          // DELTA
    putDouble(0.001);
    xls_putHex("0E00 0200 0100"); // PRECISION
    xls_putHex("2200 0200 0000"); // DATEMODE 1900
    xls_putHex("2A00 0200 0000"); // PRINTHEADERS
    xls_putHex("2B00 0200 0000"); // PRINTGRIDLINES
    xls_putHex("2500 0200 FF80"); // DEFAULTROWHEIGHT
    for (int i = 0; i < 4; ++i) {
        // The length 0C00 covers these five bytes and the seven letters of the name. The height
        // C800 is 200 twentieths of a point.
        xls_putHex("3100 0C00 C800 0000 07"); // FONT: 10 points, plain
        xls_putHex("436F7572696572");         // "Courier"
        xls_putHex("4500 0200 FF7F");         // FONTCOLOR automatic
    }
    xls_putHex("1400 0000"); // HEADER
    xls_putHex("1500 0000"); // FOOTER
    xls_putHex("2600 0800"); // LEFTMARGIN
    putDouble(0.75);
    xls_putHex("2700 0800"); // RIGHTMARGIN
    putDouble(0.75);
    xls_putHex("2800 0800"); // TOPMARGIN
    putDouble(1.0);
    xls_putHex("2900 0800"); // BOTTOMMARGIN
    putDouble(1.0);
    xls_putHex("4000 0200 0000"); // BACKUP
    xls_putHex("1F00 0200 1500"); // BUILTINFMTCOUNT: 21, although 24 follow
    for (const char* format : kFormats)
        putFormat(format);
    xls_putHex("1900 0200 0000");     // WINDOWPROTECT
    xls_putHex("4300 0400 00004000"); // XF: font 0, locked, general
    xls_putHex("5500 0200 0800");     // DEFCOLWIDTH 8
}

void xls_writeLabel(const char* text) {
    if (!sheet().stream)
        return;
    startCells();
    // Converted before the cut, because the length byte counts the converted text. A null text
    // becomes an empty label.
    std::string ansi = text_oemToAnsi(text ? text : "");
    // One length byte in the record: longer texts are cut.
    if (ansi.size() > 255)
        ansi.resize(255);
    putWord(0x0004);
    // Eight is the seven position bytes plus the length byte; a full 255-byte text gives 263.
    putWord(static_cast<int>(ansi.size() + 8));
    putCellPosition();
    xls_putByte(static_cast<int>(ansi.size()));
    for (char c : ansi)
        xls_putByte(static_cast<unsigned char>(c));
}

void xls_writeNumber(double value) {
    if (!sheet().stream)
        return;
    startCells();
    // The length 0F00 is 15: seven position bytes and eight for the double.
    xls_putHex("0300 0F00");
    putCellPosition();
    putDouble(value);
}

// The column is given twice, as first and last of the range. The width is a word in 1/256 of a
// character, so a zero low byte followed by the width means width * 256: 30 is stored as 00 1E.
void xls_writeColumnWidth(int column, int width) {
    xls_putHex("2400 0400");
    xls_putByte(column & 0xFF);
    xls_putByte(column & 0xFF);
    xls_putByte(0);
    xls_putByte(width & 0xFF);
}

void xls_endFile() {
    SpreadsheetState& s = sheet();
    if (!s.stream)
        return;
    xls_putHex("3D00 0A00 78000F00CC427B2A0000");           // WINDOW1
    xls_putHex("3E00 0E00 0001010001000000000100000000");   // WINDOW2
    xls_putHex("1D00 0F00 030000000000000100000000000000"); // SELECTION A1
    xls_putHex("0A00 0000");                                // EOF
    std::fclose(s.stream);
    // Makes a second call harmless and stops later cells from using the closed stream.
    s.stream = nullptr;
}
