/*
 * Tests the functions that take a line of text apart: lists with a delimiter, a city with its
 * province, and phone numbers. Each result goes into arrays of the caller, so the tests also fix
 * what is written when a part is missing or too long.
 */
#include "text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TextFields, SkipLeadingZeros) {
    EXPECT_STREQ(text_skipLeadingZeros("000120"), "120");
    EXPECT_STREQ(text_skipLeadingZeros("000"), "");
    EXPECT_STREQ(text_skipLeadingZeros("10"), "10");
}

TEST(TextFields, SplitFields) {
    struct Case {
        const char* text;
        char delimiter;
        std::vector<std::string> fields;
    };
    // A run of delimiters counts as one and those at the end add no field, but one at the very
    // start yields an empty first field.
    const Case cases[] = {
        {"a;;b;", ';', {"a", "b"}},
        {";a", ';', {"", "a"}},
        {"", ';', {}},
        {"one,two,three", ',', {"one", "two", "three"}},
        {"x;;;", ';', {"x"}},
        {"a\0b", '\0', {}}, // a NUL delimiter would run past the end of the text
    };
    for (const Case& c : cases) {
        char slots[6 * kTextFieldSlot];
        // Starts at -1 so that an empty text has to store its 0.
        int count = -1;
        text_splitFields(c.text, c.delimiter, &count, slots, 6);
        ASSERT_EQ(count, static_cast<int>(c.fields.size())) << c.text;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(std::string(slots + i * kTextFieldSlot), c.fields[static_cast<std::size_t>(i)])
                << c.text;
    }
    // A field longer than its slot is cut, and no more fields are written than there are slots.
    std::string longField(100, 'x');
    // 100 characters meet a slot that keeps 80 and a terminator. With two slots "c" is dropped,
    // and the count tells the fields stored, not those present.
    std::string text = longField + ";b;c";
    char slots[2 * kTextFieldSlot];
    int count = 0;
    text_splitFields(text.c_str(), ';', &count, slots, 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::string(slots), std::string(80, 'x'));
    EXPECT_STREQ(slots + kTextFieldSlot, "b");
}

TEST(TextFields, SplitCityProvince) {
    struct Case {
        const char* text;
        const char* city;
        const char* province;
    };
    // A comma decides the split if there is one, otherwise the last blank does, which keeps "North
    // Battleford" together. A single word is taken as the province, and dots are removed from the
    // province only.
    const Case cases[] = {
        {"Regina, Sask.", "Regina", "Sask"},
        {"Saskatoon SK", "Saskatoon", "SK"},
        {"Prince Albert, S.K.  ", "Prince Albert", "SK"},
        {"North Battleford SK ", "North Battleford", "SK"},
        {"Manitoba", "", "Manitoba"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // The text is copied because the function trims it in place.
        char text[64], city[64], province[64];
        std::snprintf(text, sizeof text, "%s", c.text);
        addr_splitCityProvince(text, city, province);
        EXPECT_STREQ(city, c.city) << c.text;
        EXPECT_STREQ(province, c.province) << c.text;
    }
}

TEST(TextFields, PhoneSplit) {
    struct Case {
        const char* text;
        const char* areaIn;
        const char* area;
        const char* number;
        const char* extension;
    };
    // Twelve digits divide into 3, 7 and 2. Seven digits use the area code passed in, or "000" if
    // that is empty, while ten digits replace it: 780 becomes 306. A text without digits empties
    // all three outputs.
    const Case cases[] = {
        {"(306) 555-1234 x12", "", "306", "5551234", "12"},
        {"555-1234", "", "000", "5551234", ""},
        {"555-1234", "306", "306", "5551234", ""},
        {"306.555.1234", "780", "306", "5551234", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        // The area code is both input and output, so it is filled anew for every case.
        char area[8], number[32], extension[32];
        std::snprintf(area, sizeof area, "%s", c.areaIn);
        phone_split(c.text, area, number, extension);
        EXPECT_STREQ(area, c.area) << c.text;
        EXPECT_STREQ(number, c.number) << c.text;
        EXPECT_STREQ(extension, c.extension) << c.text;
    }
}
