/*
 * Works out what the deposit page shows and stores, using only the values passed in. The bank
 * format code steers most of it: its first letter selects the head-office layout or the routing
 * record, and the layout's line numbers are the same ones that the labels and the leave-field
 * formatting switch on. A line number therefore has to keep its meaning across all of these
 * functions.
 */
#include "depositsettings.h"

#include "text.h"

#include <cstdio>
#include <cstdlib>

std::string depositsettings_leaveField(int line, const std::string& text) {
    switch (line) {
    case 2:
        // Appending ten zeros and cutting at ten pads short text and trims long text in one step:
        // "123" becomes "1230000000".
        return (text + "0000000000").substr(0, 10);
    case 4: {
        char buffer[16] = {};
        text_copyBounded(buffer, text.c_str(), 6);
        text_zeroPadUpper(buffer, 5);
        return buffer;
    }
    case 8:
    case 10: {
        char buffer[32];
        // atol stops at the first character that is not part of a number, so "12-345" gives
        // "000000012" and empty text gives nine zeros. The 9 is a minimum width; longer numbers
        // are not cut.
        std::snprintf(buffer, sizeof buffer, "%09ld", std::atol(text.c_str()));
        return buffer;
    }
    default:
        return text;
    }
}

bool depositsettings_isHeadOffice(const std::string& code) {
    return !code.empty() && code[0] == 'H';
}

bool depositsettings_routingEnabled(const std::string& code) {
    // Matches "Royal" and "RBCSTD" among the offered formats. The test is case-sensitive.
    return !code.empty() && code[0] == 'R';
}

std::vector<int> depositsettings_layoutLines(const std::string& code, bool master) {
    // Head office has its own short set of rows; master has no effect on it.
    if (depositsettings_isHeadOffice(code))
        return {1, 0, 3, 13, 14, 15};
    std::vector<int> lines = {1, 16};
    if (master)
        lines.insert(lines.end(), {2, 17});
    else
        lines.push_back(2);
    lines.insert(lines.end(), {3, 4, 5, 8, 9, 10, 11, 18, 0, 6, 7, 0, 12});
    return lines;
}

const char* depositsettings_label(int line, bool master) {
    switch (line) {
    case 1: return "Bank";
    case 2: return master ? "Deposit Client (PDS)" : "Deposit Client Number";
    case 3: return "Client Name";
    case 4: return "Processing Center";
    case 5: return "Transaction Code";
    case 6: return "Export File Name";
    case 7: return "Export File Path";
    case 8: return "Returns Ins ID";
    case 9: return "Returns Account";
    case 10: return "Settlement Ins ID";
    case 11: return "Settlement Account";
    case 12: return "File Creation Control";
    case 13: return "Transit Number";
    case 14: return "Institution Code";
    case 15: return "Account Number";
    case 16: return "Submission Status";
    case 17: return "Withdrawal Client (PAP)";
    case 18: return "Include Routing Record";
    default: return "";
    }
}

std::string depositsettings_choice(const std::string& stored) {
    return stored == "Y" ? "Y" : "N";
}

std::vector<std::pair<std::string, std::string>> depositsettings_bankFormats(bool headOfficeOption) {
    std::vector<std::pair<std::string, std::string>> formats = {
        {"Royal", "RBC CPA005"}, {"RBCSTD", "RBC Standard"}, {"Montreal", "Bank of Montreal"},
        {"ATB", ""},             {"CIBC", ""},               {"Other", ""},
        {"Disabled", ""}};
    if (headOfficeOption)
        formats.emplace_back("Head Office", "");
    return formats;
}

HeadOfficeNumbers depositsettings_headOfficeNumbers(const MicrSettings& micr) {
    HeadOfficeNumbers numbers;
    std::string transit = micr.transit;
    if (!transit.empty()) {
        size_t dash = transit.find('-');
        // Splits at the first dash: "12345-003" gives transit "12345" and institution "003".
        // Without a dash, find returns npos and substr takes the whole text as the transit,
        // leaving the institution empty.
        numbers.transit = transit.substr(0, dash);
        numbers.institution = dash == std::string::npos ? "" : transit.substr(dash + 1);
    }
    std::string account = micr.onUs;
    text_keepDigits(account.data());
    // text_keepDigits edits the characters in place and cannot change the string's own length, so
    // assigning through c_str() ends the account at the new terminator.
    numbers.account = account.c_str();
    numbers.clientName = micr.company[1];
    return numbers;
}
