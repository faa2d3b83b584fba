#pragma once
// The program-wide values of a close-out: which module is closed and how, each module's data
// folder and client, the close configurations, the GL period and the company records. One
// process closes one module at a time; the close-out program's dialogs and the engines share
// them.

#include "closecnf.h"
#include "companyfiles.h"
#include "gldate.h"

#include <array>
#include <string>

// ModuleNumber.
enum CloseModule { MODULE_NONE = 0, MODULE_GL = 1, MODULE_AR = 2, MODULE_AP = 3, MODULE_INV = 4, MODULE_PAY = 5 };
// Close type.
enum CloseMode { CLOSE_MONTH = 1, CLOSE_YEAR = 2, CLOSE_HANDOFF = 3 };

// Kit file numbers of the close-out files (the GL close-out log keeps 12 and 13, the log-in
// file 40 and 41).
enum CloseoutKitFiles {
    APDEFERPAY_FILE = 42,
    APDEFERPAY_KEY = 43,
    APDEFERINV_FILE = 44,
    APDEFERINV_KEY = 45,
};

struct CloseoutState {
    int closeMode = CLOSE_MONTH;
    int currentModule = MODULE_NONE;
    std::array<std::string, 6> folder; // 1..5
    std::array<std::string, 6> client; // 1..5
    std::array<CloseConfig, 6> config; // 1..5
    GlPeriod glPeriod;
    std::string closeDate; // MMDDYY with the decade letter; empty means today
    GlCompanyRecord glCompany;
    ArCompanyRecord arCompany;
    ApCompanyRecord apCompany;
    InvCompanyRecord invCompany;
    // The installation has the full inventory module (its GL lines carry source 4, else 7).
    bool fullInventory = true;
    // The server runs pre- and post-close scripts; close-outs are handed to the server.
    int scriptFlag = 0;
    int handoffFlag = 0;
    // Set by a run only once the close and its log entry are done (before the post-close script).
    int completed = 0;
    // The GL update's values handed to the server with close mode 3.
    int glAudit = 0;
    std::string glEntryDate, glSubstitute, glDescription, glRangeStart, glRangeEnd;
};

// Owned by the close-out program's run: set at its start, read by every close-out routine.
extern CloseoutState g_closeout;

// "gl", "ar", "ap", "inv", "pay"; empty for another number.
const char* closeout_moduleCode(int module);
// "General Ledger", ... "Payroll"; "Unknown" for another number.
const char* closeout_moduleName(int module);
// Module folders and clients from the session (the control file's gl, ar, ap, inv folders and
// the payroll data path; QORGLCL, QORARCL, QORAPCL, QORINVCL, QORPAYCL).
void closeout_loadModuleTables();
