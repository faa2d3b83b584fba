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
    const int widths[] = {1, 3, 3, 11, 12, 1, 12};
    int n = 3;
    for (int w : widths)
        f.addNumbered(w, '@', "Field ", n++);
    for (int i = 0; i < 12; ++i)
        f.addNumbered(11, '@', "Field ", n++);
    for (int w : {12, 12, 12, 1})
        f.addNumbered(w, '@', "Field ", n++);
    for (int i = 0; i < 8; ++i)
        f.addNumbered(8, '@', "Field ", n++);
    f.addNumbered(3, '@', "Field ", n++);
    for (int i = 0; i < 12; ++i)
        f.addNumbered(11, '@', "Field ", n++);
    f.add(7, 'E', "Account Number");
    return f;
}();
static_assert(kFields.count == 47);
static_assert(layout::widthOf(kFields.defs.data(), 47) == 446);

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
    char key[8] = "       ";
    if (account)
        std::memcpy(key, account, std::min<std::size_t>(std::strlen(account), 7));
    const long address = EQLKEY(indexFile, key);
    return address != 0 && READREC(dataFile, address, record) == 0;
}

int fieldOffset(int field) {
    int offset = 0;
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
    std::string title(record + fieldOffset(GLM_TITLE), static_cast<std::size_t>(kGlMasterRecord.fields[GLM_TITLE].length));
    while (!title.empty() && (title.back() == ' ' || title.back() == '\0'))
        title.pop_back();
    return title;
}
