#pragma once
// The check before any pay-run work that the print file, the stub-copy folder and a stub copy
// can be written (and, in payroll-alone mode, that the PDF writer works).

#include <string>

// True when every check passes; otherwise its message has been shown ("Safety Check").
bool payrun_safetyCheck(const std::string& dataFolder, const std::string& client, bool payAlone);
