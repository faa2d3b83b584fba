#pragma once
// The policy file written before every start of the PDF viewer.

#include <string>

constexpr const char* kPdfViewerPolicyFile = "pdf/sumatrapdfrestrict.ini";

// The file's text: no internet, no saved preferences, no registry, copying allowed, and disk
// and printer access except in a remote-desktop session (session state bit 0x2).
std::string pdfviewer_policyText(int sessionState);
// The same with disk and printer access given outright.
std::string pdfviewer_policyTextWithAccess(bool diskAndPrinter);
// Writes kPdfViewerPolicyFile below the current folder (the folder made when missing) for
// the session; false when it could not be written.
bool pdfviewer_writePolicyFile();
bool pdfviewer_writePolicyFileWithAccess(bool diskAndPrinter);
