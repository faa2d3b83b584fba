#pragma once
// Checks on the texts that leave the program with a report: lines to the application server
// and records of the local queue end at a line break, and file names made from a subject or a
// title land in folders the user's PC reads.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// True when no text holds a carriage return, line feed or NUL. Otherwise shows
// "A text of this request holds a line break and cannot be sent." (the texts themselves are
// never shown: one may be a password) and gives false.
bool delivery_singleLineFields(std::initializer_list<std::string_view> fields);
bool delivery_singleLineFields(const std::vector<std::string>& fields);

// A file-name part made from a subject or a title: '/', '\', ':', control characters and a
// leading '.' become '_'; at most 100 characters; an empty text gives "report".
std::string delivery_fileNamePart(std::string_view text);
