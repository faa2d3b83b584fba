#pragma once
// Where the T4 PDFs go: payroll-alone "<data folder><stem>.pdf"; otherwise
// "tmpdata/<user>/<stem>-<user id>.pdf" under the working folder, the user's own folder (0700).

#include <string>

std::string t4output_pdfPath(const char* stem);
// Removes an earlier PDF; false after "PDF File is locked, close PDF and retry" when it stays.
bool t4output_removeOld(const std::string& path);
