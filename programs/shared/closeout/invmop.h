#pragma once
// The inventory module's methods of payment "invmop.<client>" (78-byte records, index
// "invmop_idName"), as the receivables GL update sums its outstanding deposits by them.

#include <string>

inline constexpr int kInvMopMethods = 15;
inline constexpr const char* kInvMopSizeMessage =
    "INVMOP Header record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data";

struct InvMopMethod {
    bool present = false;
    std::string name, glAccount, usAccount, terminal;
    char bankDeposit = ' ', system = ' ', paymentType = ' ';
};
struct InvMopTable {
    InvMopMethod methods[kInvMopMethods + 1]; // by MOP ID 1 to 15; 0 unused
    int highest = 0;                          // the highest MOP ID met
    bool anyTerminal = false;                 // a method names a payment terminal
};

// The record length of the open file against 78: another shows its message and ends the program.
void invmop_checkHeaderSize(int fileNumber);
// Opens the file in the folder under the client (made when missing), checks its record length
// and fills the table by the index; methods of other IDs are skipped. False when it cannot be
// opened.
bool invmop_loadTable(const std::string& folder, const std::string& client, InvMopTable& table);
