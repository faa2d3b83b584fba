#pragma once
// The client's MICR settings paymicr.<client>: what a cheque printed on blank stock carries
// (company block, bank block, the transit and on-us numbers of the MICR line) and two layout
// choices. The settings program writes it; the cheque printing reads it.

inline constexpr int kMicrFaceLines = 6;
inline constexpr int kMicrBankLines = 5;

struct MicrSettings {
    int printBorders;      // 1: the cheque's border box is printed
    int twoSignatureLines; // 1: two signature lines, 0: one
    // 1 company name, 2 second name, 3 address, 4 second address, 5 phone, 6 fax; 0 not used.
    char faceLine[kMicrFaceLines + 1][81];
    // 1 bank name, 2 branch, 3 address, 4 second address, 5 postal code; 0 not used.
    char bankLine[kMicrBankLines + 1][26];
    char transit[11]; // transit number and institution joined by '-'
    char onUs[26];    // the on-us field with its symbols
};

// Owned here: the MICR settings as last read (or as the settings page is about to write them).
extern MicrSettings g_micrSettings;

// Clears g_micrSettings and reads the current client's file into it, every text right-trimmed
// and cut to its slot. 0 when the file cannot be opened or its first line is empty, else 1.
int paymicr_read();
// Writes g_micrSettings as the client's file, replacing it whole (a new file renamed into
// place). False when it could not be written; the old file then stays as it was.
bool paymicr_write();
