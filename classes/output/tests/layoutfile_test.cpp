/*
 * Prints small layout files through layout_print and compares the captured PCL byte for byte. The
 * Layout helper writes the text to a temporary folder, makes that folder the current layout folder
 * and returns what one print produced. Positions are expected in dots at 30 per column and 50 per
 * row, less 3 dots vertically, so top=1 left=1 becomes x 30, y 47. The layout folder, the
 * attribute table and the print job are shared by the whole process, so one capture has to end
 * before the next begins.
 */
#include "layoutfile.h"

#include "localeswitch.h"
#include "printcapture.h"
#include "tempfolder.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Prints a layout written into a fresh folder and returns the PCL.
struct Layout {
    TempFolder folder;
    PrintCapture capture;
    // Runs after both members are built, so the folder already exists when it is made current.
    Layout() { layout_setFolder(folder.path().string().c_str()); }
    std::string print(const std::string& text, int mode = 1) {
        folder.write("form.pcl", text);
        // Throws away whatever was captured earlier, so the second take returns the output of this
        // print alone.
        capture.take();
        layout_print("form.pcl", mode, "");
        return capture.take();
    }
};

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search resumes one character after a match, so overlapping matches count too: "ww" is
    // found twice in "www". The check on cut values further down depends on this.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// The text line stands before the box in the file, yet the box must come out first, because
// graphics printed later could cover the text. The first three lines are ignored, and the text
// line ends in CR LF to show that both line endings are accepted.
TEST(LayoutFile, GraphicsFirstThenTexts) {
    Layout layout;
    std::string pcl = layout.print("# a stub\n"
                                   " indented lines are comments too\n"
                                   "no colon here\n"
                                   "text: text=Over size=10 font=arial\r\n"
                                   "box: top=1 left=1 height=2 width=10 border=1\n");
    // Ten columns of 30 dots make the 300, and the border gives the height of 1 dot.
    std::size_t box = pcl.find("\033*c300a1B"), text = pcl.find("Over");
    ASSERT_NE(box, std::string::npos);
    ASSERT_NE(text, std::string::npos);
    EXPECT_LT(box, text);
    EXPECT_TRUE(pcl.starts_with("\033*v6W")) << "the palette is reset first";
    EXPECT_TRUE(pcl.ends_with("\033*p0x35Y\033&k2G"));
}

// A signed top is relative to the position before it, and repeat counts the extra copies. From row
// 0, top=+2 repeat=3 gives rows 2, 4, 6 and 8, four lines at 97, 197, 297 and 397 dots.
TEST(LayoutFile, RepeatsOffsetsAndCarriedBoxSize) {
    Layout layout;
    std::string pcl = layout.print("line: top=+2 length=5 repeat=3\n"
                                   "line: top=+1 length=5 repeat=-1\n");
    for (const char* y : {"\033*p0x97Y", "\033*p0x197Y", "\033*p0x297Y", "\033*p0x397Y"})
        EXPECT_EQ(count(pcl, y), 1u) << y;
    EXPECT_EQ(count(pcl, "\033*c150a0B"), 4u) << "a negative repeat skips the line";

    pcl = layout.print("box: top=0 left=0 height=2 width=10 border=1\n"
                       "box: top=+3 border=1\n");
    // A box is drawn as two horizontal and two vertical rules, so two boxes give four of each. The
    // second box names no size and takes over 10 columns (300 dots) and 2 rows (100 dots).
    EXPECT_EQ(count(pcl, "\033*c300a1B"), 4u) << "both boxes 10 columns wide";
    EXPECT_EQ(count(pcl, "\033*c1a100B"), 4u) << "both boxes 2 rows high";
    EXPECT_EQ(count(pcl, "\033*p0x147Y\033*c300a1B"), 1u) << "the second box 3 rows down";
}

TEST(LayoutFile, QuotedValuesAndKeptTextSettings) {
    Layout layout;
    std::string pcl = layout.print("text: top=0 left=0 size=12 font=arial text=\"a size=20 b\"\n"
                                   "text: text=B\n");
    // The quotes keep "size=20" inside the text; parsed as an attribute, it would change the font
    // size, which the last check rules out.
    EXPECT_EQ(count(pcl, "\033(s12.00V\033(s0S\033(s0B\033(s16602Ta size=20 b"), 1u);
    EXPECT_EQ(count(pcl, "\033(s12.00V\033(s0S\033(s0B\033(s16602TB"), 1u) << "the size of the line before";
    EXPECT_EQ(pcl.find("20.00V"), std::string::npos);
}

TEST(LayoutFile, ColoursAndGreyShading) {
    Layout layout;
    std::string pcl = layout.print("box: top=1 left=1 height=1 width=1 shading=5\n"
                                   "line: length=3 colour=red\n");
    EXPECT_EQ(count(pcl, "\033*v222a222b222c6I\033*v6S\033*p30x47Y\033*c30a50B\033*c100G\033*c2P"), 1u);
    // The line names no position and starts at 30x47, where the box began. Its colour is selected
    // just before it and set back to 0 right after, so that later output is not printed in red.
    EXPECT_EQ(count(pcl, "\033*v1S\033*p30x47Y\033*c90a0B\033*c0P\033*v0S"), 1u) << "black after the line";
}

// Checks which control sequences a paragraph brings with it and, through the absent list, which it
// must not. In the escapes, "\0339" is ESC followed by the digit 9, since an octal escape ends
// after three digits.
TEST(LayoutFile, ParagraphTexts) {
    Layout layout;
    // Lies inside the layout folder on purpose: if "../note.txt" were merely stripped of its
    // folder part, this file would be found and printed, and the absent check would catch it.
    layout.folder.write("note.txt", "from the file");
    struct Case {
        const char* name;
        const char* line;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {"plain", "textVariable: top=0 left=4 text=Alone", {"Alone"}, {"\033&l", "\0339"}},
        {"line breaks",
         "textVariable: top=0 left=5 indent=2 right=60 autoWrap=1 linebreak=|| text=\"one||two\"",
         {"\033&a7L\033&a60M\033&s0C", "one\r\ntwo", "\0339\033&s1C"},
         {"\033&l"}},
        {"line count",
         "textVariable: top=0 left=5 numLines=6 linebreak=|| text=x",
         {"\033&a5L\033&l6F"},
         {"\033&s0C"}},
        {"included file", "textVariable: top=0 left=0 text=FILE:note.txt", {"from the file"}, {}},
        {"include outside the folder",
         "textVariable: top=0 left=0 text=FILE:../note.txt",
         {"Could not open ../note.txt"},
         {"from the file"}},
        {"include with a folder",
         "textVariable: top=0 left=0 text=FILE:/etc/hostname",
         {"Could not open /etc/hostname"},
         {}},
    };
    for (const Case& c : cases) {
        // For the line break case, left=5 plus indent=2 gives the margin 7 in "&a7L". Wrapping is
        // switched on before the text, then margins and wrapping are reset behind it so that they
        // do not affect the next text.
        std::string pcl = layout.print(std::string(c.line) + "\n");
        for (const std::string& p : c.present)
            EXPECT_NE(pcl.find(p), std::string::npos) << c.name << ": " << p;
        for (const std::string& a : c.absent)
            EXPECT_EQ(pcl.find(a), std::string::npos) << c.name << ": " << a;
    }
}

// With an extension, "paystubs.pcl.01" is preferred to "paystubs.pcl"; with an empty one the
// client copy is passed over even though it exists.
TEST(LayoutFile, ChoosesTheClientsCopy) {
    struct Case {
        const char* name;
        bool client, common;
        const char* extension;
        std::string out;
    };
    const Case cases[] = {
        {"client copy wins", true, true, "01", "CLIENT"},
        {"common layout", false, true, "01", "COMMON"},
        {"no extension", true, true, "", "COMMON"},
        {"neither", false, false, "01", "Could not open layout file "},
    };
    for (const Case& c : cases) {
        // New for each case, so a file written for an earlier case cannot be found by a later one.
        TempFolder folder;
        PrintCapture capture;
        layout_setFolder(folder.path().string().c_str());
        if (c.client)
            folder.write("paystubs.pcl.01", "text: text=CLIENT\n");
        if (c.common)
            folder.write("paystubs.pcl", "text: text=COMMON\n");
        layout_print("paystubs.pcl", 1, c.extension);
        std::string pcl = capture.take();
        EXPECT_NE(pcl.find(c.out), std::string::npos) << c.name;
        if (!c.client && !c.common) {
            // The error text is the entire print output, and the file it names is the one ending
            // in ".dfl".
            EXPECT_EQ(pcl, "Could not open layout file " + folder.file("paystubs.pcl.dfl") + "\n") << c.name;
        }
    }
}

TEST(LayoutFile, AttributeTableIsBounded) {
    layout_clearAttributes();
    // Offers twenty attributes to a table that holds fifteen, a0 to a14. A number that is not in
    // the table reads as -99 and a missing text as an empty string.
    for (int i = 0; i < 20; ++i)
        layout_parseAttribute(("a" + std::to_string(i) + "=" + std::to_string(i)).c_str());
    layout_parseAttribute("noequals");
    EXPECT_EQ(layout_attrInt("a14"), 14);
    EXPECT_EQ(layout_attrInt("a15"), -99) << "the 16th attribute is ignored";
    EXPECT_EQ(layout_attrNumber("missing"), -99.0);
    EXPECT_STREQ(layout_attrText("missing"), "");
    layout_clearAttributes();
    layout_setAttribute(std::string(80, 'n').c_str(), std::string(400, 'v').c_str());
    // The 80-letter name is found again under 50 letters, and its value comes back cut from 400 to
    // 255 characters.
    EXPECT_EQ(std::string(layout_attrText(std::string(50, 'n').c_str())), std::string(255, 'v'));

    Layout layout;
    std::string pcl = layout.print("text: top=0 left=0 text=" + std::string(2000, 'w') + "\n");
    // Overlapping matches count, so exactly one hit means a run of exactly 255; a run of 256 would
    // give two.
    EXPECT_EQ(count(pcl, std::string(255, 'w')), 1u);
    EXPECT_EQ(pcl.find(std::string(256, 'w')), std::string::npos);
}

// Converting a floating-point value outside the range of int is undefined in C++, so such values
// have to be limited before they become dots. The second half does the same for repeat counts that
// would otherwise keep the printer busy for hours.
TEST(LayoutFile, ValuesFarOffThePageAndEndlessRepeatsStayBounded) {
    {
        Layout layout;
        struct Case {
            const char* name;
            const char* line;
        };
        const Case cases[] = {
            {"a top of 1e300", "line: top=1e300 left=5 length=1\n"},
            {"a top below INT_MIN", "line: top=-2147483648 left=-1e300 length=-1e300\n"},
            {"not a number", "box: top=nan left=inf height=nan width=-inf border=99999999999\n"},
            {"a huge integer", "text: top=5 left=5 size=1e300 angle=99999999999999 text=X\n"},
            {"grid positions",
             "positionStyle: style=2\nline: top=1e300 left=1e300 length=1e300 thickness=1e300\n"},
        };
        for (const Case& c : cases) {
            std::string pcl = layout.print(c.line);
            EXPECT_FALSE(pcl.empty()) << c.name;
            // These are the leading digits of the smallest 32-bit int, a common result of an
            // unchecked conversion.
            EXPECT_EQ(pcl.find("-2147483"), std::string::npos) << c.name << ": no wrapped integer in\n"
                                                               << pcl;
        }
    }
    // One print job at a time: the first one's capture is closed before this one starts.
    Layout fresh;
    auto begun = std::chrono::steady_clock::now();
    std::string pcl = fresh.print("line: top=+1 length=1 repeat=2147483647\n"
                                  "line: top=+1 length=1 repeat=1000000\n"
                                  "line: top=3 length=1 repeat=2\n");
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(2));
    // The two oversized repeats print nothing at all, not a shortened series; the three lines come
    // from repeat=2, one plus two copies.
    EXPECT_EQ(count(pcl, "\033*c30a0B"), 3u) << "the lines past the repeat limit are refused";
}

TEST(LayoutFile, ImagesComeFromTheLayoutFolderOnly) {
    Layout layout;
    TempFolder outside;
    outside.write("secret.pcl", "SECRET IMAGE");
    layout.folder.write("logo.pcl", "LOGO IMAGE");
    // Tries an absolute path, then a way up through "..", which relies on both temporary folders
    // having the same parent, then a plain name. The last must still print after two refusals.
    std::string pcl = layout.print("image: top=1 left=1 filename=" + outside.file("secret.pcl") + "\n" +
                                   "image: top=1 left=1 filename=../" + outside.path().filename().string() +
                                   "/secret.pcl\n" + "image: top=1 left=1 filename=logo.pcl\n");
    EXPECT_EQ(pcl.find("SECRET"), std::string::npos);
    EXPECT_NE(pcl.find("LOGO IMAGE"), std::string::npos);
    // Repeats the outside path in mode 2 and then looks at the folder itself, since a file created
    // there would not show in the captured output.
    pcl = layout.print("image: top=1 left=1 filename=" + outside.file("secret.pcl") + "\n", 2);
    for (const auto& entry : std::filesystem::directory_iterator(outside.path()))
        EXPECT_EQ(entry.path().filename(), "secret.pcl") << "no copy is written beside it";
}

TEST(LayoutFile, PrintFileIsTheSameOnAFrenchDesktop) {
    // A stub line at 668.5 dots, half-point fonts and a money column: the bytes must not follow
    // the desktop's decimal comma.
    const std::string form = "text: top=668.5 left=2.5 size=8.5 font=arial text=\"NET PAY\"\n"
                             "line: top=+1.5 left=2 length=60.5 thickness=8\n"
                             "box: top=3.25 left=2 height=4.5 width=40.75 border=4\n";
    // Joins the layout's PCL with a report line, so both ways of formatting numbers are compared
    // in one string.
    auto job = [&form](Layout& layout) {
        std::string pcl = layout.print(form);
        report_printf("%-10s%10.2f\n", "00042", 1234.56);
        return pcl + layout.capture.take();
    };
    std::string underC;
    {
        Layout plain; // closed before the next print job starts
        underC = job(plain);
    }
    EXPECT_EQ(count(underC, "\033(s8.50V"), 1u) << underC;
    // "00042" is padded to 10 places and 1234.56 right-aligned in 10, which leaves 5 + 3 = 8
    // spaces between them.
    EXPECT_NE(underC.find("00042        1234.56\n"), std::string::npos);

    LocaleSwitch french(kFrenchCanadianLocale);
    // The French locale may not be installed. The checks above have run by then, so only the
    // comparison is skipped.
    if (!french.active())
        GTEST_SKIP() << localeMissingReason();
    Layout layout;
    EXPECT_EQ(job(layout), underC);
}
