/*
 * Writes a run of blank cheques to a new print file, one page each. The file is attached to the
 * report before the first cheque and closed after the last.
 */
#include "blankcheques.h"

#include "chequeprint.h"
#include "msgseam.h"
#include "printfile.h"
#include "report.h"
#include "sessionenvironment.h"

#include <cstdio>

bool blankcheques_print(long start, int count, const std::string& dataFolder, std::string* printFile) {
    FILE* file = printfile_create(dataFolder, g_session.user, printFile);
    if (!file) {
        msg_box("Could not write to temporary file\nPlease make sure path and file have correct permissions\n\nFile: " +
                    *printFile,
                "Write Error");
        return false;
    }
    report_attachFile(file);
    for (int i = 0; i < count; ++i) {
        char number[24];
        // Start 100 with count 3 gives cheques 100, 101 and 102.
        std::snprintf(number, sizeof number, "%ld", start + i);
        cheque_printNumbers(number, g_chequePrintSettings.chequeOnTop);
        cheque_printFace(number, 19, 1);
        report_printf("\f\r");
    }
    report_closeFile();
    return true;
}
