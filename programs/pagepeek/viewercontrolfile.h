#pragma once
// What the viewer takes from its starter: the module and file from the environment, the options
// of the control file the starter left in the user's private folder, and the module's default
// printer slot from its company file.

#include <string>

struct ViewerOptions {
    bool autoPrint = false;
    bool autoClose = false;
    bool autoSize = false; // read, no effect
    bool hideWindow = false;
    bool pclCompress = false;
    bool printPdf = false;
    bool usePdfView = false;
    int defaultPrinter = 0; // 0: the module's default slot
    std::string title;
};

// Reads the control file at path once and deletes it. Only a regular file of this user's own,
// reached without a symbolic link, counts; anything else gives no options (and is left alone).
// HIDEWINDOW implies AUTOCLOSE.
ViewerOptions viewer_readControlFile(const std::string& path);
// The same from the control file viewer_writeControlFile writes.
ViewerOptions viewer_readOwnControlFile();
// A picture or a PDF is always shown in the PDF view and printed as PDF.
void viewer_applyFileRule(ViewerOptions& options, const std::string& file);

// QORLINENO as the module number: 1 GL, 2 AR, 3 AP, 4 INV, 5 PAY; missing (or unknown) is 4.
int viewer_moduleNumber();
// The session's module code for the module number.
const char* viewer_moduleCode(int module);
// The module's default printer slot: line 2 of "glname.NN", "arname.NN", "apname.NN" or
// "invname.NN" in the module's folder, or the payroll company header's; 0 when not found.
int viewer_moduleDefaultSlot(int module);
