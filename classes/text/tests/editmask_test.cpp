/*
 * Drives an EditMask as an input field would: parse a mask, fill in text, move the caret, then
 * type or delete. A mask mixes bracketed character sets, which accept input, with literals, which
 * stay put and are skipped by the caret. An empty input position shows the prompt '_'. The tests
 * compare the shown text and the caret after each scenario.
 */
#include "editmask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Positions 0, 1, 3 and 4 take digits, 2 is the literal dash, and 5 is the caret place behind the
// last input.
const std::string kDigitsDash = "[0-9][0-9]-[0-9][0-9]";

TEST(EditMask, MaskedTextFillsInputPositionsAndUsesUpInvalidCharacters) {
    struct Case {
        const char* mask;
        const char* text;
        const char* shown;
        int caret;
    };
    // A refused character still uses up its position: in "1a34" the a leaves a prompt at position
    // 1, and 3 and 4 land behind the dash. Outside brackets a backslash is a literal, so the
    // second character of "(\\-" belongs to the mask; inside, it escapes the next character. A
    // reversed range such as z-a does not match its own ends.
    const Case cases[] = {
        {"[0-9][0-9]-[0-9][0-9]", "1234", "12-34", 0},
        {"[0-9][0-9]-[0-9][0-9]", "1a34", "1_-34", 0},
        {"[0-9][0-9]-[0-9][0-9]", "", "__-__", 0},
        {"[0-9][0-9]-[0-9][0-9]", "12345678", "12-34", 0},
        {"(\\[a\\-]", "-", "(\\-", 2},
        {"[\\-a][\\-a]", "a-", "a-", 0},
        {"[\\\\]x", "\\", "\\x", 0},
        {"[!-\\\\]", "A", "A", 0},
        {"[z-a]", "z", "_", 0},
        {"[a-c-e]", "d", "d", 0},
        {"[a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_]",
         "PAY_RPT1", "PAY_RPT1", 0},
        {"[a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_]",
         "my.rpt", "my_rpt__", 0},
        {"-[[0-9]]", "7", "-7]", 1},
    };
    for (const Case& c : cases) {
        EditMask mask;
        ASSERT_TRUE(mask.parse(c.mask)) << c.mask;
        mask.setMaskedText(c.text);
        EXPECT_EQ(mask.text(), c.shown) << c.mask << " with " << c.text;
        // Filling the text puts the caret on the first input position, which is past the leading
        // literals.
        EXPECT_EQ(mask.caret(), c.caret) << c.mask;
        EXPECT_EQ(mask.count(), static_cast<int>(mask.text().size())) << c.mask;
    }
}

TEST(EditMask, BadMasksAreRefused) {
    struct Case {
        const char* mask;
        bool balanced;
        bool parses;
    };
    // Balance and parsing are separate answers: "0-9]" is unbalanced yet parses, with the lone
    // bracket as a literal, while "[-a]" is balanced but refused because a dash at the edge of a
    // set has to be escaped.
    const Case cases[] = {
        {"[0-9", false, false}, {"0-9]", false, true}, {"[[0-9]]", false, true},
        {"[-a]", true, false},  {"[a-]", true, false}, {"[\\-a]", true, true},
        {"[]", true, true},     {"a-b", true, true},   {"[0-9][", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditMask::bracketsBalanced(c.mask), c.balanced) << c.mask;
        EditMask mask;
        EXPECT_EQ(mask.parse(c.mask), c.parses) << c.mask;
        if (!c.parses) {
            // A refused mask leaves no positions behind.
            EXPECT_EQ(mask.count(), 0) << c.mask;
        }
    }
    EditMask mask;
    // 256 positions are the limit; one more is refused.
    EXPECT_TRUE(mask.parse(std::string(256, 'x')));
    EXPECT_EQ(mask.count(), 256);
    EXPECT_FALSE(mask.parse(std::string(257, 'x')));
}

TEST(EditMask, KeysOverwriteSkipLiteralsAndPutThePromptBack) {
    struct Case {
        const char* name;
        const char* start; // the text set up
        int caret;
        const char* keys; // digits and letters type; < backspace, D delete, L left, R right, H home, E end
        const char* text;
        int caretAfter;
    };
    // Typing "123" puts 1 and 2 at positions 0 and 1, jumps over the dash to 3, writes the 3 there
    // and ends at 4. Two backspaces from 5 clear 4 and then 3.
    const Case cases[] = {
        {"typing skips the literal", "", 0, "123", "12-3_", 4},
        {"a letter in a digit position changes nothing", "", 0, "x", "__-__", 0},
        {"typing at the last position leaves the caret behind it", "123", 4, "4", "12-34", 5},
        {"typing behind the last position does nothing", "1234", 5, "9", "12-34", 5},
        {"backspace at the first position does nothing", "1234", 0, "<", "12-34", 0},
        {"backspace jumps back over the literal", "1234", 3, "<", "1_-34", 1},
        {"backspace behind the end", "1234", 5, "<<", "12-__", 3},
        {"delete puts the prompt back and moves on", "1234", 1, "D", "1_-34", 3},
        {"delete behind the last position does nothing", "1234", 5, "D", "12-34", 5},
        {"left skips the literal", "1234", 3, "L", "12-34", 1},
        {"left at the first position stays", "1234", 0, "L", "12-34", 0},
        {"right at the last goes behind it", "1234", 4, "R", "12-34", 5},
        {"right skips the literal", "1234", 1, "R", "12-34", 3},
        {"home and end", "1234", 3, "EH", "12-34", 0},
        {"end then type", "1234", 0, "E5", "12-34", 5},
    };
    for (const Case& c : cases) {
        EditMask mask;
        ASSERT_TRUE(mask.parse(kDigitsDash));
        mask.setMaskedText(c.start);
        // Set after the text, because setMaskedText moves the caret itself.
        mask.setCaret(c.caret);
        for (const char* k = c.keys; *k; ++k) {
            switch (*k) {
            case '<':
                mask.backspace();
                break;
            case 'D':
                // Equal start and end mean that nothing is selected.
                mask.deleteKey(0, 0);
                break;
            case 'L':
                mask.left();
                break;
            case 'R':
                mask.right();
                break;
            case 'H':
                mask.home();
                break;
            case 'E':
                mask.end();
                break;
            default:
                mask.typeChar(*k, 0, 0);
                break;
            }
        }
        EXPECT_EQ(mask.text(), c.text) << c.name;
        EXPECT_EQ(mask.caret(), c.caretAfter) << c.name;
    }
}

TEST(EditMask, ASelectionIsResetBeforeTypingOrDeleting) {
    EditMask mask;
    ASSERT_TRUE(mask.parse(kDigitsDash));
    mask.setMaskedText("1234");
    mask.typeChar('9', 0, 5);
    EXPECT_EQ(mask.text(), "9_-__");
    EXPECT_EQ(mask.caret(), 1);

    mask.setMaskedText("1234");
    // The end is exclusive: 2 to 4 clears position 3 but keeps the 4 at position 4. The caret goes
    // to 3, as 2 is the dash.
    mask.deleteKey(2, 4);
    EXPECT_EQ(mask.text(), "12-_4");
    EXPECT_EQ(mask.caret(), 3);

    // An invalid character still clears the selection.
    mask.setMaskedText("1234");
    mask.typeChar('x', 1, 4);
    EXPECT_EQ(mask.text(), "1_-_4");
    EXPECT_EQ(mask.caret(), 1);
}

TEST(EditMask, FindPositionSearchesBothWays) {
    EditMask mask;
    ASSERT_TRUE(mask.parse("(x[0-9]x)"));
    // Position 2 is the one input here. The search includes its direction's further positions and
    // gives -1 when no input lies that way.
    EXPECT_EQ(mask.findPosition(0, true), 2);
    EXPECT_EQ(mask.findPosition(3, true), -1);
    EXPECT_EQ(mask.findPosition(4, false), 2);
    EXPECT_EQ(mask.findPosition(1, false), -1);
    // One past the last input position, not the mask's length of 5.
    EXPECT_EQ(mask.behindLast(), 3);
}

} // namespace
