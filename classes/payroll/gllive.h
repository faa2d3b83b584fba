#pragma once
// The suite's GL live file gllive (one record per debit or credit line from every module) and
// the bank-reconciliation file glreconcile, with their procedural paths (kit files 12 to 17
// and 18 to 22), the GL source naming of a posting line, and the per-day System IDs.

#include "ctreedb.h"
#include "payrunlines.h"
#include "proceduralrecord.h"

enum GlLiveField {
    GLL_ACCOUNT = 1,
    GLL_DATE,
    GLL_AMOUNT,
    GLL_TYPE,
    GLL_SOURCE_MODULE,
    GLL_SOURCE_MODULE_NAME,
    GLL_SOURCE_TYPE,
    GLL_SOURCE_TYPE_NAME,
    GLL_SOURCE_CLIENT,
    GLL_CURRENT_MONTH,
    GLL_CURRENT_YEAR,
    GLL_AUDIT,
    GLL_FISCAL_PERIOD,
    GLL_FISCAL_YEAR,
    GLL_USER,
    GLL_SYSTEM_TIME,
    GLL_SYSTEM_DATE,
    GLL_SYSTEM_ID,
    GLL_CUSTOMER,
    GLL_VENDOR,
    GLL_EMPLOYEE,
    GLL_INVOICE,
    GLL_ORDER,
    GLL_PRODUCT,
    GLL_CHEQUE,
    GLL_INV_LIVE_ID,
    GLL_AP_LIVE_ID,
    GLL_AR_LIVE_ID,
    GLL_AR_CASH_ID,
    GLL_PAYROLL_LIVE_ID,
    GLL_STOCK_COUNT_ID,
    GLL_AUDIT_OLD,
    GLL_SYSTEM_AUDIT,
    GLL_COST_CODE,
    GLL_COST_CODE_NAME,
    GLL_LINE_TYPE,
    GLL_LINE_TYPE_NAME,
    GLL_PAYROLL_CURRENT_YEAR,
};
inline constexpr int kGlLiveLength = 435;
enum GlLiveFiles {
    GLLIVE_FILE = 12,
    GLLIVE_DATE_ID_KEY = 13,
    GLLIVE_ACCOUNT_KEY = 14,
    GLLIVE_DATE_KEY = 15,
    GLLIVE_AUDIT_KEY = 16,
    GLLIVE_SYS_AUDIT_KEY = 17,
};

enum GlReconcileField {
    GLR_ACCOUNT = 1,
    GLR_AMOUNT,
    GLR_ENTRY_DATE,
    GLR_METHOD,
    GLR_STATUS,
    GLR_RECONCILED_DATE,
    GLR_SOURCE_MODULE,
    GLR_SOURCE_MODULE_NAME,
    GLR_SOURCE_TYPE,
    GLR_SOURCE_TYPE_NAME,
    GLR_SOURCE_CLIENT,
    GLR_CURRENT_MONTH,
    GLR_CURRENT_YEAR,
    GLR_REFERENCE,
    GLR_VENDOR,
    GLR_AUDIT,
    GLR_FISCAL_PERIOD,
    GLR_FISCAL_YEAR,
    GLR_USER,
    GLR_SYSTEM_TIME,
    GLR_SYSTEM_DATE,
    GLR_SYSTEM_ID,
    GLR_COMMENT,
};
inline constexpr int kGlReconcileLength = 273;
enum GlReconcileFiles {
    GLRECONCILE_FILE = 18,
    GLRECONCILE_ACCOUNT_DATE_KEY = 19,
    GLRECONCILE_AUDIT_KEY = 20,
    GLRECONCILE_DATE_ID_KEY = 21,
    GLRECONCILE_REFERENCE_KEY = 22,
};

// The layouts (GlLiveRecord, GlReconcileRecord); keys in the order of their kit numbers.
extern const FieldTable kGlLiveRecord;
extern const FieldTable kGlReconcileRecord;

CProceduralRecord& gllive_record();
char* gllive_field(int field);
CProceduralRecord& glreconcile_record();
char* glreconcile_field(int field);

// Opens "<folder>/gllive.<client>" and its five indexes, creating all six when missing.
void gllive_open(const char* folder, const char* client);
void gllive_close();
void gllive_checkRecordSize();
// Empties the GL live slots and fills them from a posting line of the module.
void gllive_fillFromPosting(const GlDetailLine& line, int module, const char* dateText, const char* timeText);
inline void gl_sourceName(const GlDetailLine& line, int module, const char* dateText, const char* timeText) {
    gllive_fillFromPosting(line, module, dateText, timeText);
}
// A new line takes the next System ID of its System Date.
void gllive_saveRecord(int isNew);
int gllive_updateKey(int key, int mode);

// The next free System ID under the System Date prefix in the index, -1 when none is left.
long gl_nextTransactionId(const char* prefix, int key);

void glreconcile_open(const char* folder, const char* client);
void glreconcile_close();
void glreconcile_checkRecordSize();
void glreconcile_saveRecord(int isNew);
int glreconcile_updateKey(int key, int mode);
inline int glreconcile_writeKeys(int key, int mode) {
    return glreconcile_updateKey(key, mode);
}
// Adds an unreconciled entry for a payroll cheque of the cheque list.
void glreconcile_addCheque(const ChequeListRecord& cheque, const char* systemDate, const char* systemTime,
                           const char* userName);
