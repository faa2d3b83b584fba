#pragma once
// The client's cheque-face settings paymicr: the company and bank blocks, the transit and on-us
// numbers of the MICR line, and whether borders and two signature lines are printed. Written
// by the settings program, read by the cheque printing.

#include <cstddef>
#include <string>

inline constexpr int kMicrFaceLines = 6;
inline constexpr int kMicrBankLines = 5;

struct MicrSettings {
    int printBorders;
    int twoSignatureLines;
    char company[7][81]; // 1 name, 2 name 2, 3 address, 4 address 2, 5 phone, 6 fax
    char bank[6][26];    // 1 name, 2 branch, 3 address, 4 address 2, 5 postal code
    char transit[11];    // transit number and institution joined by '-'
    char onUs[22];       // the on-us field: the account number with its symbols
};

// Owned here: the MICR settings of the program, as last read or set (the cheque printing copies
// what it prints from them into its own settings).
extern MicrSettings g_micrSettings;

// Clears the settings and reads the client's paymicr into them; 0 when the file cannot be
// opened or its first line is empty (no settings), else 1.
int paymicr_read();
// Rewrites paymicr whole from the settings (17 lines); 0 when written, else -1 with the
// system's error text (the file is then as it was).
int paymicr_write(std::string* error = nullptr);
// Copies a text into a slot of the settings, cut to the slot.
template <std::size_t N> void paymicr_setText(char (&slot)[N], const std::string& text) {
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(slot, n);
    slot[n] = '\0';
}
