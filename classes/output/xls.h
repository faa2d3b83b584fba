#pragma once
// Spreadsheet export: a print job in spreadsheet mode writes a BIFF2 worksheet (the format of
// Excel 2.x) from fixed byte templates, in one pass. The state is the print job's
// (g_reportOutput.spreadsheet, report.h).

// Creates the file for binary writing and writes the header records; nothing is written when
// it cannot be created (the stream stays empty).
void xls_startFile(const char* name);
// A text cell at the current row and column. The text is in the data's OEM code page and is
// stored in Windows-1252; at most 255 bytes are kept.
void xls_writeLabel(const char* text);
// A number cell at the current row and column.
void xls_writeNumber(double value);
// The width of one column in characters.
void xls_writeColumnWidth(int column, int width);
// The trailer records, then the file is closed.
void xls_endFile();

// The byte writers every record is built from.
void xls_putByte(int byte);
// Each pair of hex digits becomes one byte.
void xls_putHex(const char* hexText);
// The value of a hex digit; any other character is reported on standard output and counts 0.
int xls_hexDigitValue(char digit);
