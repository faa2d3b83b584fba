#pragma once
// The data-format stamp of a client's company file (byte 800: 'V' and three digits) and the
// newer menu's upgrade of older clients to the current layout: the year-to-date step, the
// employee-master conversion and the code-table step, each chosen by the stamp read at the
// start. The stamp only ever moves up.

#include <functional>
#include <string>

// What the upgrade shows and how it pauses; the menu binds its message window, tests bind
// quiet ones. An empty text clears the message window.
struct UpgradeHooks {
    std::function<void(const std::string&)> showMessage;
    std::function<void(int seconds)> pause;
    // Called after each employee record the conversion wrote, with the count so far.
    std::function<void(long count)> recordConverted;
};
// Installs the hooks and returns the ones they replace; unset members fall back to nothing
// shown and sys_waitSeconds.
UpgradeHooks upgrade_setHooks(UpgradeHooks hooks);

// The stamp's number: 0 when the file cannot be read, is shorter than the stamp, or byte 800 is
// not 'V' followed by three digits.
int upgrade_readStamp(const char* companyFile);
// Writes "V%d" at byte 800, extending a shorter file with zero bytes; false when the file
// cannot be written.
bool upgrade_writeStamp(const char* companyFile, int number);

// The newer menu's check when it opens the current client: true when the menu may go on, false
// when it is to close (unsupported stamp, the user declined, or the archive folder could not be
// made).
bool upgrade_checkStamp();

// The steps, on the current client (MKN_SETUP).
void upgrade_ytdStep();
void upgrade_employeeMasterStep();
void upgrade_codeTableStep();
// Runs the registered conversions (the employee master's).
void upgrade_runConversions();
// The archive folder of the current client ("PAYARCHIVE." and the client) and its "V225".
std::string upgrade_archiveFolder();

// The old layout's name, split: "SMITH, JOHN A" gives SMITH, JOHN and A.
void upgrade_splitName(const char* name, std::string& last, std::string& first, std::string& initial);
// The two-letter code of a province's name or abbreviation ("Sask." SK), empty when unknown.
std::string upgrade_provinceCode(const char* text);
// A telephone number in the form 123-456-7890 (000- in front of seven digits), the extension
// dropped; fewer than seven digits give an empty text, other counts the digits alone.
std::string upgrade_formatPhone(const char* phone);
// The old holiday-pay field ("6X2"): its leading number, the accrue flag ("Y" with a 'W') and
// the exemptions (after the first 'X').
struct HolidayPaySplit {
    std::string holidayPay;
    std::string accrue;
    std::string exemptions;
};
HolidayPaySplit upgrade_splitHolidayPay(const char* field);
