/*
 * Turns the menu's mode text into the dialog to run and the flags that dialog needs, by comparing
 * whole values one after another.
 */
#include "periodsealmodes.h"

PeriodsealChoice periodseal_chooseDialog(const std::string& mode) {
    PeriodsealChoice c;
    if (mode == "G" || mode == "g") {
        c.dialog = DLG_UPDATE_GL;
        c.payrollOnly = mode == "g";
    } else if (mode == "C") {
        c.dialog = DLG_CONFIGURATION;
    } else if (mode == "H") {
        c.dialog = DLG_HISTORY;
        c.history = true;
    } else if (mode == "p") {
        c.dialog = DLG_EI_PAY_PERIOD;
    } else if (mode == "A") {
        c.dialog = DLG_AUTO_CLOSE;
    } else if (mode == "sm" || mode == "sy" || mode == "s") {
        // "s" is the main program's "Month / Year End": the payroll's own close with both kinds.
        c.dialog = DLG_PAYROLL_PERIOD;
        c.periodMode = mode == "sm" ? 1 : mode == "sy" ? 2 : 0;
    } else {
        // Empty or unknown text ends up here too. "y" sets both flags, "Y" the year end alone and
        // "m" the payroll alone.
        c.dialog = DLG_CLOSE_OUTS;
        c.payroll = mode == "m" || mode == "y";
        c.yearEnd = mode == "Y" || mode == "y";
    }
    return c;
}
