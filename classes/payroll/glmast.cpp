/*
 * Describes the ledger's account master and looks up single accounts in it. Both lookups go
 * through readMaster, which turns the account into a blank-padded key, finds the record by index
 * and reads it whole; the wanted field is then cut out at the offset that fieldOffset adds up from
 * the layout. The caller opens the data file and index and passes their kit numbers.
 */
#include "glmast.h"

#include "fieldlayout.h"
#include "isam.h"
#include "msgseam.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr auto kFields = [] {
    layout::Fields<47> f;
    f.add(25, '@', "Title");
    f.add(3, '@', "Type Code");
    f.add(1, '@', "Parenthesis");
    f.add(3, '@', "Format Code");
    f.add(3, '@', "Schedule Code");
    f.add(11, 'C', "Current Month Balance");
    f.add(12, 'C', "Current Year Balance");
    f.add(1, '@', "Active this Month");
    f.add(12, 'C', "Last Year Balance");
    for (int i = 1; i <= 12; ++i)
        f.addNumbered(11, 'C', "Prior Month Balance ", i);
    f.add(12, 'C', "Prior Year Opening");
    f.add(12, 'C', "Prior Year Adjusting");
    f.add(12, 'C', "Annual Budget");
    f.add(1, '@', "Account Group");
    for (int i = 1; i <= 8; ++i)
        f.addNumbered(8, '@', "Reserved ", i);
    f.add(3, '@', "Reserved 9");
    for (int i = 1; i <= 12; ++i)
        f.addNumbered(11, 'C', "Fiscal Month Balance ", i);
    f.add(7, 'E', "Account Number");
    return f;
}();
static_assert(kFields.count == 47);
static_assert(layout::widthOf(kFields.defs.data(), 47) == 446);

// glidxf stores the last three characters ahead of the first four, so account 1234567 is indexed
// as 5671234.
constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(7, KeyUnique, "glidx", {layout::segment(kFields.defs.data(), GLM_ACCOUNT)}),
    layout::key(7, KeyUnique, "glidxf",
                {layout::segmentPart(kFields.defs.data(), GLM_ACCOUNT, 4, 3),
                 layout::segmentPart(kFields.defs.data(), GLM_ACCOUNT, 0, 4)}),
};

} // namespace

const FieldTable kGlMasterRecord = {47, 2, kGlMasterLength, kFields.defs.data(), kKeys};

void glmast_checkRecordSize(int fileNumber) {
    long actual = GETFIL(fileNumber, 0);
    if (actual == kGlMasterLength)
        return;
    char text[200];
    std::snprintf(text, sizeof text, "GL record Size is Incorrect (%ld)(%d)\n\nCall Tessaly Data", actual,
                  kGlMasterLength);
    msg_box(text);
    std::exit(1);
}

namespace {

// The account's master record through the open index; false when it has none.
bool readMaster(int dataFile, int indexFile, const char* account, char (&record)[kGlMasterLength]) {
    // Seven blanks, overwritten from the left: "4010" is searched as "4010" and three blanks. A
    // longer account is cut at seven characters, and a null one searches for blanks.
    char key[8] = "       ";
    if (account)
        std::memcpy(key, account, std::min<std::size_t>(std::strlen(account), 7));
    const long address = EQLKEY(indexFile, key);
    return address != 0 && READREC(dataFile, address, record) == 0;
}

int fieldOffset(int field) {
    int offset = 0;
    // Fields count from 1, so the title is at 0, the type code at 25 and the account number at
    // 439.
    for (int f = 1; f < field; ++f)
        offset += kGlMasterRecord.fields[f].length;
    return offset;
}

} // namespace

bool glmast_isPostableAccount(int dataFile, int indexFile, const char* account) {
    char record[kGlMasterLength];
    if (!readMaster(dataFile, indexFile, account, record))
        return false;
    return record[fieldOffset(GLM_TYPE_CODE)] == '9';
}

std::string glmast_accountTitle(int dataFile, int indexFile, const char* account) {
    char record[kGlMasterLength];
    if (!readMaster(dataFile, indexFile, account, record))
        return "";
    // The field has no terminator in the record, so its length must be given.
    std::string title(record + fieldOffset(GLM_TITLE), static_cast<std::size_t>(kGlMasterRecord.fields[GLM_TITLE].length));
    while (!title.empty() && (title.back() == ' ' || title.back() == '\0'))
        title.pop_back();
    return title;
}
