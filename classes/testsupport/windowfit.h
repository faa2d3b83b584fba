#pragma once
// Whether a shown window shows its texts whole: every label, button, check box, group box title
// and tab has room for its text, and no list or grid cuts a column header or a cell, on every
// page of its tab widgets. What a clerk would see cut, as lines of "<window>: <widget>: <what>".

#include <string>
#include <vector>

class QWidget;

std::vector<std::string> windowFit_problems(QWidget* window);

// The findings as one text, empty when the window fits.
std::string windowFit_report(QWidget* window);

// A window a test cuts on purpose and judges itself: the check every shown window gets leaves it.
void windowFit_leaveToTest(QWidget* window);
