#pragma once
// What the "T4 E-File" page offers for a field the settings file leaves empty, from the
// company record, and how it tidies a value before the file is written.

#include <string>

struct CompanyHeader;

// The default of the field of the tag; empty for a field without one.
std::string t4efile_defaultValue(const std::string& tag, const CompanyHeader& company);
// A value as it is stored: a contact phone of exactly seven characters becomes "NNN-NNNN".
std::string t4efile_storedValue(const std::string& tag, const std::string& value);
