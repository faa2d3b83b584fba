#pragma once
// The employees as the time clock sees them, read from the employee master (kit numbers 1 to 3,
// opened by clockemployees_open).

#include <string>
#include <vector>

struct ClockEmployee {
    std::string number; // zero-padded
    std::string name;
    bool terminated = false;
    bool excluded = false; // "Include on VavaZuzod" is 'N'
};

void clockemployees_open();
void clockemployees_close();

// The employee of a typed number (zero-padded to five); false when the master has none.
bool clockemployees_find(const std::string& typed, ClockEmployee& out);
// The employee's name, empty when unknown.
std::string clockemployees_name(const std::string& number);
// The employees who may punch (no term date, not excluded), in name order.
std::vector<ClockEmployee> clockemployees_punchList();
// Every employee of the master in number order.
std::vector<ClockEmployee> clockemployees_byNumber();
// "%-5.5s - %s" (number, name) as the combos show an employee.
std::string clockemployees_comboText(const ClockEmployee& employee);
// The typed number zero-padded to five, upper case.
std::string clockemployees_normalise(const std::string& typed);
