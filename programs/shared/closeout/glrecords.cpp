/*
 * Describes the records and indexes of three GL files as compile-time tables, binds them to fixed
 * file and key numbers in the class constructors, and adds new summary and reconcile-header
 * records. Lookups go by those fixed numbers, so the file concerned must be open before an ID or
 * an active header is asked for. Opening glsum or glreconheader runs through one helper that
 * checks the record length both before and after the indexes are opened. A wrong length, or a new
 * record that cannot be written, ends the program instead of returning an error.
 */
#include "glrecords.h"

#include "datetext.h"
#include "fieldlayout.h"
#include "isam.h"
#include "msgseam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The order must follow GlSummaryField, because the code sets fields by those numbers and not by
// these names.
constexpr auto kSumFields = [] {
    layout::Fields<23> f;
    f.add(7, 'E', "Account Number");
    f.add(6, 'G', "Date");
    f.add(12, 'C', "Amount");
    f.add(25, '@', "Description");
    f.add(25, '@', "Comment");
    f.add(1, '@', "Update Type");
    f.add(1, '@', "Reversing");
    f.add(1, '@', "Source Module");
    f.add(25, '@', "Source Module Name");
    f.add(3, '@', "Source Client");
    f.add(1, '@', "Current Month");
    f.add(1, '@', "Current Year");
    f.add(4, '@', "GL Audit Number");
    f.add(2, '@', "GL Fiscal Period");
    f.add(2, '@', "GL Fiscal Year");
    f.add(30, '@', "User Name");
    f.add(5, '@', "System Time");
    f.add(6, '@', "System Date");
    f.add(6, '@', "System ID");
    f.add(6, '@', "System Audit");
    f.add(30, '@', "Reserved1");
    f.add(30, '@', "Reserved2");
    f.add(30, '@', "Reserved3");
    return f;
}();
// Ties the table to the length that the opening check expects on disk, so a changed width stops
// the build here and not a user at run time.
static_assert(layout::widthOf(kSumFields.defs.data(), 23) == kGlSummaryLength);
constexpr const FieldDef* S = kSumFields.defs.data();

// A duplicates key is four bytes longer than its segments, for the record address that keeps equal
// keys apart: the account key is 7 + 4 = 11. The unique key is exactly its segments, 6 + 6 = 12.
constexpr KeyDef kSumKeys[] = {
    layout::unusedKeyZero(),
    layout::key(12, KeyUnique, "glsum_dateID", {layout::segment(S, GLS_SYSTEM_DATE), layout::segment(S, GLS_SYSTEM_ID)}),
    layout::key(11, KeyDuplicates, "glsum_account", {layout::segment(S, GLS_ACCOUNT)}),
    layout::key(10, KeyDuplicates, "glsum_date", {layout::dateYear(S, GLS_DATE), layout::dateMonthDay(S, GLS_DATE)}),
    layout::key(8, KeyDuplicates, "glsum_audit", {layout::segment(S, GLS_AUDIT)}),
    layout::key(10, KeyDuplicates, "glsum_sysAudit", {layout::segment(S, GLS_SYSTEM_AUDIT)}),
};

constexpr auto kHeaderFields = [] {
    layout::Fields<33> f;
    f.add(2, 'A', "Account Group");
    f.add(6, '@', "System ID");
    f.add(6, 'G', "Date Started");
    f.add(6, 'G', "Date Reconciled");
    f.add(1, '@', "Status");
    // These ten amounts are fields 6 to 15, which puts the first numbered field below at 16, the
    // value of GRH_NONDEPOSITED_1.
    for (const char* name : {"Statement Amount", "Cleared Deposits", "Uncleared Deposits", "Cleared Cheques",
                             "Uncleared Cheques", "Cleared Journal", "Uncleared Journal", "Account Balance",
                             "Reconciled Balance", "Difference"})
        f.add(12, 'C', name);
    for (int n = 1; n <= 15; ++n)
        f.addNumbered(12, 'C', "NonDeposited MOP ", n);
    f.add(250, '@', "Comments");
    f.add(12, 'C', "Unaudited Deposits");
    f.add(88, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kHeaderFields.defs.data(), 33) == kGlReconHeaderLength);
constexpr const FieldDef* H = kHeaderFields.defs.data();

constexpr KeyDef kHeaderKeys[] = {
    layout::unusedKeyZero(),
    layout::key(8, KeyUnique, "glreconheader_id", {layout::segment(H, GRH_GROUP), layout::segment(H, GRH_SYSTEM_ID)}),
};

constexpr auto kRecurFields = [] {
    layout::Fields<12> f;
    f.add(5, 'A', "ID");
    f.add(30, '@', "Name");
    f.add(40, '@', "Description");
    f.add(4, 'B', "Entry Count");
    f.add(6, 'G', "Start Date");
    f.add(6, 'G', "End Date");
    f.add(1, '@', "Monthly Processed");
    f.add(1, '@', "Auto Process");
    f.add(2, '@', "Remaining");
    f.add(2, 'B', "Fiscal Period");
    f.add(6, 'G', "Last Used");
    f.add(91, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kRecurFields.defs.data(), 12) == kGlRecurHeadLength);

constexpr KeyDef kRecurKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyUnique, "glrecurHead_id", {layout::segment(kRecurFields.defs.data(), GRC_ID)}),
};

// Key failures of the close's own files end the program with the key's name.
int fatalReport(const char*, int, const char*) {
    return 1;
}

// Tries the data file alone, checks and closes it, then has OpenFiles open or create the whole
// set. False means that OpenFiles failed; a wrong length does not return at all.
bool createAndOpen(CQOR_CtreeDB& table, const char* stem, const std::string& folder, const std::string& client,
                   int expected, const char* sizeMessage) {
    // The record length is checked on the data file before its indexes are looked for.
    const std::string data = folder + "/" + stem + "." + client;
    if (OPNFIL(table.GetFileNumber(), data.c_str(), ISAM_SHARED) == 0) {
        closeout_checkSize(table.GetFileNumber(), expected, sizeMessage);
        CLSFIL(table.GetFileNumber(), 0);
    }
    table.SetCreateWhenMissing(true);
    if (!table.OpenFiles((folder + "/").c_str(), client.c_str()))
        return false;
    // Covers a file that the first attempt could not open, such as one that has just been created.
    closeout_checkSize(table.GetFileNumber(), expected, sizeMessage);
    return true;
}

} // namespace

// The second number leaves out the unused entry at index 0 of the key array: glsum gives 5 for an
// array of 6.
const FieldTable kGlSummaryRecord = {23, 5, kGlSummaryLength, S, kSumKeys};
const FieldTable kGlReconHeaderRecord = {33, 1, kGlReconHeaderLength, H, kHeaderKeys};
const FieldTable kGlRecurHeadRecord = {12, 1, kGlRecurHeadLength, kRecurFields.defs.data(), kRecurKeys};

// The format must take two ints, the actual length first. Text beyond 199 characters is cut.
void closeout_checkSize(int fileNumber, int expected, const char* format) {
    long actual = GETFIL(fileNumber, 0);
    if (actual == expected)
        return;
    char text[200];
    std::snprintf(text, sizeof text, format, static_cast<int>(actual), expected);
    msg_box(text);
    std::exit(1);
}

CGlSummaryFile::CGlSummaryFile() {
    SetFile(GLSUM_FILE, "glsum");
    SetFieldTable(&kGlSummaryRecord);
    AddKey(GLSUM_DATE_ID_KEY, &kSumKeys[1], "GL Summary SysDate+ID Key");
    AddKey(GLSUM_ACCOUNT_KEY, &kSumKeys[2], "GL Summary Account Key");
    AddKey(GLSUM_DATE_KEY, &kSumKeys[3], "GL Summary Date Key");
    AddKey(GLSUM_AUDIT_KEY, &kSumKeys[4], "GL Summary Audit Key");
    AddKey(GLSUM_SYS_AUDIT_KEY, &kSumKeys[5], "GL Summary SysAudit Key");
    SetErrorCallback(fatalReport);
}

bool CGlSummaryFile::Open(const std::string& folder, const std::string& client) {
    return createAndOpen(*this, "glsum", folder, client, kGlSummaryLength,
                         "GLSummary record Size is Incorrect (Actual:%d)(Expected:%d)\n\nCall Tessaly Data");
}

// Probes upward from 1 and stops at the first key that EQLKEY does not find, so gaps are filled
// again: with 000001 and 000003 in use it returns 2. The cost grows with the number of records
// under the date. A null date is looked up as six blanks.
long glsum_nextSystemId(const char* systemDate) {
    char key[16];
    for (long id = 1; id < 999998; ++id) {
        std::snprintf(key, sizeof key, "%6.6s%06ld", systemDate ? systemDate : "", id);
        if (EQLKEY(GLSUM_DATE_ID_KEY, key) == 0)
            return id;
    }
    return -1;
}

// Overwrites whatever System ID the fields held. The date is padded to six characters so that the
// key probed is the one the record will get. Since failures exit, a return is always true.
bool CGlSummaryFile::AddRecord() {
    std::string date = GetField(GLS_SYSTEM_DATE);
    date.resize(6, ' ');
    long id = glsum_nextSystemId(date.c_str());
    if (id < 0) {
        ReportError("GL Summary", 3, "glsum");
        msg_box("GL Summary");
        std::exit(1);
    }
    char text[8];
    std::snprintf(text, sizeof text, "%06ld", id);
    SetField(GLS_SYSTEM_ID, text);
    if (!WriteRecord(true)) {
        msg_box("GL Summary");
        std::exit(1);
    }
    return true;
}

CGlReconHeaderFile::CGlReconHeaderFile() {
    SetFile(GLRECONHEADER_FILE, "glreconheader");
    SetFieldTable(&kGlReconHeaderRecord);
    AddKey(GLRECONHEADER_ID_KEY, &kHeaderKeys[1], "GL Reconcile Header ID Key");
    SetErrorCallback(fatalReport);
}

bool CGlReconHeaderFile::Open(const std::string& folder, const std::string& client) {
    return createAndOpen(*this, "glreconheader", folder, client, kGlReconHeaderLength,
                         "GL Reconcile Header record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data");
}

// For group 1 the key is "01ACTIVE", two digits and the six characters of the System ID. When the
// header exists the function only reports it: the record is not read into the file object.
int glreconheader_getActive(CGlReconHeaderFile& file, int group) {
    char key[16];
    std::snprintf(key, sizeof key, "%02dACTIVE", group);
    if (EQLKEY(GLRECONHEADER_ID_KEY, key) != 0)
        return 0;
    char groupText[4];
    std::snprintf(groupText, sizeof groupText, "%02d", group);
    // Without this, amounts or comments of a record handled earlier through the same object could
    // end up in the new header.
    file.ClearFields();
    file.SetField(GRH_GROUP, groupText);
    file.SetField(GRH_SYSTEM_ID, "ACTIVE");
    file.SetField(GRH_DATE_STARTED, date_today());
    file.SetField(GRH_STATUS, "A");
    if (!file.WriteRecord(true)) {
        msg_box("GL Reconcile Header");
        std::exit(1);
    }
    return 1;
}

// Unlike the other two classes, this one has no Open with a length check and sets no error
// callback; creation is switched on here, so the inherited OpenFiles can be called directly.
CGlRecurHeadFile::CGlRecurHeadFile() {
    SetFile(GLRECURHEAD_FILE, "glrecurHead");
    SetFieldTable(&kGlRecurHeadRecord);
    AddKey(GLRECURHEAD_ID_KEY, &kRecurKeys[1], "GL RecurHead ID");
    SetCreateWhenMissing(true);
}
