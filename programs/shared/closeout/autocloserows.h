#pragma once
// What the Auto CloseOut Configuration dialog shows and does, without its window: the clients
// of the inventory folder that take part in automatic close-outs, the texts and colour of each
// row, and the Enable/Disable and e-mail changes to the automatic close-out list.

#include "gldate.h"

#include <string>
#include <vector>

inline constexpr int kAutoCloseMaxRows = 500;

struct AutoCloseRow {
    std::string client; // "%0*d": two digits, three above 99
    std::string companyName;
    GlPeriod period;    // loaded false when the client's GL period cannot be read
};

// Clients 1 to 499 of "<inventory folder>/invname.*" whose company file exists, whose setup option
// AUTOPERIODSEAL of "ALL" is on and which is no backup copy, with their GL periods (gldate of the
// GL folder for the GL client of line 14 of the company file), sorted by client number text; at
// most 500.
std::vector<AutoCloseRow> autoclose_scanClients(const std::string& inventoryFolder);

enum AutoCloseColour { AUTOCLOSE_PLAIN, AUTOCLOSE_GREEN, AUTOCLOSE_YELLOW };
struct AutoCloseCells {
    std::string client, autoClose, yearEnd, period, note, email;
    // Of the "Year End" and "GL Period" cells: the fiscal year's last month is this month.
    AutoCloseColour colour = AUTOCLOSE_PLAIN;
};
// The row's texts against the automatic close-out list and the calendar month of today (1-12).
AutoCloseCells autoclose_cells(const AutoCloseRow& row, int todayMonth);

// The buttons of a chosen row.
struct AutoCloseButtons {
    std::string enableText; // "Enable Auto Close" or "Disable Auto Close"
    bool emailEnabled = false;
};
AutoCloseButtons autoclose_buttonsFor(const std::string& client);

// "Enable CloseOut" for the client: the run question when the client has ONDEMANDPERIODSEAL
// on, the note asked through the question box, the entry set with "<user>: <note>" and an empty
// e-mail address. True when the list changed.
bool autoclose_toggle(const std::string& client);
// "Set EMail": the address asked with the current one preset. True when the list changed.
bool autoclose_askEmail(const std::string& client);
