#pragma once
// What the close-out configuration dialogs decide, without a window: the configuration grid's
// texts, the inputs a backup style leaves, and the check and keeping of a module's values.

#include "closecnf.h"

#include <string>
#include <vector>

// The grid: one column per module after the blank first one, twelve rows.
inline constexpr int kCloseGridRows = 12;
const std::vector<std::string>& closesetup_columnTitles(); // "", "General Ledger", ... "Payroll"
const std::vector<std::string>& closesetup_rowTitles();    // "Month End", " Backup Style", ...
// The twelve cells of a module's column from its configuration.
std::vector<std::string> closesetup_column(const CloseConfig& config);
// 'B' "Backup", 'L' "Local", anything else "Custom".
const char* closesetup_styleText(char style);

// The inputs after a style change: 'B' the module's client and "BAK", both disabled; 'C' both
// enabled and empty (the year end's "%Y" note shown); 'L' the client enabled (with "Increment"
// at the year end), the path empty and disabled.
struct CloseStyleInputs {
    bool clientEnabled = false, pathEnabled = false, incrementEnabled = false, noteShown = false;
    std::string client, path;
};
CloseStyleInputs closesetup_styleChange(char style, bool yearEnd, const std::string& moduleClient);

// A module's values as the dialog holds them.
struct CloseSetupValues {
    char meStyle = 'B', yeStyle = 'B';
    std::string meClient, mePath, yeClient, yePath;
    std::string scriptMePre, scriptMePost, scriptYePre, scriptYePost;
    bool yeIncrement = false;
    std::string retained; // GL only
};
CloseSetupValues closesetup_values(const CloseConfig& config);

// The account check of the retained earnings: 0 unknown, 1 post-able, 2 not post-able.
using RetainedCheck = int (*)(const std::string& account);
// Checks the values and keeps them in the configuration: "" when kept, else the message of
// the first that failed ("Backup Client cannot be empty", "Retained Earnings Account - Not
// Post-able", ...), the configuration then unchanged. A one-character client gets a leading
// zero.
std::string closesetup_keep(int module, const CloseSetupValues& values, CloseConfig& config, RetainedCheck check);
