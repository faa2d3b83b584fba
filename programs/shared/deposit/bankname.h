#pragma once
// Names in the bank files: the banks read printable ASCII only. A Windows-1252 name is mapped
// the way banks expect (letters with marks to their base letter, ligatures and the sharp s to
// their letters, typographic quotes and dashes to their plain forms); a name typed in upper
// case stays upper case throughout. Only a character with no such form is refused.

#include <string>

// The name as the bank reads it. False when a character has no form in the bank's set; refused
// then holds that character (its Windows-1252 byte) and out what was mapped before it.
bool bank_mapName(const std::string& name, std::string& out, char* refused = nullptr);

// Empty when the bank can read the name, else "<field> of <owner> holds "<c>", which the bank
// cannot read": the message of an entry refused when it is made.
std::string bank_nameProblem(const std::string& name, const std::string& field, const std::string& owner);
