#pragma once
// Where the T4 PDFs go: payroll-alone "<data folder><stem>.pdf"; otherwise
// "tmpdata/<user>/<stem>-<user id>.pdf" under the working folder, the user's own folder (0700).

#include <string>

// Empty, after a message, when the user's folder is a link, another user's or open to others.
std::string t4output_pdfPath(const char* stem);
// Removes an earlier PDF; false after "PDF File is locked, close PDF and retry" when it stays,
// and for an empty path.
bool t4output_removeOld(const std::string& path);
