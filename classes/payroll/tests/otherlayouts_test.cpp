/*
 * Checks the record layouts served by otherLayout_all and otherLayout_find in two passes. The
 * first walks the whole list and holds each layout to general rules: lookup by stem gives the same
 * table, fields have a name and a length, and key segments stay inside the fields they name. The
 * second compares chosen fields and keys with literal offsets, which catches a layout that agrees
 * with itself but is shifted.
 */
#include "fieldlayout.h"
#include "glmast.h"
#include "otherlayouts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Records whose fields do not fill them exactly: unnamed bytes at the end, or a last field
// longer than what the file keeps of it.
struct Tail {
    const char* stem;
    int fieldsWidth;
};
const Tail kTails[] = {
    {"armast", 241},       {"invsmast", 68},     {"arpatient", 357}, {"invevent", 647},
    {"invsvcheader", 577}, {"invpkgheader", 511}, {"araddm", 287},    {"arpcmast", 176},
    {"appcmast", 176},     {"glmast", 446},      {"invmop", 77},
};

// Gives the sum that the field lengths should reach. A stem without a row in kTails must fill its
// record exactly, so a new layout with spare bytes needs a row there or the width check fails.
int expectedWidth(const char* stem, int recordLength) {
    for (const Tail& t : kTails)
        if (std::strcmp(t.stem, stem) == 0)
            return t.fieldsWidth;
    return recordLength;
}

TEST(OtherLayouts, EveryLayoutHoldsTogether) {
    int count = 0;
    const OtherLayoutEntry* all = otherLayout_all(&count);
    ASSERT_EQ(count, 32);
    for (int i = 0; i < count; ++i) {
        const FieldTable& t = *all[i].table;
        SCOPED_TRACE(all[i].stem);
        // Pointers are compared, not contents: the lookup must hand out the very table that the
        // list holds.
        EXPECT_EQ(otherLayout_find(all[i].stem), all[i].table);
        EXPECT_EQ(layout_fieldsWidth(t), expectedWidth(all[i].stem, t.recordLength));
        // Fields and keys count from 1, while the segments within a key count from 0.
        for (int f = 1; f <= t.fieldCount; ++f) {
            EXPECT_GT(t.fields[f].length, 0) << "field " << f;
            EXPECT_NE(t.fields[f].name[0], '\0') << "field " << f;
        }
        ASSERT_GE(t.keyCount, 1);
        for (int k = 1; k <= t.keyCount; ++k) {
            const KeyDef& key = t.keys[k];
            SCOPED_TRACE(key.indexName);
            int sum = 0;
            for (int s = 0; s < key.segmentCount; ++s) {
                const KeySegment& seg = key.segments[s];
                // These two stop the test before a bad field number is used as an index or to ask
                // for an offset.
                ASSERT_GE(seg.field, 1);
                ASSERT_LE(seg.field, t.fieldCount);
                const int start = layout_fieldOffset(t, seg.field);
                EXPECT_GE(seg.offset, start);
                EXPECT_LE(seg.offset + seg.length, start + t.fields[seg.field].length);
                sum += seg.length;
            }
            // A key of kind KeyDuplicates is 4 bytes longer than its segments: segments of 5 and
            // 10 bytes give 19, and 15 for any other kind.
            EXPECT_EQ(key.keyLength, sum + (key.kind == KeyDuplicates ? 4 : 0));
        }
    }
    // A stem that is not listed and a null stem both give nullptr, so callers must test the result
    // before using it.
    EXPECT_EQ(otherLayout_find("paymast"), nullptr);
    EXPECT_EQ(otherLayout_find(nullptr), nullptr);
}

// A few places that the searches and the stand-in server depend on, read off the files.
TEST(OtherLayouts, FieldsAndKeysSitWhereTheFilesHaveThem) {
    struct Case {
        const char* stem;
        int field;
        int offset;
        int length;
        char type;
    };
    const Case cases[] = {
        {"armast", 22, 236, 5, 'A'},   {"arextra", 46, 742, 16, '@'},    {"arextra", 63, 917, 5, '@'},
        {"apvendor", 53, 703, 5, 'A'}, {"invmast", 2, 15, 43, '?'},      {"invmast", 33, 377, 15, 'A'},
        {"invextra", 68, 801, 36, '@'}, {"invsmast", 9, 65, 3, '@'},     {"arpatient", 22, 311, 46, '@'},
        {"invevent", 6, 50, 14, 'G'},  {"invsvcheader", 13, 100, 7, 'A'}, {"invpkgheader", 20, 323, 188, '@'},
        {"invstym", 38, 326, 15, 'A'}, {"invpoheader", 28, 485, 43, '@'}, {"araddm", 15, 262, 25, '@'},
        {"arov", 14, 97, 5, 'A'},      {"apinvoice", 20, 157, 15, '@'},  {"invcdm", 6, 43, 5, 'A'},
        {"arprocedure", 8, 66, 60, '@'}, {"ardiagnose", 3, 50, 40, '@'}, {"arrefdoc", 19, 322, 60, '@'},
        {"glmast", 47, 439, 7, 'E'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stem) + " field " + std::to_string(c.field));
        const FieldTable* t = otherLayout_find(c.stem);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(layout_fieldOffset(*t, c.field), c.offset);
        EXPECT_EQ(t->fields[c.field].length, c.length);
        EXPECT_EQ(t->fields[c.field].type, c.type);
    }
    // The modification date key is on the modification date, not the end date.
    const FieldTable* ev = otherLayout_find("invevent");
    const KeyDef& mDate = ev->keys[5];
    EXPECT_STREQ(mDate.indexName, "invevent_mDate");
    EXPECT_EQ(mDate.segments[0].field, 6);
    EXPECT_EQ(mDate.segments[0].offset, 50);
    // A date in a key: year first.
    const KeyDef& byCustomer = otherLayout_find("arov")->keys[2];
    ASSERT_EQ(byCustomer.segmentCount, 3);
    // The segment at offset 11 comes before the one at offset 7, so the key compares the later
    // bytes of the record first; swapping the two would change the sort order.
    EXPECT_EQ(byCustomer.segments[1].offset, 11);
    EXPECT_EQ(byCustomer.segments[2].offset, 7);
}

} // namespace
