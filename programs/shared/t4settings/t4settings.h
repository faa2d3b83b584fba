#pragma once
// The T4 e-filing settings: the transmitter form (file pyt619.<client>) and the employer form
// (pyt4sum.<client>), each a list of fields written one line a field inside their parent
// elements, XML-like, and read back by tag.

#include <string>
#include <string_view>
#include <vector>

enum T4SettingsForm { T4FormTransmitter = 0, T4FormEmployer = 1 };

struct T4SettingsField {
    std::string parent; // empty: written outside any element
    std::string tag;
    std::string label;
    char type; // '@' text, 'B' number
    int width;
    bool required;
    std::string value;
};

// The form's fields in their order, values empty.
std::vector<T4SettingsField> t4xml_defineSettingsFields(int form);
// The 1-based position of the field with the tag, 0 when the form has none.
int t4xml_findField(const std::vector<T4SettingsField>& fields, std::string_view tag);
// The form's file stem, "pyt619." or "pyt4sum.", to which the client number is added.
const char* t4xml_settingsFileStem(int form);

// A value as the files hold it: the five entities for & < > ' " (in that order), every ':' gone.
std::string t4xml_escape(std::string_view value);
std::string t4xml_unescape(std::string_view text);

// Reads the file against the form's fields: every value is cleared first, then each line whose
// tag (after leading blanks and tabs) is a field of the form gives that field its value.
// False when the file cannot be opened (the values then stay empty).
bool t4xml_readSettings(const char* path, std::vector<T4SettingsField>& fields);
// Writes the fields as a new file renamed over the old one; false with the system's error text
// when it could not be written (the old file is then as it was). In a kit group the new file
// takes the old one's place when the group commits.
bool t4xml_writeSettings(const char* path, const std::vector<T4SettingsField>& fields, std::string* error);
