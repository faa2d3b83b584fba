#pragma once
// The dialog periodseal.qor runs for the menu's mode (QORLINENO), tested in this order, case
// sensitive, on the whole value.

#include <string>

enum PeriodsealDialog {
    DLG_UPDATE_GL = 129,
    DLG_CONFIGURATION = 137,
    DLG_HISTORY = 132,
    DLG_EI_PAY_PERIOD = 104,
    DLG_AUTO_CLOSE = 138,
    DLG_PAYROLL_PERIOD = 135,
    DLG_CLOSE_OUTS = 102,
};

struct PeriodsealChoice {
    PeriodsealDialog dialog = DLG_CLOSE_OUTS;
    bool payrollOnly = false; // "g": the GL update of the payroll
    bool history = false;     // "H"
    int periodMode = 0;       // dialog 135: 1 month, 2 year, 0 both offered with Month End checked
    bool payroll = false;     // dialog 102: "m", "y"
    bool yearEnd = false;     // dialog 102: "Y", "y"
};

PeriodsealChoice periodseal_chooseDialog(const std::string& mode);
