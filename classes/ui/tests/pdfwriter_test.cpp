/*
 * Writes PDFs with CPdfWriter and reads them back with command-line tools, so the finished file is
 * what gets checked. Two tests without the fixture cover the conversion from print dots to points
 * and the font names. The others open a writer, add pages, draw, and measure words, pixels, images
 * or fonts only after Close, which completes the file. Tests that use a layout point the shared
 * layout folder at their temporary folder and reset it afterwards. The last test draws one stub
 * through Qt and through the writer's direct mode and compares the two.
 */
#include "pdfwriter.h"

#include "layoutfile.h"
#include "localeswitch.h"
#include "pdftools.h"
#include "scriptedmessages.h"
#include "tempfolder.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

class PdfWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also skips the test body, so no test has to look for the tools itself.
        if (!pdftools_available())
            GTEST_SKIP() << "poppler-utils and qpdf are needed to read the PDFs back";
    }
    TempFolder tmp;
    // Records the messages that the writer shows, so tests can check for an exact text or for
    // silence.
    ScriptedMessages messages;
};

} // namespace

TEST(PdfConversions, DotsToPoints) {
    struct Case {
        const char* name;
        int y, x;
        double wantY, wantX;
    };
    // The expected values fit 4.1 dots a point downwards and 4.2 across, with the fraction dropped
    // and then 20 added. For row 2, column 5: 97 / 4.1 = 23.6 gives 23 + 20 = 43, and 150 / 4.2 =
    // 35.7 gives 35 + 20 = 55. The vertical value comes first in the arguments.
    const Case cases[] = {
        {"origin gets the 20-point margin", 0, 0, 20, 20}, {"grid row 0 baseline (43 dots)", 43, 0, 30, 20},
        {"rule of row 2, column 5", 97, 150, 43, 55},      {"truncated, never rounded", 41, 41, 30, 29},
        {"one inch each way", 300, 300, 93, 91},
    };
    for (const Case& c : cases) {
        PdfPoint p = print_toPdfPoints(c.y, c.x);
        EXPECT_DOUBLE_EQ(p.y, c.wantY) << c.name;
        EXPECT_DOUBLE_EQ(p.x, c.wantX) << c.name;
    }
    struct Length {
        int dots, direction;
        double want;
    };
    // Lengths use the same two scales but get no margin. Direction 0 is across and 1 is down, so
    // 300 dots are 71 points one way and 73 the other.
    const Length lengths[] = {{300, 0, 71}, {300, 1, 73}, {50, 1, 12}, {30, 0, 7}, {0, 0, 0}};
    for (const Length& l : lengths)
        EXPECT_DOUBLE_EQ(print_toPdfLength(l.dots, l.direction), l.want)
            << l.dots << " dots, direction " << l.direction;
    // Pinned here because the pixel and word positions in the tests below are worked out with
    // these two drops.
    EXPECT_EQ(kPdfShapeDrop, 10);
    EXPECT_EQ(kPdfTextDrop, 2);
}

// The lower-case "arial" shows that case does not matter. A name without a replacement comes back
// unchanged.
TEST(PdfConversions, FaceNames) {
    EXPECT_EQ(pdf_fontFamily("Courier"), "Liberation Mono");
    EXPECT_EQ(pdf_fontFamily("Courier New"), "Liberation Mono");
    EXPECT_EQ(pdf_fontFamily("arial"), "Liberation Sans");
    EXPECT_EQ(pdf_fontFamily("Verdana"), "Verdana");
}

// Lines and rectangles drop 10 points below their position, texts 2 (their top): read back
// from the drawn page (one pixel a point) and from the text positions.
TEST_F(PdfWriterTest, PrimitivesLandWhereTheConversionsSay) {
    std::string pdf = tmp.file("shapes.pdf");
    CPdfWriter writer;
    ASSERT_EQ(writer.Open(pdf.c_str()), 0);
    writer.NewPage();
    // The arguments are y, x, length, direction and thickness in dots. 420 dots across are 420 /
    // 4.2 = 100 points, and y is 0 + 20 for the margin + 10 for the drop.
    writer.drawLine(0, 0, 420, 0, 8);                     // (20, 30) to (120, 30), 2 points thick
    writer.drawLine(0, 840, 410, 1, 8);                   // (220, 30) down 100 points
    // y is 410 / 4.1 + 20 + 10 = 130 and x is 420 / 4.2 + 20 = 120; 41 dots down and 42 across
    // both come to 10 points.
    writer.fillRect(410, 420, 41, 42, 1);                 // (120, 130), 10 x 10 points
    writer.moveTo(1148, 336);                             // (100, 300)
    // An octal escape takes at most three digits, so "\0339" is the escape character followed by
    // '9'.
    writer.text("\033&a12L\033&s0CDropped\0339\033&s1C"); // paragraph escapes are not drawn
    // 302 is also where the top of "Dropped" is expected, so comparing the two words tells a
    // baseline position from a top position.
    writer.TextOut(300, 302, "Direct");
    writer.TextOut(400, 300, "Undropped");
    ASSERT_EQ(writer.Close(), 0);

    QImage page = pdftools_raster(pdf);
    ASSERT_FALSE(page.isNull());
    struct Pixel {
        const char* name;
        int x, y;
        bool dark;
    };
    // The samples lie a few points away from the edges, so that smoothing at an edge cannot decide
    // a check. The horizontal line covers about y 30 to 32, which makes y 34 clearly blank.
    const Pixel pixels[] = {
        {"horizontal line at y 30", 70, 30, true},        {"nothing at the unshifted y 20", 70, 20, false},
        {"nothing below the line", 70, 34, false},        {"vertical line at x 220", 220, 80, true},
        {"vertical line starts at y 30", 220, 26, false}, {"vertical line ends near y 130", 220, 127, true},
        {"rectangle at (125, 135)", 125, 135, true},      {"nothing above the rectangle", 125, 127, false},
    };
    // Dark and light are both expected, which catches a shape that is too large or misplaced as
    // well as one that is missing.
    for (const Pixel& p : pixels)
        EXPECT_EQ(pdftools_dark(page, p.x, p.y), p.dark) << p.name;

    std::vector<PdfWord> words = pdftools_words(pdf);
    PdfWord dropped = pdftools_word(words, "Dropped");
    PdfWord direct = pdftools_word(words, "Direct");
    PdfWord undropped = pdftools_word(words, "Undropped");
    ASSERT_FALSE(dropped.text.empty());
    EXPECT_NEAR(dropped.xMin, 100, 0.5);
    // A print position is the text's top, as a shape's is its top edge: 300 and the drop of 2.
    EXPECT_NEAR(dropped.yMin, 302, 0.01);
    EXPECT_GT(dropped.yMin, direct.yMin) << "TextOut's position is the baseline";
    EXPECT_GT(undropped.yMax, undropped.yMin);
    EXPECT_EQ(pdftools_text(pdf).find("&a12L"), std::string::npos);
}

TEST_F(PdfWriterTest, PagesFontsAndImages) {
    std::string jpeg = tmp.file("logo.jpg");
    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(QString::fromStdString(jpeg), "JPEG"));

    std::string pdf = tmp.file("pages.pdf");
    CPdfWriter writer;
    ASSERT_EQ(writer.Open(pdf.c_str()), 0);
    // Courier at 10 points is what Open sets, before any font call.
    EXPECT_EQ(writer.FontName(), "Courier");
    EXPECT_EQ(writer.FontSize(), 10);
    writer.NewPage();
    writer.SetFont("Arial", 12);
    writer.TextOut(50, 100, "First page");
    // 820 / 4.1 + 20 = 220 and 420 / 4.2 + 20 = 120. The image starts right there, without the
    // 10-point drop that lines and rectangles get.
    writer.moveTo(820, 420); // (120, 220)
    writer.image(jpeg);
    writer.NewPage();
    // Only the size changes here.
    writer.SetFontSize(9);
    writer.TextOut(50, 100, "Second page");
    EXPECT_EQ(writer.PageCount(), 2);
    ASSERT_EQ(writer.Close(), 0);
    EXPECT_TRUE(messages.texts().empty());

    PdfInfo info = pdftools_info(pdf);
    EXPECT_EQ(info.pages, 2);
    // 612 by 792 points is US Letter, 8.5 by 11 inches.
    EXPECT_DOUBLE_EQ(info.width, 612);
    EXPECT_DOUBLE_EQ(info.height, 792);
    EXPECT_TRUE(pdftools_check(pdf));
    EXPECT_NE(pdftools_text(pdf, 1).find("First page"), std::string::npos);
    EXPECT_NE(pdftools_text(pdf, 2).find("Second page"), std::string::npos);
    std::vector<PdfImage> images = pdftools_images(pdf);
    ASSERT_EQ(images.size(), 1u);
    // The picture keeps its own 300 by 150 pixels in the file; only its drawn size is scaled.
    EXPECT_EQ(images[0].width, 300);
    EXPECT_EQ(images[0].height, 150);
    // 0.33 point a pixel: 99 x 49.5 points from (120, 220).
    QImage page = pdftools_raster(pdf);
    EXPECT_TRUE(pdftools_dark(page, 121, 221));
    // The image ends at x 120 + 99 = 219 and y 220 + 49.5 = 269.5. (217, 268) is just inside that
    // corner, while x 221 and y 271 are just outside.
    EXPECT_TRUE(pdftools_dark(page, 217, 268));
    EXPECT_FALSE(pdftools_dark(page, 221, 240));
    EXPECT_FALSE(pdftools_dark(page, 150, 271));
    std::string fonts;
    pdftools_run("pdffonts", {pdf}, &fonts);
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
}

TEST_F(PdfWriterTest, StubTextBlockInCourierSeven) {
    // The text mixes what a stub can contain: a printer escape that must not be drawn, both kinds
    // of line end, and a lone carriage return. That one goes back to the start of the line, so
    // "OVER" replaces the first four letters and the line reads "OVERstruck".
    std::string stub =
        "\033(s0p17h0s0b4099T\n\n"
        "                                                                     ACME LTD\r\n"
        "GROSS                                                                        1,234.56\n"
        "NET PAY                                                                        987.65\n"
        "overstruck\rOVER\n";
    for (int i = 0; i < 90; ++i)
        stub += "line " + std::to_string(i) + "\n";
    std::string pdf = tmp.file("stub.pdf");
    CPdfWriter writer;
    ASSERT_EQ(writer.Open(pdf.c_str()), 0);
    writer.NewPage();
    writer.SetPageScale(100);
    writer.SetFontSize(7);
    writer.SetFont("Courier", 7);
    // The block starts at x 20, and 10 is the distance between lines in points, as the step from
    // GROSS to NET shows.
    writer.TextBlock(20, 28, 10, 592, 764, stub.c_str());
    ASSERT_EQ(writer.Close(), 0);

    std::vector<PdfWord> words = pdftools_words(pdf);
    PdfWord gross = pdftools_word(words, "GROSS");
    PdfWord net = pdftools_word(words, "NET");
    PdfWord amount = pdftools_word(words, "1,234.56");
    ASSERT_FALSE(gross.text.empty());
    EXPECT_NEAR(gross.xMin, 20, 0.5);
    EXPECT_NEAR(net.yMin - gross.yMin, 10, 0.01);
    // Courier 7 is 4.2 points a character.
    EXPECT_NEAR(amount.xMin, 20 + 77 * 4.2, 0.5);
    // The words are looked up whole, so finding "OVERstruck" but not "overstruck" shows that the
    // line was merged and not drawn twice.
    EXPECT_FALSE(pdftools_word(words, "OVERstruck").text.empty());
    EXPECT_TRUE(pdftools_word(words, "overstruck").text.empty());
    // Six lines come before "line 0"; 76 whole lines of 10 points fit into 764: "line 69" is
    // the last.
    EXPECT_FALSE(pdftools_word(words, "69").text.empty());
    EXPECT_TRUE(pdftools_word(words, "70").text.empty());
    std::string text = pdftools_text(pdf);
    EXPECT_EQ(text.find("4099T"), std::string::npos);
    std::string fonts;
    pdftools_run("pdffonts", {pdf}, &fonts);
    EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
}

TEST_F(PdfWriterTest, UnwritableFileIsReportedAndNeverCrashes) {
    std::string pdf = tmp.file("no/such/folder/stub.pdf");
    CPdfWriter writer;
    // A failed Open returns 1 and shows one message naming the path.
    EXPECT_EQ(writer.Open(pdf.c_str()), 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not write PDF " + pdf});
    EXPECT_FALSE(writer.IsOpen());
    // Drawing on a writer that is not open has to do nothing, so callers need no check before each
    // call. Close then reports the failure again with 1.
    writer.NewPage();
    writer.TextOut(10, 10, "nothing");
    writer.drawLine(0, 0, 10, 0, 1);
    EXPECT_EQ(writer.Close(), 1);
}

TEST_F(PdfWriterTest, DocumentWithoutPagesHasNone) {
    std::string pdf = tmp.file("empty.pdf");
    CPdfWriter writer;
    ASSERT_EQ(writer.Open(pdf.c_str()), 0);
    // Open alone adds no page, so Close has to write a complete document with a page count of
    // zero.
    ASSERT_EQ(writer.Close(), 0);
    // poppler refuses a document without pages; qpdf reads it.
    std::string pages;
    EXPECT_EQ(pdftools_run("qpdf", {"--show-npages", pdf}, &pages), 0);
    EXPECT_EQ(pages, "0\n");
    EXPECT_TRUE(pdftools_check(pdf));
}

// The pay run's PDF stub: the client's copy of the layout with its texts, lines and image.
TEST_F(PdfWriterTest, LayoutFileOnAPage) {
    tmp.write("paystubs.pcl", "text: top=1 left=5 text=\"COMMON LAYOUT\"\n");
    // The suffix is the client number that PrintLayout gets as its second argument. The client's
    // file replaces the common one and is not merged with it, which is why "COMMON LAYOUT" must be
    // absent. NET PAY comes first in the file but stands lower on the page.
    tmp.write("paystubs.pcl.01", "# the client's own stub\n"
                                 "text: top=12 left=5 text=\"NET PAY\" size=12\n"
                                 "text: top=1 left=5 text=\"EMPLOYEE COPY\" font=times\n"
                                 "line: top=10 left=2 length=60 thickness=8\n"
                                 "box: top=3 left=2 height=4 width=40 border=4\n"
                                 "image: top=14 left=2 filename=logo.pcl\n");
    // The layout names a .pcl picture, but the PDF takes the JPEG with the same stem next to it:
    // the embedded image has the JPEG's 120 by 60 pixels.
    tmp.write("logo.pcl", "\033*r1A");
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(QString::fromStdString(tmp.file("logo.jpg")), "JPEG"));
    layout_setFolder(tmp.path().string().c_str());

    std::string pdf = tmp.file("stub.pdf");
    CPdfWriter writer;
    ASSERT_EQ(writer.Open(pdf.c_str()), 0);
    writer.NewPage();
    writer.SetFontSize(7);
    writer.PrintLayout("paystubs.pcl", "01");
    ASSERT_EQ(writer.Close(), 0);
    // Reset before the checks that follow, because an ASSERT that fails returns at once and would
    // leave the folder set for later tests.
    layout_setFolder("");
    EXPECT_EQ(g_print.pdf, nullptr) << "the primitives write PCL again";
    EXPECT_TRUE(messages.texts().empty());

    PdfInfo info = pdftools_info(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_DOUBLE_EQ(info.width, 612);
    EXPECT_DOUBLE_EQ(info.height, 792);
    EXPECT_TRUE(pdftools_check(pdf));
    std::string text = pdftools_text(pdf);
    std::size_t copy = text.find("EMPLOYEE COPY"), net = text.find("NET PAY");
    ASSERT_NE(copy, std::string::npos) << text;
    ASSERT_NE(net, std::string::npos) << text;
    // The extracted text follows the position on the page, so row 1 has to come before row 12
    // whatever the order in the layout file.
    EXPECT_LT(copy, net);
    EXPECT_EQ(text.find("COMMON LAYOUT"), std::string::npos);

    std::vector<PdfImage> images = pdftools_images(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 120);
    EXPECT_EQ(images[0].height, 60);

    // Row 10 less 3 dots is y 497: 121 + 20 + 10 points; column 2 is x 34 points.
    QImage page = pdftools_raster(pdf);
    // x 200 is well inside the line. The last of these checks takes x 30, just left of the line's
    // start at 34.
    EXPECT_TRUE(pdftools_dark(page, 200, 151));
    EXPECT_FALSE(pdftools_dark(page, 200, 146));
    EXPECT_FALSE(pdftools_dark(page, 30, 151));
    // The box's top border: row 3 is y 147 dots, 55 + 10 points.
    EXPECT_TRUE(pdftools_dark(page, 100, 65));
    // The image: row 15 less 7 dots (743) is y 201, and 120 x 60 pixels are 39.6 x 19.8 points.
    EXPECT_TRUE(pdftools_dark(page, 36, 203));
    // The right edge is 34 + 39.6 = 73.6 and the bottom edge 201 + 19.8 = 220.8, so (72, 219) is
    // just inside and x 76 just outside. As with any image, no 10-point drop is added.
    EXPECT_TRUE(pdftools_dark(page, 72, 219));
    EXPECT_FALSE(pdftools_dark(page, 76, 210));
}

namespace {

// The file's bytes with what differs between any two runs masked: the creation time-stamps and
// the document's identity.
std::string stableBytes(const std::string& path) {
    // A file that cannot be read gives an empty string, so the caller has to check for that before
    // it compares two results.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The alternatives are a PDF date up to its closing parenthesis, an ISO date and time, a uuid
    // and a 32-digit hexadecimal identifier. Each match becomes a single '#', so stamps of
    // different lengths also compare equal.
    static const std::regex varying("D:[0-9]{14}[^)]*|[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+[-+Z0-9:]*|"
                                    "uuid:[0-9a-fA-F-]+|<[0-9a-fA-F]{32}>");
    return std::regex_replace(bytes, varying, "#");
}

} // namespace

TEST_F(PdfWriterTest, SameStubOnAFrenchDesktop) {
    // The values have fractions on purpose. Under a locale with a decimal comma, a number read or
    // written by locale rules would lose its fraction or put a comma into the PDF.
    tmp.write("paystubs.pcl", "text: top=1.5 left=5.5 size=8.5 text=\"NET PAY\"\n"
                              "line: top=10.5 left=2 length=60.5 thickness=8\n"
                              "box: top=3.25 left=2 height=4.5 width=40.75 border=4\n");
    layout_setFolder(tmp.path().string().c_str());
    // The same file name in two folders: the name is the document's title.
    auto make = [this](const char* folder) {
        std::filesystem::create_directories(tmp.path() / folder);
        std::string pdf = tmp.file(std::string(folder) + "/stub.pdf");
        CPdfWriter writer;
        EXPECT_EQ(writer.Open(pdf.c_str()), 0);
        writer.NewPage();
        writer.SetFontSize(7);
        writer.PrintLayout("paystubs.pcl", "01");
        EXPECT_EQ(writer.Close(), 0);
        return stableBytes(pdf);
    };
    // Has to run before the switch, since it is the copy that the French one is measured against.
    const std::string underC = make("c");
    LocaleSwitch french(kFrenchCanadianLocale);
    if (!french.active()) {
        // The skip leaves the test here, so the shared folder is reset on this path too.
        layout_setFolder("");
        GTEST_SKIP() << localeMissingReason();
    }
    const std::string underFrench = make("fr");
    layout_setFolder("");
    ASSERT_FALSE(underC.empty());
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
    // PDFs.
    EXPECT_TRUE(underC == underFrench) << "the two PDFs differ";
    // Equal files could both lack the text, so one of them is also read.
    EXPECT_NE(pdftools_text(tmp.file("fr/stub.pdf")).find("NET PAY"), std::string::npos);
}

namespace {

// A stub over its form, as the copies draw it, written through Qt or through the suite's own code.
int drawStub(const std::string& pdf, bool direct, const std::string& jpeg = "") {
    CPdfWriter writer;
    // The mode is chosen before Open, which already behaves according to it.
    writer.SetDirect(direct);
    if (writer.Open(pdf.c_str()) != 0)
        return 1;
    writer.SetPageScale(100);
    // The two pages differ in one line, NET PAY or SECOND PAGE, so a page that is repeated or
    // swapped shows up in the comparison.
    for (int page = 0; page < 2; ++page) {
        writer.NewPage();
        writer.SetFontSize(7);
        writer.PrintLayout("paystubs.pcl", "");
        if (!jpeg.empty())
            writer.DrawJpeg(jpeg, 300, 400);
        writer.SetFont("Courier", 7);
        // The bytes above 127 are Windows-1252: E9 and F4 are accented letters, BD is one half and
        // 80 the euro sign. Both ways of writing have to map them to the same characters.
        std::string text = "\033(s0p17h0s0b4099T\nSTATEMENT   Employee ID 42   Cheque/Stub 1234\n"
                           "REGULAR          80.00   20.000   1,600.00\r\n"
                           "Ren\xE9 C\xF4t\xE9   \xBD day  \x80 5.00   overstruck\rOVER\n";
        text += page == 0 ? "NET PAY 788.29\n" : "SECOND PAGE\n";
        // These lines overfill the block: over a hundred at 40.75 / 4.1 = 9.94 points each cannot
        // fit into 764 points. Both ways therefore have to stop at the same line.
        for (int i = 0; i < 100; ++i)
            text += "line " + std::to_string(i) + " of the stub, past the bottom of the block\n";
        writer.TextBlock(20, 32, 40.75 / 4.1, 592, 764, text.c_str());
    }
    // The result of Close is passed on: 0 for a written file, and 2 when a direct document was
    // given a picture.
    return writer.Close();
}

// Pixels whose grey differs by more than a quarter between two pages drawn at 150 dots an inch.
int differingPixels(const std::string& a, const std::string& b, int page) {
    auto raster = [page](const std::string& pdf) {
        QTemporaryDir dir;
        std::string stem = dir.filePath("page").toStdString();
        std::string p = std::to_string(page);
        // Drawn at 150 dots an inch instead of 72, so that small shifts still change pixels.
        pdftools_run("pdftoppm", {"-r", "150", "-gray", "-png", "-singlefile", "-f", p, "-l", p, pdf, stem},
                     nullptr);
        return QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_Grayscale8);
    };
    const QImage one = raster(a), two = raster(b);
    // A page that is missing or has another size gives -1, which cannot be mistaken for 0
    // differing pixels. A null second image is caught by the size comparison.
    if (one.isNull() || one.size() != two.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            differing += std::abs(qGray(one.pixel(x, y)) - qGray(two.pixel(x, y))) > 64;
    return differing;
}

} // namespace

// The stub copies are written by the suite's own code; they read and look as Qt draws them.
TEST_F(PdfWriterTest, DirectDocumentIsWhatQtDraws) {
    // Covers a shaded box without a border, a bordered box, a vertical line, and texts in regular
    // and bold faces. The positions are fractional and one is slightly negative, so a difference
    // in rounding between the two ways would show.
    tmp.write("paystubs.pcl", "box: top=10.05 left=0 height=0.85 width=79 border=0 shading=1\n"
                              "box: top=0.565 left=40.294 height=4.56 width=19.824 border=2\n"
                              "line: top=19.31 left=39.706 length=11.895 vertical=1 thickness=2\n"
                              "text: top=-0.03 left=0.588 size=8 bold=1 font=arial text=\"STATEMENT OF "
                              "EARNINGS\"\n"
                              "text: top=9.75 left=20 size=6 bold=1 font=arial text=\"HOURS\"\n"
                              "text: top=14 left=5 size=12 text=\"Courier caption\" font=courier\n");
    layout_setFolder(tmp.path().string().c_str());
    const std::string qt = tmp.file("qt.pdf"), direct = tmp.file("direct.pdf");
    ASSERT_EQ(drawStub(qt, false), 0);
    ASSERT_EQ(drawStub(direct, true), 0);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(pdftools_check(direct));
    EXPECT_EQ(pdftools_info(direct).pages, 2);
    for (int page = 1; page <= 2; ++page) {
        // The extracted text is compared first, then the words with their positions, then the
        // drawn pixels, so a failure tells which level differs.
        EXPECT_EQ(pdftools_text(direct, page), pdftools_text(qt, page)) << "page " << page;
        const std::vector<PdfWord> want = pdftools_words(qt, page), got = pdftools_words(direct, page);
        // An ASSERT, because the loop below uses the same index for both lists.
        ASSERT_EQ(got.size(), want.size()) << "page " << page;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].text, want[i].text);
            // Qt puts each glyph on a grid of 1/64 point, and its widths are whole thousandths.
            EXPECT_NEAR(got[i].xMin, want[i].xMin, 0.02) << want[i].text;
            EXPECT_NEAR(got[i].yMin, want[i].yMin, 0.02) << want[i].text;
            EXPECT_NEAR(got[i].xMax, want[i].xMax, 0.02) << want[i].text;
        }
        EXPECT_EQ(differingPixels(qt, direct, page), 0) << "page " << page;
    }
    std::string fonts;
    pdftools_run("pdffonts", {direct}, &fonts);
    EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;

    // Shared by the office: 0666 less the umask, as Qt's files are; no temporary file left.
    mode_t mask = umask(0);
    // umask can only be read by setting it, so it is put back at once.
    umask(mask);
    EXPECT_EQ(std::filesystem::status(direct).permissions(), std::filesystem::status(qt).permissions());
    // With a umask of 022, for example, the file has to end up as 0644.
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(direct).permissions()), 0666 & ~mask);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order. The exact list must be checked before logo.jpg is
    // written below, or that name would be in it too.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"direct.pdf", "paystubs.pcl", "qt.pdf"}));

    // A picture is Qt's to draw: no file and no message, and the caller draws it again through Qt.
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const std::string jpeg = tmp.file("logo.jpg");
    ASSERT_TRUE(picture.save(QString::fromStdString(jpeg), "JPEG"));
    // The direct writer gives up with 2 when it meets a picture, which tells the caller to draw
    // again through Qt. That is not an error for the user, so no message may appear.
    EXPECT_EQ(drawStub(tmp.file("picture.pdf"), true, jpeg), 2);
    EXPECT_FALSE(std::filesystem::exists(tmp.file("picture.pdf")));
    EXPECT_TRUE(messages.texts().empty());
    // The same stub with the same picture succeeds through Qt, under the name that the direct
    // attempt left free.
    EXPECT_EQ(drawStub(tmp.file("picture.pdf"), false, jpeg), 0);
    layout_setFolder("");

    // A folder that cannot take the file is reported at Open, as through Qt.
    CPdfWriter writer;
    writer.SetDirect(true);
    const std::string nowhere = tmp.file("no/such/folder/stub.pdf");
    EXPECT_EQ(writer.Open(nowhere.c_str()), 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not write PDF " + nowhere});
}
