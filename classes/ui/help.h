#pragma once
// The product manual in the PDF viewer, opened at the page of the current window.

#include <string>
#include <vector>

// The setting that names a viewer taking the viewer command line of the programs
// ("-restrict", "-named-dest"); without it the desktop's viewer (xdg-open) opens the file.
constexpr const char* kPdfViewerSetting = "PdfViewer";

// "QORHelp/QORStandard.pdf"; "QORHelp/QORFlooring.pdf" for the flooring edition;
// "QORHelp/wagedesk.pdf" on the payroll-alone road.
std::string help_manualFile();

// The argument vector that opens the file in the PDF viewer, restricted, at the named
// destination when one is given.
std::vector<std::string> pdfviewer_arguments(const std::string& file, const std::string& namedDest);
// Writes the policy file and starts the viewer on the file without waiting; a failed start
// shows "Error :%ld trying to load %s". False when it did not start.
bool pdfviewer_start(const std::string& file, const std::string& namedDest);

// Opens the manual at the window's help topic; a manual that is not installed is reported with
// the place it belongs.
void help_show();
