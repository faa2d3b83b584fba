/*
 * Turns one yes-or-no answer, whether disk and printer may be used, into the viewer's policy text
 * and puts that text on disk. The session forms only derive the answer from bit 0x2 and pass it
 * on, so the WithAccess forms do the work.
 */
#include "pdfviewerpolicy.h"

#include "sessionenvironment.h"

#include <cstdio>
#include <sys/stat.h>

std::string pdfviewer_policyText(int sessionState) {
    return pdfviewer_policyTextWithAccess((sessionState & 0x2) == 0);
}

std::string pdfviewer_policyTextWithAccess(bool diskAndPrinter) {
    int local = diskAndPrinter ? 1 : 0;
    char text[256];
    std::snprintf(text, sizeof text,
                  "[Policies]\nInternetAccess=%d\nSavePreferences=%d\nRegistryAccess=%d\nCopySelection=%d\n"
                  "DiskAccess=%d\nPrinterAccess=%d\n",
                  0, 0, 0, 1, local, local);
    return text;
}

bool pdfviewer_writePolicyFile() {
    return pdfviewer_writePolicyFileWithAccess((g_session.sessionState & 0x2) == 0);
}

bool pdfviewer_writePolicyFileWithAccess(bool diskAndPrinter) {
    mkdir("pdf", 0755);
    std::FILE* f = std::fopen(kPdfViewerPolicyFile, "we");
    if (!f)
        return false;
    std::string text = pdfviewer_policyTextWithAccess(diskAndPrinter);
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs even after a short write, and an error while it flushes counts as failure too.
    return std::fclose(f) == 0 && ok;
}
