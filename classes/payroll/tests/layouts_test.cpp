/*
 * Holds the expected record layouts and keys of the payroll and ledger files as literal numbers,
 * so that a changed width or order in a field table, which would misread existing files, fails
 * here. Two tests walk hand-written lists and compare each row with the field table it points to,
 * first fields and lengths, then keys. A third creates files of a wrong record length and expects
 * the table classes to refuse them through an error callback. The last checks the week key
 * computed from a date. A deliberate change to a field table needs its rows changed in both lists.
 */
#include "deductionfile.h"
#include "eiperiodfile.h"
#include "fieldlayout.h"
#include "gllive.h"
#include "glmast.h"
#include "isam.h"
#include "paycodefile.h"
#include "paydepos.h"
#include "payjobm.h"
#include "paymast.h"
#include "payratem.h"
#include "payrolllivedetailfile.h"
#include "payrolllivefile.h"
#include "payytd.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "tracker.h"
#include "yeartodatefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One expected field. The number counts from 1, and the offset is in bytes from the start of the
// record, not from the field before.
struct Spot {
    int field;
    int offset;
    int width;
    char type;
    // An empty string is still a check: the job file's fields are expected to have empty names.
    const char* name; // nullptr: not checked
};

// The expected shape of one field table. The table is held by pointer, so the test reads the very
// definition that the program uses.
struct Layout {
    // Only a label for failure messages, which is why the two forms of paymast can stand in the
    // list side by side.
    const char* file;
    const FieldTable* table;
    // Does not count the dummy in slot 0, so it is also the number of the last field.
    int fields;
    int recordLength;
    // Kept apart from the record length because the two need not agree: paylive has 500 against
    // 501, glmast 450 against 446.
    int fieldsWidth;
    // Long files list a selection. A wrong width in a field left out still shows in the total
    // width, unless another one makes up for it.
    std::vector<Spot> spots;
};

// Fields 1 to 24 and 97 to 122 are listed singly. The 72 fields between them are 24 deductions of
// three fields each and are added by calculation below.
std::vector<Spot> employeeSpots() {
    // The offsets run on without gaps, so each one is the offset before it plus that field's
    // width. The last field ends at 1353 + 120 = 1473, the record length.
    std::vector<Spot> s = {
        {1, 0, 50, '@', "Name"},
        {2, 50, 35, '@', "Address"},
        {3, 85, 25, '@', "City and Province"},
        {4, 110, 7, '@', "Postal Code"},
        {5, 117, 12, '@', "Phone Number"},
        {6, 129, 11, '@', "SIN"},
        {7, 140, 6, 'G', "Date of Birth"},
        {8, 146, 2, '@', "Pay Period"},
        {9, 148, 13, 'C', "Regular Rate"},
        {10, 161, 7, 'C', nullptr},
        {11, 168, 6, 'B', nullptr},
        {12, 174, 10, 'C', nullptr},
        {13, 184, 1, '@', nullptr},
        {14, 185, 1, '@', nullptr},
        {15, 186, 1, '@', nullptr},
        {16, 187, 1, '@', nullptr},
        {17, 188, 8, 'C', "Advance"},
        {18, 196, 6, 'G', nullptr},
        {19, 202, 6, 'G', nullptr},
        {20, 208, 7, 'E', "Cost Account"},
        {21, 215, 2, '@', nullptr},
        {22, 217, 8, '@', nullptr},
        {23, 225, 2, '@', nullptr},
        {24, 227, 7, '@', "Cheque Number"},
        {97, 882, 5, 'B', "Pay Period Hours"},
        {98, 887, 1, '@', nullptr},
        {99, 888, 6, 'B', "TD1 Provincial"},
        {100, 894, 4, '@', nullptr},
        {101, 898, 5, '@', nullptr},
        {102, 903, 18, '@', "Account Number"},
        {103, 921, 5, 'A', "Employee Number"},
        {104, 926, 25, '@', nullptr},
        {105, 951, 25, '@', nullptr},
        {106, 976, 1, '@', nullptr},
        {107, 977, 1, '@', "Gender"},
        {108, 978, 30, '@', nullptr},
        {109, 1008, 2, '@', "Province"},
        {110, 1010, 10, 'C', nullptr},
        {111, 1020, 1, '@', nullptr},
        {112, 1021, 10, '@', nullptr},
        {113, 1031, 5, '@', nullptr},
        {114, 1036, 5, '@', nullptr},
        {115, 1041, 60, '@', "Email Address"},
        {116, 1101, 12, '@', nullptr},
        {117, 1113, 1, '@', "Include on VavaZuzod"},
        {118, 1114, 6, 'G', "Hired Date"},
        {119, 1120, 1, '@', nullptr},
        {120, 1121, 112, '@', "Reserved 1"},
        {121, 1233, 120, '@', nullptr},
        {122, 1353, 120, '@', "Reserved 3"},
    };
    // A deduction takes 27 bytes: amount 7, code 12, maximum 8. Within its block the code
    // therefore starts at 7 and the maximum at 19, which gives 241 and 253 for the first block at
    // 234.
    s.push_back({25, 234, 7, 'C', "Deduction Amount  1"});
    s.push_back({26, 241, 12, '@', "Deduction Code    1"});
    s.push_back({27, 253, 8, 'C', "Deduction Max     1"});
    // The 24th block starts 23 blocks on, at 234 + 27 * 23 = 855, and ends at 882, where field 97
    // begins.
    s.push_back({94, 234 + 27 * 23, 7, 'C', "Deduction Amount  24"});
    s.push_back({95, 234 + 27 * 23 + 7, 12, '@', "Deduction Code    24"});
    s.push_back({96, 234 + 27 * 23 + 19, 8, 'C', "Deduction Max     24"});
    // Checks where each of the 24 amounts lies: n = 2 gives field 28 at 261. The first and last
    // repeat spots from above, this time without a name.
    for (int n = 1; n <= 24; ++n)
        s.push_back({25 + 3 * (n - 1), 234 + 27 * (n - 1), 7, 'C', nullptr});
    return s;
}

// The record is made of groups of equal fields laid end to end, with the employee number last, at
// 1006. The longer groups are given by their first and last members, so a group with one field too
// many or too few moves what follows it.
std::vector<Spot> yearToDateSpots() {
    // Deductions are 24 fields of 8 bytes from 348 to 540, then come 28 periods of 7 bytes up to
    // 736 and 54 hours fields of 5 bytes up to 1006.
    std::vector<Spot> s = {{1, 0, 7, 'D', "Reg Hours 1"},
                           {2, 7, 7, 'D', "Ot Hours 2"},
                           {3, 14, 7, 'D', "Hours 3"},
                           {18, 119, 7, 'D', "Hours 18"},
                           {19, 126, 8, 'D', "Reg Wages 1"},
                           {20, 134, 8, 'D', "Ot Wages 2"},
                           {36, 262, 8, 'D', "Wages 18"},
                           {37, 270, 8, 'D', "Hol Pay Paid"},
                           {38, 278, 8, 'D', "Hol Pay With"},
                           {39, 286, 8, 'D', "Gross"},
                           {40, 294, 8, 'D', "Net"},
                           {41, 302, 8, 'D', "CPP Earnings"},
                           {42, 310, 8, 'D', "Commissions"},
                           {43, 318, 8, 'D', "EI Earnings"},
                           {44, 326, 8, 'D', "Federal Tax"},
                           {45, 334, 7, 'D', "Cpp"},
                           {46, 341, 7, 'D', "Uic"},
                           {47, 348, 8, 'D', "Deduction Amt 1"},
                           {70, 532, 8, 'D', "Deduction Amt 24"},
                           {71, 540, 7, 'D', "Uic Period 1"},
                           {98, 729, 7, 'D', "Uic Period 28"},
                           {99, 736, 5, 'D', "Uic Hrs 1"},
                           {152, 1001, 5, 'D', "Uic Hrs 54"},
                           {153, 1006, 5, 'A', "Employee"}};
    // Hours and wages each have 18 fields, so one loop places both groups.
    for (int n = 1; n <= 18; ++n) {
        // The last one, n = 18, lies at 119 and ends at 126, the base used for the wages.
        s.push_back({n, 7 * (n - 1), 7, 'D', nullptr});
        // Wages are numbered 18 after the matching hours: n = 18 gives field 36 at 126 + 136 =
        // 262, ending at 270 where field 37 starts.
        s.push_back({18 + n, 126 + 8 * (n - 1), 8, 'D', nullptr});
    }
    return s;
}

// The list is built on the first call and kept until the program ends, so the returned reference
// stays valid.
const std::vector<Layout>& layouts() {
    // A row gives label, table, field count, record length, summed field widths and spots. In most
    // rows the last field ends exactly at the record length, as in gllive with 406 + 29 = 435. In
    // paylive it ends at 373 + 128 = 501, one past the record length, and in glmast at 439 + 7 =
    // 446, four short of it.
    static const std::vector<Layout> all = {
        {"paymast", &kEmployeeMasterRecord, 122, 1473, 1473, employeeSpots()},
        {"paymast earlier",
         &kEmployeeMasterRecordV1,
         103,
         891,
         891,
         {{1, 0, 25, '@', "Name"},
          {2, 25, 25, '@', "Address"},
          {17, 153, 8, 'C', "Advance Amount"},
          {103, 886, 5, 'A', "Employee Number"}}},
        {"payytd", &kYearToDateRecord, 153, 1011, 1011, yearToDateSpots()},
        {"paypaycode",
         &kPayCodeRecord,
         8,
         138,
         138,
         {{1, 0, 2, 'B', "Auto ID"},
          {2, 2, 2, 'A', "Paycode ID"},
          {3, 4, 30, '@', "Name"},
          {4, 34, 1, '@', "Hours Flag"},
          {5, 35, 1, '@', "Wages Flag"},
          {6, 36, 1, '@', "Active Flag"},
          {7, 37, 1, '@', "Type"},
          {8, 38, 100, '@', "Reserved"}}},
        {"paydeduct",
         &kDeductionRecord,
         11,
         169,
         169,
         {{1, 0, 2, 'B', "Auto ID"},
          {2, 2, 2, 'A', "Deduction ID"},
          {3, 4, 30, '@', "Name"},
          {4, 34, 7, 'E', "GL Account"},
          {5, 41, 2, '@', "Deduction Type"},
          {6, 43, 12, '@', "Default Rule"},
          {7, 55, 8, 'C', "Default Max"},
          {8, 63, 4, '@', "T4 Box Number"},
          {9, 67, 1, '@', "T4 Type"},
          {10, 68, 1, '@', "Active Flag"},
          {11, 69, 100, '@', "Reserved"}}},
        {"gllive",
         &kGlLiveRecord,
         41,
         435,
         435,
         {{1, 0, 7, 'E', "Account Number"},
          {2, 7, 6, 'G', "Transaction Date"},
          {3, 13, 12, 'C', nullptr},
          {8, 53, 40, '@', "Source Type Name"},
          {9, 93, 3, '@', "Source Client"},
          {12, 98, 4, '@', "GL Audit Number"},
          {15, 106, 30, '@', "User Name"},
          {16, 136, 5, '@', "System Time"},
          {17, 141, 6, '@', "System Date"},
          {18, 147, 6, '@', "System ID"},
          {19, 153, 5, 'A', "Customer Number"},
          {24, 198, 7, 'A', "Product Code"},
          {25, 205, 7, '@', "Cheque Number"},
          {30, 260, 12, '@', "Payroll Live ID"},
          {32, 279, 4, '@', "GLAuditOld"},
          {33, 283, 6, '@', "System Audit"},
          {38, 345, 1, '@', "Payroll Current Year"},
          {41, 406, 29, '@', "Reserved3"}}},
        {"glreconcile",
         &kGlReconcileRecord,
         24,
         273,
         273,
         {{1, 0, 7, 'E', "Account Number"},
          {2, 7, 12, 'C', "Amount"},
          {3, 19, 6, 'G', "Entry Date"},
          {6, 28, 6, 'G', "Reconciled Date"},
          {7, 34, 1, '@', "Source Module"},
          {14, 106, 7, '@', "Reference Number"},
          {15, 113, 5, 'A', "Vendor Number"},
          {16, 118, 4, '@', "GL Audit Number"},
          {21, 161, 6, '@', "System Date"},
          {22, 167, 6, '@', "System ID"},
          {23, 173, 40, '@', "Comment"},
          {24, 213, 60, '@', "Reserved"}}},
        {"payjobm",
         &kJobRecord,
         5,
         58,
         58,
         {{1, 0, 7, '@', ""},
          {2, 7, 25, '@', ""},
          {3, 32, 9, '@', ""},
          {4, 41, 10, '@', ""},
          {5, 51, 7, '@', ""}}},
        {"paylive",
         &kPayrollLiveRecord,
         48,
         500,
         501,
         {{1, 0, 5, 'A', "Employe Number"},
          {2, 5, 7, '@', "Cheque Number"},
          {3, 12, 6, 'G', nullptr},
          {8, 33, 6, 'G', "Pay Period Date"},
          {14, 49, 30, '@', "Computer Name"},
          {17, 114, 6, '@', "System Date"},
          {18, 120, 6, '@', "ID Number"},
          {19, 126, 2, '@', "Cheque Type"},
          {20, 128, 12, 'C', "Gross"},
          {25, 188, 1, '@', "EI Week"},
          {27, 190, 12, 'C', "Insurable Hours"},
          {39, 334, 12, 'C', "Provincial TD1"},
          {42, 348, 12, '@', "Holiday Setup"},
          {47, 371, 2, '@', "Department"},
          {48, 373, 128, '@', "Reserved"}}},
        {"paylivedet",
         &kPayrollLiveDetailRecord,
         12,
         250,
         250,
         {{3, 12, 12, '@', "Live Header ID"},
          {4, 24, 1, '@', "Type"},
          {5, 25, 2, '@', "Code"},
          {6, 27, 30, '@', "Name"},
          {7, 57, 12, 'C', "Hours"},
          {10, 93, 7, 'B', "Job"},
          {11, 100, 20, '@', "Rule"},
          {12, 120, 130, '@', "Reserved"}}},
        {"payeiPeriod",
         &kEiPeriodRecord,
         8,
         137,
         137,
         {{1, 0, 5, 'A', "Employee ID"},
          {2, 5, 3, '@', "ISOYear"},
          {3, 8, 2, '@', "ISOWeek"},
          {4, 10, 6, 'G', "PP Date"},
          {5, 16, 6, 'D', "Hours"},
          {6, 22, 9, 'D', "Wages"},
          {7, 31, 6, 'G', "Cheque Date"},
          {8, 37, 100, '@', "Reserved"}}},
        {"paydepos",
         &kEmployeeDepositRecord,
         9,
         66,
         66,
         {{1, 0, 5, '@', "Employee"},
          {2, 5, 20, '@', "Bank Name"},
          {3, 25, 5, 'B', "Transit Number"},
          {4, 30, 4, 'B', "Institution Code"},
          {5, 34, 12, 'B', "Account Number"},
          {6, 46, 1, '@', "Status"},
          {7, 47, 5, '@', "Changed User ID"},
          {8, 52, 5, '@', "Approved User ID"},
          {9, 57, 9, '@', "Reserved"}}},
        {"payratem",
         &kPayRateRecord,
         3,
         14,
         14,
         {{1, 0, 5, 'A', nullptr}, {2, 5, 2, '@', nullptr}, {3, 7, 7, 'C', nullptr}}},
        {"paynotm",
         &kNoteRecord,
         3,
         47,
         47,
         {{1, 0, 5, '@', nullptr}, {2, 5, 2, '@', nullptr}, {3, 7, 40, '@', nullptr}}},
        {"paytrack",
         &kTrackerRecord,
         19,
         420,
         420,
         {{1, 0, 2, '@', "Log Level"},
          {2, 2, 20, '@', "User Login"},
          {3, 22, 30, '@', "Computer"},
          {4, 52, 6, 'G', "Date"},
          {5, 58, 10, '@', "Time"},
          {6, 68, 30, 'A', "Key"},
          {7, 98, 30, '@', "Secondary ID"},
          {8, 128, 30, 'A', "Secondary Key"},
          {9, 158, 2, '@', "Action Key"},
          {10, 160, 100, '@', "Message"},
          {11, 260, 30, 'A', "Original"},
          {12, 290, 30, 'A', "New"},
          {13, 320, 2, '@', "Entry Type"},
          {14, 322, 10, 'B', "Quantity"},
          {15, 332, 12, 'C', "Price"},
          {16, 344, 12, 'C', "Cost Price"},
          {17, 356, 7, 'A', "Product Code"},
          {18, 363, 2, '@', "Cost Code"},
          {19, 365, 55, '@', "Reserved"}}},
        {"glmast",
         &kGlMasterRecord,
         47,
         450,
         446,
         {{1, 0, 25, '@', "Title"}, {2, 25, 3, '@', "Type Code"}, {47, 439, 7, 'E', "Account Number"}}},
    };
    return all;
}

TEST(Layouts, OffsetsAndLengthsOfEveryFile) {
    // The checks inside are EXPECT, so one run reports the differences of all tables and not just
    // the first.
    for (const Layout& l : layouts()) {
        const FieldTable& t = *l.table;
        EXPECT_EQ(t.fieldCount, l.fields) << l.file;
        EXPECT_EQ(t.recordLength, l.recordLength) << l.file;
        EXPECT_EQ(layout_fieldsWidth(t), l.fieldsWidth) << l.file;
        // The placeholder in slot 0 lets a field number serve directly as the array index. Without
        // it the numbers in the spots would point one field too far.
        EXPECT_STREQ(t.fields[0].name, "dummy") << l.file;
        for (const Spot& s : l.spots) {
            // Names the table and field in a failure, since the bare numbers of a mismatch would
            // not tell which spot was meant.
            std::string where = std::string(l.file) + " field " + std::to_string(s.field);
            EXPECT_EQ(layout_fieldOffset(t, s.field), s.offset) << where;
            EXPECT_EQ(t.fields[s.field].length, s.width) << where;
            EXPECT_EQ(t.fields[s.field].type, s.type) << where;
            if (s.name) {
                EXPECT_STREQ(t.fields[s.field].name, s.name) << where;
            }
        }
    }
}

// One expected key. The segments stand in the order in which they are joined, which decides how
// the index sorts.
struct KeyCase {
    const char* name;
    const FieldTable* table;
    // Position in the table's key list, counted from 1 like the fields.
    int key;
    // The length in the index: the sum of the segments for a unique key, and four bytes more where
    // duplicates are allowed. An account of 7 characters thus makes an 11-byte key in
    // gllive_account.
    int length;
    int kind;
    const char* index;
    // A segment is field number, offset and length, with the offset counted from the start of the
    // record. It can cover part of a field, and a field can appear twice.
    std::vector<KeySegment> segments;
};

TEST(Layouts, KeysOfEveryFile) {
    // Date keys take the year from the end of the field first: gllive_date reads 2 bytes at 11 and
    // then 4 at 7, so 1220G6 is keyed as G61220. The index glidxf puts the last three characters
    // of the account ahead of the first four, so 1000100 becomes 1001000. The earlier paynidx uses
    // 16 of the 25 characters of the name, and with four bytes added its length is 20.
    const KeyCase cases[] = {
        {"payidx", &kEmployeeMasterRecord, 1, 5, KeyUnique, "payidx", {{103, 921, 5}}},
        {"paynidx", &kEmployeeMasterRecord, 2, 54, KeyDuplicates, "paynidx", {{1, 0, 50}}},
        {"payidx earlier", &kEmployeeMasterRecordV1, 1, 5, KeyUnique, "payidx", {{103, 886, 5}}},
        {"paynidx earlier", &kEmployeeMasterRecordV1, 2, 20, KeyDuplicates, "paynidx", {{1, 0, 16}}},
        {"payydx", &kYearToDateRecord, 1, 5, KeyUnique, "payydx", {{153, 1006, 5}}},
        {"paypaycode_id", &kPayCodeRecord, 1, 2, KeyAutoNumber, "paypaycode_id", {{1, 0, 2}}},
        {"paydeduct_id", &kDeductionRecord, 1, 2, KeyAutoNumber, "paydeduct_id", {{1, 0, 2}}},
        {"gllive_dateID", &kGlLiveRecord, 1, 12, KeyUnique, "gllive_dateID", {{17, 141, 6}, {18, 147, 6}}},
        {"gllive_account", &kGlLiveRecord, 2, 11, KeyDuplicates, "gllive_account", {{1, 0, 7}}},
        {"gllive_date", &kGlLiveRecord, 3, 10, KeyDuplicates, "gllive_date", {{2, 11, 2}, {2, 7, 4}}},
        {"gllive_audit", &kGlLiveRecord, 4, 8, KeyDuplicates, "gllive_audit", {{12, 98, 4}}},
        {"gllive_sysAudit",
         &kGlLiveRecord,
         5,
         11,
         KeyDuplicates,
         "gllive_sysAudit",
         {{5, 26, 1}, {33, 283, 6}}},
        {"glreconcile_accountDate",
         &kGlReconcileRecord,
         1,
         17,
         KeyDuplicates,
         "glreconcile_accountDate",
         {{1, 0, 7}, {6, 32, 2}, {6, 28, 4}}},
        {"glreconcile_audit", &kGlReconcileRecord, 2, 8, KeyDuplicates, "glreconcile_audit", {{16, 118, 4}}},
        {"glreconcile_dateID",
         &kGlReconcileRecord,
         3,
         12,
         KeyUnique,
         "glreconcile_dateID",
         {{21, 161, 6}, {22, 167, 6}}},
        {"glreconcile_sysReference",
         &kGlReconcileRecord,
         4,
         12,
         KeyDuplicates,
         "glreconcile_sysReference",
         {{7, 34, 1}, {14, 106, 7}}},
        {"payjobi", &kJobRecord, 1, 7, KeyUnique, "payjobi", {{5, 51, 7}}},
        {"paylive_empChq",
         &kPayrollLiveRecord,
         1,
         16,
         KeyDuplicates,
         "paylive_empChq",
         {{1, 0, 5}, {2, 5, 7}}},
        {"paylive_dateID",
         &kPayrollLiveRecord,
         2,
         12,
         KeyUnique,
         "paylive_dateID",
         {{17, 114, 6}, {18, 120, 6}}},
        {"paylivedet_liveID",
         &kPayrollLiveDetailRecord,
         1,
         16,
         KeyDuplicates,
         "paylivedet_liveID",
         {{3, 12, 12}}},
        {"payeiPeriod_empISO",
         &kEiPeriodRecord,
         1,
         10,
         KeyUnique,
         "payeiPeriod_empISO",
         {{1, 0, 5}, {2, 5, 3}, {3, 8, 2}}},
        {"paydepoi", &kEmployeeDepositRecord, 1, 5, KeyUnique, "paydepoi", {{1, 0, 5}}},
        {"payratei", &kPayRateRecord, 1, 7, KeyUnique, "payratei", {{1, 0, 5}, {2, 5, 2}}},
        {"paynoti", &kNoteRecord, 1, 7, KeyUnique, "paynoti", {{1, 0, 5}, {2, 5, 2}}},
        {"paytrack_main", &kTrackerRecord, 1, 34, KeyDuplicates, "paytrack_main", {{6, 68, 30}}},
        {"paytrack_secondary",
         &kTrackerRecord,
         2,
         64,
         KeyDuplicates,
         "paytrack_secondary",
         {{7, 98, 30}, {8, 128, 30}}},
        {"glidx", &kGlMasterRecord, 1, 7, KeyUnique, "glidx", {{47, 439, 7}}},
        {"glidxf", &kGlMasterRecord, 2, 7, KeyUnique, "glidxf", {{47, 443, 3}, {47, 439, 4}}},
    };
    for (const KeyCase& c : cases) {
        // Comes before the key is fetched and ends the test on failure, so a key number beyond the
        // table's list is not used as an index.
        ASSERT_LE(c.key, c.table->keyCount) << c.name;
        const KeyDef& k = c.table->keys[c.key];
        EXPECT_EQ(k.keyLength, c.length) << c.name;
        EXPECT_EQ(k.kind, c.kind) << c.name;
        EXPECT_STREQ(k.indexName, c.index) << c.name;
        // The loop below runs by the expected count but also indexes the table's own segments, so
        // the two counts have to agree before it starts.
        ASSERT_EQ(k.segmentCount, static_cast<int>(c.segments.size())) << c.name;
        for (size_t i = 0; i < c.segments.size(); ++i) {
            EXPECT_EQ(k.segments[i].field, c.segments[i].field) << c.name << " " << i;
            EXPECT_EQ(k.segments[i].offset, c.segments[i].offset) << c.name << " " << i;
            EXPECT_EQ(k.segments[i].length, c.segments[i].length) << c.name << " " << i;
        }
    }
}

} // namespace

namespace {

// The callback is a plain function that is handed no object of the test, so what it hears is
// gathered in a global.
std::vector<std::string> g_failures;
int keepFailure(const char* name, int kind, const char*) {
    // The kind goes in front of the text so that one string comparison covers both; the size
    // failures are expected with kind 2.
    g_failures.push_back(std::to_string(kind) + ":" + name);
    return 1;
}

// A data file of another record length, under the table's own names, with its indexes.
void makeShortFile(CQOR_CtreeDB& t, const std::string& dir) {
    // The folder and client are passed to the table only here, and the FullFileName calls below
    // give bare names, so this call has to come first even though its result is not used.
    t.FileExists(dir.c_str(), "01");
    // ASSERT needs a function that returns void, and a failure leaves only this helper; the
    // calling test carries on.
    ASSERT_EQ(CREDAT(t.GetFileNumber(), t.FullFileName(t.GetTableName()), 100, 8192, 3), 0);
    // CREDAT leaves the file open. It is closed so that OpenFiles can open it afresh under the
    // same number.
    CLSFIL(t.GetFileNumber(), 3);
    // The table's key numbers are read one by one until -1 marks the end.
    for (int p = 0; t.GetKeyNumber(p) != -1; ++p) {
        const KeyDef* k = t.FindKeyDef(t.GetKeyNumber(p));
        // The indexes get their proper key length and duplicate setting, so the record length of
        // the data file is the one thing made to differ.
        ASSERT_EQ(CREIDX(t.GetKeyNumber(p), t.FullFileName(k->indexName), k->keyLength, 0,
                         k->kind == KeyDuplicates, 0, 8192, 3),
                  0);
        CLSFIL(t.GetKeyNumber(p), 3);
    }
}

} // namespace

TEST(Layouts, TableClassFilesOfAnotherLengthAreRefused) {
    TempFolder folder;
    // There is no fixture here, so the global session is saved and put back by hand. The base path
    // is set before the table objects are built.
    SessionEnvironment saved = g_session;
    g_session.winBasePath = folder.path().string();
    CPayrollLiveFile live;
    CPayrollLiveDetailFile detail;
    CEiPeriodFile weeks;
    CYearToDateFile ytd;
    CPayCodeFile codes(31, 32);
    CDeductionFile deductions(30, 33);
    struct Case {
        CQOR_CtreeDB* table;
        const char* text;
    };
    // The expected lengths are the record lengths listed in layouts(), so paylive says 500 and not
    // the 501 of its summed fields. The actual 100 is the length makeShortFile gives to the data
    // file.
    const Case cases[] = {
        {&live, "2:paylive record Size is Incorrect (Expected:500 Actual:100)\n\nCall Tessaly Data"},
        {&detail, "2:paylivedet record Size is Incorrect (Expected:250 Actual:100)\n\nCall Tessaly Data"},
        {&weeks, "2:payeiPeriod record Size is Incorrect (Expected:137 Actual:100)\n\nCall Tessaly Data"},
        {&ytd, "2:payytd. record Size is Incorrect (Expected:1011 Actual:100)\n\nCall Tessaly Data"},
        {&codes, "2:paypaycode record Size is Incorrect (Expected:138 Actual:100)\n\nCall Tessaly Data"},
        {&deductions, "2:paydeduct record Size is Incorrect (Expected:169 Actual:100)\n\nCall Tessaly Data"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, because the comparison below accepts exactly one failure and
        // would trip over one left from the case before.
        g_failures.clear();
        makeShortFile(*c.table, folder.dir());
        // Set before OpenFiles, since the refusal is reported through the callback while the
        // return value says only that opening failed.
        c.table->SetErrorCallback(keepFailure);
        EXPECT_FALSE(c.table->OpenFiles(folder.dir().c_str(), "01")) << c.text;
        EXPECT_EQ(g_failures, std::vector<std::string>{c.text});
        // Each table is closed before the next case, and CLISAM shuts the kit down only after the
        // last one.
        c.table->CloseFiles();
    }
    CLISAM();
    g_session = saved;
}

// The key is the ISO year less 1900, times 100, plus the ISO week: week 53 of 2026 gives 126 * 100
// + 53 = 12653.
TEST(EiPeriodKey, IsoWeekYearFrom1900AndWeek) {
    struct Case {
        const char* date;
        // The ISO year can differ from the calendar year. January 1, 2027 is a Friday and still
        // belongs to week 53 of 2026, so it shares its key with December 31. January 3, 2021 is a
        // Sunday in week 53 of 2020, and the Monday after it opens week 1 of 2021. An empty date
        // gives 0.
        long key;
    } cases[] = {{"1231C6", 12653}, {"0101C7", 12653}, {"0103C1", 12053}, {"0104C1", 12101}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(eiperiod_keyFromDate(c.date), c.key) << c.date;
}
