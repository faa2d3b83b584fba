#pragma once
// What the company, password, TD1 and e-mail pages decide, apart from their windows.

#include <functional>
#include <string>

// A stored cheque date format as the list shows it: 2 to 5 stay, anything else is 0.
int companysettings_dateFormatShown(int stored);

// The password page's check before a change.
enum class PasswordCheck { Accepted, OldIncorrect, NoMatch };
// A stored line of a client without a password accepts only an empty old password; otherwise
// the one client password check decides (letter case never counts). The new texts must agree.
PasswordCheck companysettings_checkPasswordChange(const char* storedLine, const char* oldText,
                                                  const char* newText, const char* confirmText);

// Sets both TD1 amounts of every employee without a term date, in employee-number order, on the
// open employee master; each record is locked while it is changed. While another program holds
// an employee, retry(employee number) is asked: true tries again, false ends the pass. Returns
// how many employees were changed.
int td1_updateActiveEmployees(long federal, long provincial, const std::function<bool(const char*)>& retry);
// "%d Employee%s modified", the "s" unless the count is exactly 1.
std::string td1_countMessage(int count);

// The body of a kind never edited, with the kind's shown text.
std::string emailtemplate_defaultBody(const std::string& kindText);
// The stored body as plain lines for editing ("<br>\n" and "<br>" become line ends, carriage
// returns go), and the edited lines as the body to store (each line end written "<br>\n").
std::string emailtemplate_toPlain(const std::string& body);
std::string emailtemplate_fromPlain(const std::string& text);
