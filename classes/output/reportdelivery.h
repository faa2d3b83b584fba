#pragma once
// Hands a finished print file to the destination chosen in the destination combo: the screen
// viewer, a printer of the application server, e-mail through the server's mail command, the
// desktop mail program, the user's own PC through the local queue, the PDF viewer, or a printer
// of this computer.

#include <string>

class PrinterDestinations;

// 1 when the report was handed to its destination, 0 when the user cancelled or a step failed
// (after its message). serverName is the print file's name as the application server knows it,
// localPath the same file as this program reaches it; subject, address and returnAddress may be
// empty. The table gives the module key, the PDF-document mode and which printer list is shown.
int report_deliver(const PrinterDestinations& table, const char* serverName, const char* localPath,
                   const char* destination, const char* subject, const char* address,
                   const char* returnAddress);

// Shows (print 0) or prints (print 1) a PDF. copyMode 1 copies it first to the user's temporary
// folder under the title, 2 under "<user>-<title>", 0 uses it where it is. With a local queue
// (unless noLocal) the PC is asked to do it; in a remote-desktop session or when printing the
// restricted viewer is started, else the desktop opens it. 1 when it was handed on.
int pdfview_open(const char* file, const char* title, int copyMode, int print, int noLocal);

// Opens the desktop's mail program on a new message with the file attached. False when the
// path is empty, the mail program cannot be started, or it failed ("MAPI error: %d").
bool report_sendDesktopMail(const char* path, const char* name, const char* subject, const char* address);

// Where the PDF viewer is: the installation's "PdfViewer" setting, else "pdf/SumatraPDF.qor".
std::string pdfview_viewerProgram();
