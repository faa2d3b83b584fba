/*
 * Pins down the char-array helpers of text.h with tables of input and expected output. The helpers
 * mostly change the caller's buffer, so the tests copy each literal into a local array before the
 * call. Besides the plain results the tables fix the edges: empty text, text longer than the
 * width, positions past the end and buffers that are too small.
 */
#include "text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Text, InPlaceChanges) {
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    };
    // Maps a case's name to its call. A name missing from this chain would leave the buffer
    // unchanged, so a new kind of case needs a branch here too.
    auto apply = [](const std::string& name, char* b) {
        if (name == "trimRight")
            text_trimRight(b);
        else if (name == "trimLeft")
            text_trimLeft(b);
        else if (name == "upper")
            text_toUpper(b);
        else if (name == "lower")
            text_toLower(b);
        else if (name == "zeroPad5")
            text_zeroPad5(b);
        else if (name == "keepDigits")
            text_keepDigits(b);
        else if (name == "pad8")
            text_padRight(b, 8, '.');
        else if (name == "zeroPad3")
            text_zeroPadUpper(b, 3);
    };
    // Only the blank counts as trimmable, so the tab stays. Bytes above ASCII such as \xe9 keep
    // their case, and a text longer than the zero-padded width loses its end: "12345" at 3 gives
    // "123".
    const Case cases[] = {
        {"trimRight", "ab  ", "ab"},
        {"trimRight", "  ", ""},
        {"trimRight", "a\t", "a\t"},
        {"trimLeft", "  ab ", "ab "},
        {"trimLeft", "", ""},
        {"upper", "aZ\xe9-q", "AZ\xe9-Q"},
        {"lower", "AZ\xc9-q", "az\xc9-q"},
        {"zeroPad5", "ab", "000AB"},
        {"zeroPad5", "12  ", "00012"},
        {"zeroPad5", "", "00000"},
        {"zeroPad5", "12345", "12345"},
        {"zeroPad3", "12345", "123"},
        {"keepDigits", "12-34 AB 5", "12345"},
        {"keepDigits", "no digits", ""},
        {"pad8", "abc", "abc....."},
        {"pad8", "abcdefghij", "abcdefghij"},
    };
    for (const auto& c : cases) {
        // The padding helpers get no buffer size, so the array must hold the padded result with
        // its terminator.
        char buffer[32] = {};
        strcpy(buffer, c.in);
        apply(c.name, buffer);
        EXPECT_STREQ(buffer, c.out) << c.name << " of '" << c.in << "'";
    }

    char text[] = "a.b.c.d";
    // With a limit of 2 the third dot survives; the next call's limit of 0 means no limit and
    // takes it.
    text_replaceChar(text, '.', '-', 2);
    EXPECT_STREQ(text, "a-b-c.d");
    text_replaceChar(text, '.', '-', 0);
    EXPECT_STREQ(text, "a-b-c-d");
    text_replaceChar(text, '-', '-', 0);
    EXPECT_STREQ(text, "a-b-c-d");

    EXPECT_STREQ(text_blanksToUnderscores("Employee List Help"), "Employee_List_Help");
    // The shared result buffer holds 128 bytes, so 300 blanks come back as 127 underscores and the
    // terminator.
    std::string longTopic(300, ' ');
    EXPECT_EQ(strlen(text_blanksToUnderscores(longTopic.c_str())), 127u);

    EXPECT_STREQ(text_skipLeadingZeros("000120"), "120");
    EXPECT_STREQ(text_skipLeadingZeros("000"), "");
    EXPECT_STREQ(text_skipLeadingZeros("120"), "120");
    EXPECT_STREQ(text_skipLeadingZeros(""), "");
}

TEST(Text, SplitName) {
    struct Case {
        const char* name;
        const char* last;
        const char* first;
    };
    // Without a comma the text is split at its first blank, so "Mary Ann Smith" gives the last
    // name "Ann Smith". A separator in second place, as in "J Smith", does not split at all.
    const Case cases[] = {
        {"John Smith", "Smith", "John"},
        {"Smith, John  ", "Smith", "John"},
        {"Mary Ann Smith", "Ann Smith", "Mary"},
        {"Cher", "Cher", ""},
        {"J Smith", "J Smith", ""},
        {"Smith,John", "Smith", "John"},
        {"", "", ""},
        {"X", "X", ""},
        {"Anne   Dubois ", "Dubois", "Anne"},
    };
    for (const auto& c : cases) {
        // The outputs start as "junk" to show that both are written even when a part is empty.
        char name[64], last[64] = "junk", first[64] = "junk";
        strcpy(name, c.name);
        text_splitName(name, last, first);
        EXPECT_STREQ(last, c.last) << c.name;
        EXPECT_STREQ(first, c.first) << c.name;
    }
}

// Positions count from 1 and 0 means not found. The start is a position as well: "a?c" in
// "xxabcaXc" is found at 3 from 1, and at 6 from 4.
TEST(Text, FindPattern) {
    struct Case {
        const char* pattern;
        const char* text;
        int start;
        int found;
    };
    // The class '!' runs from 'A' to 'z' in byte order, so '[' and '_' match while '{' does not.
    // An empty pattern matches where the search starts.
    const Case cases[] = {
        {">", "<tag>value", 1, 5},
        {"##", "ab12", 1, 3},
        {"abcdef", "abc", 1, 0},
        {"?", "xyz", 2, 2},
        {"a?c", "xxabcaXc", 1, 3},
        {"a?c", "xxabcaXc", 4, 6},
        {"*", "  x", 1, 3},
        {"*", " \t\n", 1, 0},
        {"*", "\xe9", 1, 1},
        {"!", "09[", 1, 3},
        {"!", "{~", 1, 0},
        {"!!", "a_b", 1, 1},
        {"#-#", "1a2-3", 1, 3},
        {"", "abc", 2, 2},
        {"", "", 1, 1},
        {"c", "abc", 4, 0},
        {"c", "abc", 99, 0},
        {"a", "abc", 0, 1},
        {"thunderbird", "/usr/bin/thunderbird %u", 1, 10},
        {"</T>", "v</U></T>", 1, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_findPattern(c.pattern, c.text, c.start), c.found)
            << "'" << c.pattern << "' in '" << c.text << "' from " << c.start;
}

TEST(Text, IsDigits) {
    const std::pair<const char*, int> cases[] = {{"", 0}, {"07", 1}, {"7a", 0}, {" 7", 0}, {"1234567890", 1}};
    for (const auto& [text, digits] : cases)
        EXPECT_EQ(text_isDigits(text), digits) << '"' << text << '"';
    EXPECT_EQ(text_isDigits(nullptr), 0);
}

// Both functions return the length the whole result would have had, so a value not below the
// buffer size tells the caller that text was cut.
TEST(Text, BoundedCopies) {
    char small[6] = "zzzzz";
    EXPECT_EQ(text_copyBounded(small, "abcdefgh", sizeof small), 8);
    EXPECT_STREQ(small, "abcde");
    // A size of 0 writes nothing, which is why the earlier text is still there.
    EXPECT_EQ(text_copyBounded(small, "xy", 0), 2);
    EXPECT_STREQ(small, "abcde");

    char buffer[8] = "ab";
    EXPECT_EQ(text_appendBounded(buffer, "cd", sizeof buffer), 4);
    EXPECT_STREQ(buffer, "abcd");
    // Four characters and six more would make 10, but only seven fit beside the terminator.
    EXPECT_EQ(text_appendBounded(buffer, "efghij", sizeof buffer), 10);
    EXPECT_STREQ(buffer, "abcdefg");
    // No terminator within the size: nothing is appended and the answer is 4 + 2 = 6. The bytes
    // are compared by count because a string comparison would read past the array.
    char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(text_appendBounded(full, "xy", sizeof full), 6);
    EXPECT_EQ(std::string(full, 4), "abcd");
}
