#pragma once
// The GL files the GL close-out owns beside the account master: the summary entries glsum, the
// bank-reconciliation headers glreconheader and the recurring-entry headers glrecurHead, each
// named by its folder, its stem, a point and the GL client.

#include "ctreedb.h"

#include <string>

enum GlSummaryField {
    GLS_ACCOUNT = 1,
    GLS_DATE,
    GLS_AMOUNT,
    GLS_DESCRIPTION,
    GLS_COMMENT,
    GLS_UPDATE_TYPE,
    GLS_REVERSING,
    GLS_SOURCE_MODULE,
    GLS_SOURCE_MODULE_NAME,
    GLS_SOURCE_CLIENT,
    GLS_CURRENT_MONTH,
    GLS_CURRENT_YEAR,
    GLS_AUDIT,
    GLS_FISCAL_PERIOD,
    GLS_FISCAL_YEAR,
    GLS_USER,
    GLS_SYSTEM_TIME,
    GLS_SYSTEM_DATE,
    GLS_SYSTEM_ID,
    GLS_SYSTEM_AUDIT,
    GLS_RESERVED1,
    GLS_RESERVED2,
    GLS_RESERVED3,
};
inline constexpr int kGlSummaryLength = 259;
enum GlSummaryFiles {
    GLSUM_FILE = 26,
    GLSUM_DATE_ID_KEY = 27,
    GLSUM_ACCOUNT_KEY = 28,
    GLSUM_DATE_KEY = 29,
    GLSUM_AUDIT_KEY = 30,
    GLSUM_SYS_AUDIT_KEY = 31,
};
extern const FieldTable kGlSummaryRecord;

class CGlSummaryFile : public CQOR_CtreeDB {
public:
    CGlSummaryFile();
    // Creates the six files when missing (record 259), opens them and checks the record length:
    // another shows "GLSummary record Size is Incorrect (Actual:%d)(Expected:%d)..." and ends
    // the program (exit code 1).
    bool Open(const std::string& folder, const std::string& client);
    // A new record from the fields: its System ID the smallest free one under its System Date.
    // A System ID that cannot be had, or a record the kit refuses, ends the program ("GL Summary").
    bool AddRecord();
};
// The smallest System ID from 1 up not used under the System Date in the open summary's
// "GL Summary SysDate+ID Key"; -1 from 999998 on.
long glsum_nextSystemId(const char* systemDate);

enum GlReconHeaderField {
    GRH_GROUP = 1,
    GRH_SYSTEM_ID,
    GRH_DATE_STARTED,
    GRH_DATE_RECONCILED,
    GRH_STATUS,
    // Statement Amount to Difference lie between; then NonDeposited MOP 1 to 15.
    GRH_NONDEPOSITED_1 = 16,
};
inline constexpr int kGlReconHeaderLength = 671;
enum GlReconHeaderFiles { GLRECONHEADER_FILE = 32, GLRECONHEADER_ID_KEY = 33 };
extern const FieldTable kGlReconHeaderRecord;

class CGlReconHeaderFile : public CQOR_CtreeDB {
public:
    CGlReconHeaderFile();
    // As CGlSummaryFile::Open: "GL Reconcile Header record Size is Incorrect (%d)(%d)...".
    bool Open(const std::string& folder, const std::string& client);
};
// The active header of the account group ("%02dACTIVE"), made when missing (Date Started
// today, Status "A"): 1 when it made it, 0 when one was there.
int glreconheader_getActive(CGlReconHeaderFile& file, int group);

enum GlRecurHeadField {
    GRC_ID = 1,
    GRC_NAME,
    GRC_DESCRIPTION,
    GRC_ENTRY_COUNT,
    GRC_START_DATE,
    GRC_END_DATE,
    GRC_MONTHLY_PROCESSED,
    GRC_AUTO_PROCESS,
    GRC_REMAINING,
    GRC_FISCAL_PERIOD,
    GRC_LAST_USED,
    GRC_RESERVED,
};
inline constexpr int kGlRecurHeadLength = 194;
enum GlRecurHeadFiles { GLRECURHEAD_FILE = 34, GLRECURHEAD_ID_KEY = 35 };
extern const FieldTable kGlRecurHeadRecord;

class CGlRecurHeadFile : public CQOR_CtreeDB {
public:
    CGlRecurHeadFile();
};

// The record length of an open data file against the layout's: the message (a format with the
// actual and the expected length) and exit code 1 when they differ.
void closeout_checkSize(int fileNumber, int expected, const char* format);
