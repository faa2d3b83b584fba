/*
 * Feeds short PCL streams to pcl_read and checks the document it returns: pages holding text,
 * area, image and raster operations, with counts of skipped escapes, an error text and the memory
 * used. Positions are in dots of 300 to the inch, so the cursor's place in a stream is added to
 * the left edge and top margin to get the expected value. Where one kind of operation matters, ops
 * gathers it from all pages and its count is checked before an element is read. The later tests
 * turn from exact results to bounds: huge numbers must stay on the sheet, and a document over its
 * limits must come back with an error and no pages.
 */
#include "pclreader.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

const double kLeft = kPclLogicalLeft;
const double kTop = kPclDefaultTopMargin;

// Keeps the order of the pages and of the operations within them. The result holds copies, so it
// stays valid when the document is assigned again.
std::vector<PclOperation> ops(const PclDocument& d, PclOperation::Kind kind) {
    std::vector<PclOperation> out;
    for (const PclPage& page : d.pages)
        for (const PclOperation& op : page.operations)
            if (op.kind == kind)
                out.push_back(op);
    return out;
}

TEST(PclReader, RulesAndShadingLandWhereTheEscapesPutThem) {
    struct Case {
        const char* name;
        std::string pcl;
        PclArea expected;
    };
    // Grey is the share of white left: 20 per cent shading gives 255 * 0.8 = 204 in each colour.
    // Decipoints are 720 to the inch, so 72 by 24 of them become 30 by 10 dots. The relative move
    // goes from 100, 100 to 150, 80 because its numbers carry a sign.
    const Case cases[] = {
        {"solid rule", "\033*p150x97Y\033*c300a3b0P", {kLeft + 150, kTop + 97, 300, 3, {0, 0, 0}}},
        {"20 per cent grey",
         "\033*p10x20Y\033*c100a50B\033*c20G\033*c2P",
         {kLeft + 10, kTop + 20, 100, 50, {204, 204, 204}}},
        {"positive shading is solid",
         "\033*p0x0Y\033*c40a40B\033*c100G\033*c2P",
         {kLeft, kTop, 40, 40, {0, 0, 0}}},
        {"relative move",
         "\033*p100x100Y\033*p+50x-20Y\033*c10a10b0P",
         {kLeft + 150, kTop + 80, 10, 10, {0, 0, 0}}},
        {"rule in decipoints", "\033*p0x0Y\033*c72h24V\033*c0P", {kLeft, kTop, 30, 10, {0, 0, 0}}},
        {"palette entry 6 redefined",
         std::string("\033*v6W") + std::string("\x02\x01\x08\x08\x08\x08", 6) +
             "\033*v0a128b255c6I\033*v6S\033*p0x0Y\033*c5a5b0P",
         {kLeft, kTop, 5, 5, {0, 128, 255}}},
    };
    for (const Case& c : cases) {
        PclDocument d = pcl_read(c.pcl);
        auto areas = ops(d, PclOperation::Area);
        ASSERT_EQ(areas.size(), 1u) << c.name;
        const PclArea& a = areas[0].area;
        EXPECT_DOUBLE_EQ(a.x, c.expected.x) << c.name;
        EXPECT_DOUBLE_EQ(a.y, c.expected.y) << c.name;
        EXPECT_DOUBLE_EQ(a.width, c.expected.width) << c.name;
        EXPECT_DOUBLE_EQ(a.height, c.expected.height) << c.name;
        EXPECT_EQ(a.colour, c.expected.colour) << c.name;
        // A zero here shows that each escape in the stream was understood, not merely that the
        // area came out right.
        EXPECT_EQ(d.skippedTotal(), 0) << c.name;
    }
}

TEST(PclReader, TextsTakeTheirFontPositionAndAlignment) {
    // Centred text as the primitives write it: an invisible backward run at half the size
    // moves the start left by half the text's width.
    std::string centred =
        "\033*p600x400Y\033*vo1T\033&a180P\033(s0P\033(s20.00H\033(s0S\033(s0B\033(s4099TABCD"
        "\033*v1oT\033&a0P\033(s0P\033(s10.00H\033(s0S\033(s1B\033(s4099TABCD\033(s0p10.00h12.00v0s0b3T";
    // Four characters at 20 to the inch take 4 * 15 = 60 dots, so the backward run moves the start
    // from 600 to 540. At 10 to the inch the visible text is 120 dots wide and is centred on 600
    // again.
    PclDocument d = pcl_read(centred);
    auto texts = ops(d, PclOperation::Text);
    // The invisible run moves the cursor but must leave no operation of its own.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0].text.x, kLeft + 600 - 4 * 15);
    EXPECT_DOUBLE_EQ(texts[0].text.y, kTop + 400);
    EXPECT_EQ(texts[0].text.text, "ABCD");
    // The stream switches bold off again after the text, so the font has to be the one in force
    // when the characters were read.
    EXPECT_TRUE(texts[0].text.font.bold);
    EXPECT_EQ(texts[0].text.font.face(), "Courier");
    EXPECT_DOUBLE_EQ(texts[0].text.font.pointSize(), 12);
    EXPECT_DOUBLE_EQ(texts[0].text.advance, 30);

    // A backward run past the page's left edge stops at the edge, as the printer's cursor does.
    d = pcl_read(
        "\033*p100x100Y\033*vo1T\033&a180P\033(s0P\033(s5.00HPAY STUB\033*v1oT\033&a0P\033(s10.00HPAY STUB");
    // Eight characters at 5 to the inch would go back 480 dots from a cursor only 100 dots in. The
    // visible run must then start at the edge and not at a negative place.
    texts = ops(d, PclOperation::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0].text.x, kLeft);

    // Proportional faces by typeface number and height; an angle turns the text.
    d = pcl_read("\033*p30x40Y\033&a90P\033(s1P\033(s9.00V\033(s1S\033(s0B\033(s16901TUp\033&a0P");
    texts = ops(d, PclOperation::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text.font.face(), "Times New Roman");
    EXPECT_DOUBLE_EQ(texts[0].text.font.pointSize(), 9);
    EXPECT_TRUE(texts[0].text.font.italic);
    EXPECT_EQ(texts[0].text.angle, 90);
    // A proportional face has no fixed step between characters, and an advance of 0 marks that.
    EXPECT_DOUBLE_EQ(texts[0].text.advance, 0);
}

TEST(PclReader, PlainReportTextFlowsInLinesAndPages) {
    std::string report = "LINE ONE\n\rLINE TWO\n\r\033&k2SSMALL\033&k0S\r\fPAGE TWO\r\f";
    PclDocument d = pcl_read(report);
    ASSERT_EQ(d.pages.size(), 2u) << "the closing form feed ends the last page";
    // This refers into d and must not be used after d is assigned again below.
    auto& first = d.pages[0].operations;
    ASSERT_EQ(first.size(), 3u);
    EXPECT_DOUBLE_EQ(first[0].text.x, kLeft);
    // Lines are 50 dots apart, six to the inch, and the first baseline lies three quarters of a
    // line down, at 37.5. The next two follow at 87.5 and 137.5, and the form feed brings page two
    // back to 37.5.
    EXPECT_DOUBLE_EQ(first[0].text.y, kTop + 37.5);
    EXPECT_DOUBLE_EQ(first[1].text.y, kTop + 87.5);
    EXPECT_EQ(first[2].text.text, "SMALL");
    EXPECT_DOUBLE_EQ(first[2].text.y, kTop + 137.5);
    // The compressed pitch is 16.67 characters to the inch, about 18 dots each. The quotient is
    // not exact, hence the tolerance.
    EXPECT_NEAR(first[2].text.advance, 300 / 16.67, 1e-9);
    ASSERT_EQ(d.pages[1].operations.size(), 1u);
    EXPECT_DOUBLE_EQ(d.pages[1].operations[0].text.y, kTop + 37.5);

    // Line termination 2: a line feed also returns the carriage.
    d = pcl_read("\033&k2GAB\nCD");
    ASSERT_EQ(d.pages[0].operations.size(), 2u);
    // Without the return, CD would start where AB ended, two characters or 60 dots further right.
    EXPECT_DOUBLE_EQ(d.pages[0].operations[1].text.x, kLeft);
}

TEST(PclReader, UnknownEscapesAreSkippedAndCounted) {
    // The five data bytes include an escape character. They must be passed over by their count, or
    // that byte would start a sequence of its own and the rest would be read wrongly.
    std::string pcl = "\033E\033&l1O\033)s5W\x01\x02\x03\x1b\x05\033*o2QAB\033%-12345X\033Y";
    PclDocument d = pcl_read(pcl);
    auto texts = ops(d, PclOperation::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text.text, "AB") << "the data bytes of a sequence are not text";
    // The key is the sequence without its number, so the same command with different values shares
    // one count. A missing key makes at throw, which fails the test.
    EXPECT_EQ(d.skipped.at("ESC&lO"), 1);
    EXPECT_EQ(d.skipped.at("ESC)sW"), 1);
    EXPECT_EQ(d.skipped.at("ESC*oQ"), 1);
    EXPECT_EQ(d.skipped.at("ESC%X"), 1);
    EXPECT_EQ(d.skipped.at("ESCY"), 1);
    EXPECT_EQ(d.pages.size(), 1u) << "a reset on an empty page prints no page";
}

TEST(PclReader, RasterRowsInEachCompression) {
    struct Case {
        const char* name;
        std::string pcl;
        std::vector<std::string> rows;
        double x;
    };
    // In run length, 02 aa means aa three times and 00 55 means 55 once. In packed bits, fe
    // repeats the next byte three times and 01 copies the next two as they are. The delta row's 01
    // 09 skips one byte of the row above and replaces the next, so 01 02 03 becomes 01 09 03.
    // Streams with a zero byte need the s suffix, or the string would end there.
    const Case cases[] = {
        {"unencoded at the cursor",
         "\033*p30x0Y\033*r1A\033*b0M\033*b2W\xff\x00\033*b2W\x0f\xf0\033*rB"s,
         {"\xff\x00"s, "\x0f\xf0"},
         kLeft + 30},
        {"run length at the left edge",
         "\033*p30x0Y\033*r0A\033*b1M\033*b4W\x02\xaa\x00\x55\033*rB"s,
         {"\xaa\xaa\xaa\x55"},
         kLeft},
        {"packed bits",
         "\033*r1A\033*b2M\033*b5W\xfe\xaa\x01\x12\x34\033*rB",
         {"\xaa\xaa\xaa\x12\x34"},
         kLeft},
        {"delta row",
         "\033*r1A\033*b0M\033*b3W\x01\x02\x03\033*b3M\033*b2W\x01\x09\033*rB",
         {"\x01\x02\x03", "\x01\x09\x03"},
         kLeft},
        {"rows without a start", "\033*b1W\x80\033*b1Y\033*rC", {"\x80", std::string(1, '\0')}, kLeft},
    };
    for (const Case& c : cases) {
        PclDocument d = pcl_read(c.pcl);
        auto rasters = ops(d, PclOperation::Raster);
        ASSERT_EQ(rasters.size(), 1u) << c.name;
        EXPECT_EQ(rasters[0].raster.rows, c.rows) << c.name;
        // The start command decides the left edge: 1A takes the cursor's column, 0A ignores it.
        // Both are tried with the cursor at 30.
        EXPECT_DOUBLE_EQ(rasters[0].raster.x, c.x) << c.name;
        EXPECT_EQ(d.skippedTotal(), 0) << c.name;
    }
    // At 300 pixels an inch with a width given; the cursor goes on below the picture.
    PclDocument d =
        pcl_read("\033*t300R\033*r12S\033*p0x100Y\033*r1A\033*b2W\xff\xff\033*b2W\xff\xff\033*rBX");
    auto rasters = ops(d, PclOperation::Raster);
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_EQ(rasters[0].raster.resolution, 300);
    // Two bytes hold 16 pixels, so the width of 12 must come from the stream and not from the
    // row's length.
    EXPECT_EQ(rasters[0].raster.width, 12);
    auto texts = ops(d, PclOperation::Text);
    ASSERT_EQ(texts.size(), 1u);
    // Two rows at 300 to the inch are two dots high, which takes the cursor from 100 to 102.
    EXPECT_DOUBLE_EQ(texts[0].text.y, kTop + 102);
}

TEST(PclReader, ImageReferencesAndTheResetBetweenPages) {
    std::string pcl = "\033*p10x10YA[QORIMG]100,200,logo.pcl.0badf00d[/QORIMG]\n\033EB";
    PclDocument d = pcl_read(pcl);
    ASSERT_EQ(d.pages.size(), 2u) << "a reset after a marked page ends it";
    auto images = ops(d, PclOperation::Image);
    ASSERT_EQ(images.size(), 1u);
    // The place in the reference is measured from the page's origin. The cursor, at 10, 10 plus
    // the width of the A, plays no part.
    EXPECT_DOUBLE_EQ(images[0].image.x, kLeft + 100);
    EXPECT_DOUBLE_EQ(images[0].image.y, kTop + 200);
    EXPECT_EQ(images[0].image.name, "logo.pcl.0badf00d");
    // The reference also ends the run of text before it, and none of its characters may appear in
    // that text.
    EXPECT_EQ(d.pages[0].operations[0].text.text, "A");

    // Pushed and popped positions; an empty print file still gives one page.
    d = pcl_read("\033*p100x100Y\033&f0S\033*p0x0Y\033&f1SX");
    // The pop restores 100, 100 over the later move to 0, 0.
    EXPECT_DOUBLE_EQ(d.pages[0].operations[0].text.x, kLeft + 100);
    EXPECT_EQ(pcl_read("").pages.size(), 1u);
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST(PclReader, NumbersOfAnySizeStayFiniteAndOnTheSheet) {
    // 400 nines are beyond the range of a double, whose largest value is about 1.8e308, so a plain
    // conversion would overflow.
    const std::string digits(400, '9');
    struct Case {
        const char* name;
        std::string pcl;
    };
    // The long raster is built from 1000 skips of 10000 rows each, so a limit on a single skip is
    // not enough: the total has to be held down too.
    const Case cases[] = {
        {"positions of 400 digits", "\033*p" + digits + "x-" + digits + "YA"},
        {"a line spacing of almost nothing, then a far row",
         "\033&l0.00000001C\033&a999999999RA\033&l" + digits + "EB"},
        {"a pitch of almost nothing", "\033(s0.0000001HAB\033&k" + digits + "HC\tD"},
        {"a height beyond the printer's", "\033(s1P\033(s" + digits + "VA"},
        {"NaN and infinite image places",
         "[QORIMG]nan,inf,a.pcl[/QORIMG][QORIMG]1e999,-1e999,b.pcl[/QORIMG]"},
        {"a rule of 2^31-1 dots", "\033*p2000x3000Y\033*c2147483647a2147483647b0P"},
        {"a raster 2^31-1 pixels wide", "\033*r2147483647S\033*r1A\033*b1W\xff\033*rBA"},
        {"a raster ten million rows long",
         "\033*r1A\033*b1W\xff" + repeated("\033*b10000Y", 1000) + "\033*rBA"},
        {"a delta row reaching far",
         "\033*b3M\033*r1A\033*b300W\x1f" + std::string(298, '\xff') + "\x01\x55\033*rB"},
    };
    // The edges count as on the sheet, so a value held to the limit passes.
    auto onSheet = [](double x, double y) {
        return std::isfinite(x) && std::isfinite(y) && x >= 0 && x <= kPclSheetWidth && y >= 0 &&
               y <= kPclSheetHeight;
    };
    for (const Case& c : cases) {
        PclDocument d = pcl_read(c.pcl);
        EXPECT_TRUE(d.error.empty()) << c.name << ": " << d.error;
        for (const PclPage& page : d.pages) {
            for (const PclOperation& op : page.operations) {
                switch (op.kind) {
                case PclOperation::Text:
                    EXPECT_TRUE(onSheet(op.text.x, op.text.y)) << c.name;
                    EXPECT_LE(op.text.font.pointSize(), 1200) << c.name;
                    break;
                case PclOperation::Area:
                    // The far corner is tested, since a rule can start on the sheet and still
                    // reach over it. The rule starting at 2000, 3000 must be cut down from its
                    // 2147483647 dots.
                    EXPECT_TRUE(onSheet(op.area.x + op.area.width, op.area.y + op.area.height)) << c.name;
                    break;
                case PclOperation::Image:
                    EXPECT_TRUE(onSheet(op.image.x, op.image.y)) << c.name;
                    break;
                case PclOperation::Raster:
                    // At 75 pixels to the inch, 637 is the whole number of pixels in 8.5 inches.
                    // Eight pixels go in a byte, and 637 / 8 rounds up to the 80 bytes allowed for
                    // a row below.
                    EXPECT_LE(op.raster.width, 637) << c.name << ": no wider than the sheet at 75 an inch";
                    EXPECT_LE(op.raster.rows.size(), 990u) << c.name << ": no longer than the sheet";
                    for (const std::string& row : op.raster.rows)
                        EXPECT_LE(row.size(), 80u) << c.name;
                    break;
                }
            }
        }
    }
}

TEST(PclReader, StopsAtItsPageAndMemoryLimits) {
    PclLimits limits;
    limits.pages = 3;
    PclDocument d = pcl_read("A\fB\fC\fD\f", {}, limits);
    EXPECT_EQ(d.error, "the print file has more than 3 pages");
    // Going over a limit gives up the whole document, so a caller gets an error and no partial
    // print.
    EXPECT_TRUE(d.pages.empty());
    // Exactly three pages are within the limit, and the closing form feed does not count as the
    // start of a fourth.
    EXPECT_TRUE(pcl_read("A\fB\fC\f", {}, limits).error.empty());

    // Back to the defaults, so that the page limit of 3 plays no part in the memory checks.
    limits = PclLimits{};
    limits.memoryBytes = std::size_t{1} << 20;
    // Each carriage return makes the next letter a text of its own, at the same place on one page.
    // The input is only 20000 bytes, so the limit has to count what is built from it: 10000 texts
    // pass 1048576 bytes once each costs about 105.
    d = pcl_read(repeated("a\r", 10000), {}, limits);
    EXPECT_EQ(d.error, "the print file needs more than 1 MB to convert");
    EXPECT_TRUE(d.pages.empty());
    d = pcl_read(repeated("a\r", 100), {}, limits);
    EXPECT_TRUE(d.error.empty());
    EXPECT_GT(d.memory, 0u);
    EXPECT_LE(d.memory, limits.memoryBytes);
}

} // namespace
