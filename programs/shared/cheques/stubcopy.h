#pragma once
// The historical stub copies kept per employee in the client's "PAYSTUBS.<client>" folder, one
// PDF per payment, and the stub preview that turns a stubs print file into a PDF and opens the
// PDF viewer's print dialog.

#include "workrecord.h"

#include <string>
#include <vector>

// The client's stub folder, "<data folder>/PAYSTUBS.<client>".
std::string stubcopy_folder();
// Where the copy of a payment lies: "<stub folder>/<employee>/<YYYYMMDD>-<number>.pdf".
std::string stubcopy_pdfPath(const WorkRecord& w);
// The text made on the way: "<stub folder>/<employee>/<MMDDYY>-<number>.txt".
std::string stubcopy_textPath(const WorkRecord& w);

// Copies of the payments, from the top; one message and no copies when the stub folder cannot
// be written.
void stubcopy_writeAll(const std::vector<const WorkRecord*>& payments, const char* stubMessage);
// One copy; a text that cannot be made skips it, a PDF that cannot be made leaves the text.
void stubcopy_writeOne(const WorkRecord& w, const char* stubMessage);

// One PDF page per form feed of the print file ("<file>.pdf" beside it) over the stub form, then
// the PDF viewer with its print dialog.
void stubpreview_show(const char* printFilePath);
