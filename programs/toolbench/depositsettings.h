#pragma once
// What the "Auto Deposit" page decides, apart from its window: the leave-field formatting of
// its inputs, which rows each bank format shows, the two-choice values and the head-office
// numbers taken from the cheque-face settings.

#include "paymicr.h"

#include <string>
#include <utility>
#include <vector>

// The text formatted as the line's input leaves it: line 2 padded with '0' on the right to
// 10, line 4 right-aligned in 5 with '0' in upper case, lines 8 and 10 as nine digits; other
// lines unchanged.
std::string depositsettings_leaveField(int line, const std::string& text);
// The rows the page shows for a bank format, by line number; 0 is an empty row.
std::vector<int> depositsettings_layoutLines(const std::string& code, bool master);
const char* depositsettings_label(int line, bool master);
bool depositsettings_isHeadOffice(const std::string& code);
bool depositsettings_routingEnabled(const std::string& code);
// A two-choice line as shown and saved: "Y" stays, anything else is "N".
std::string depositsettings_choice(const std::string& stored);
// The bank formats of line 1 (stored value, shown text); "Head Office" only with its option.
std::vector<std::pair<std::string, std::string>> depositsettings_bankFormats(bool headOfficeOption);

// The head-office numbers the cheque-face settings give; a part is empty when its setting is.
struct HeadOfficeNumbers {
    std::string transit;
    std::string institution;
    std::string account;
    std::string clientName;
};
HeadOfficeNumbers depositsettings_headOfficeNumbers(const MicrSettings& micr);
