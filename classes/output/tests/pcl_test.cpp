/*
 * Compares what the print primitives produce with exact expected text, in both of their forms.
 * Without a PDF target they write PCL escape sequences into the print file, which PrintCapture
 * holds in memory; with g_print.pdf set they call that target instead, and RecordingPdf turns the
 * calls into a string. Position style, loaded palette and target live in the global g_print, which
 * a new PrintCapture resets, so it has to be created before anything is set or drawn.
 */
#include "pcl.h"

#include "filecrc.h"
#include "printcapture.h"
#include "tempfolder.h"

#include <functional>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// The palette sent ahead of a colour selection: eight entries, 0 to 7, each given as three
// components and stored by the closing I. The length 11 covers the 5 characters up to the W and
// the 6 data bytes it announces.
const std::string kPalette = std::string("\033*v6W\x02\x01\x08\x08\x08\x08", 11) +
                             "\033*v0a0b0c0I\033*v255a0b0c1I\033*v0a150b0c2I\033*v255a255b0c3I"
                             "\033*v0a0b255c4I\033*v255a0b255c5I\033*v0a255b255c6I\033*v254a254b254c7I";

// Records the PDF form of the primitives.
class RecordingPdf : public PrintPdfTarget {
public:
    // One entry per call, ended by a semicolon, so a single comparison covers the order of the
    // calls as well as their arguments.
    std::string calls;
    void moveTo(int y, int x) override {
        calls += "move " + std::to_string(y) + "," + std::to_string(x) + ";";
    }
    void drawLine(int y, int x, int length, int direction, int thickness) override {
        calls += "line " + std::to_string(y) + "," + std::to_string(x) + "," + std::to_string(length) + "," +
                 std::to_string(direction) + "," + std::to_string(thickness) + ";";
    }
    void fillRect(int y, int x, int height, int width, int shading) override {
        calls += "rect " + std::to_string(y) + "," + std::to_string(x) + "," + std::to_string(height) + "," +
                 std::to_string(width) + "," + std::to_string(shading) + ";";
    }
    // The size is cut to a whole number and the two unnamed arguments are not recorded, so the PDF
    // test does not check them.
    void setFont(double size, int, int, const char* face) override {
        calls += "font " + std::string(face) + " " + std::to_string(static_cast<int>(size)) + ";";
    }
    void resetFont() override { calls += "reset;"; }
    void text(const char* text) override { calls += "text " + std::string(text) + ";"; }
    void setColour(int red, int green, int blue) override {
        calls +=
            "colour " + std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue) + ";";
    }
    void image(const std::string& path) override { calls += "image " + path + ";"; }
    void endLayout() override { calls += "end;"; }
};

} // namespace

// At 30 dots a column and 50 a row, print_moveTo puts row r at 50r + 43: row 1, column 2 gives x
// 60, y 93. Rules, fills and boxes start at 50r - 3 instead, and not above 0: row 2 gives 97, row
// 0 gives 0.
TEST(PrintPrimitives, PclBytes) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        std::string pcl;
    };
    // A negative shading is a grey percentage, so -20 becomes 20G, while 5 becomes the solid 100G.
    // Right-aligned text goes out twice: first in white and turned by 180 degrees, which moves the
    // cursor left by the text's width, then upright from there, so that it ends at the given
    // column.
    const Case cases[] = {
        {"move to row 0", [] { print_moveTo(0, 0); }, "\033*p0x43Y"},
        {"move in dots",
         [] {
             // In dots the row is taken as it is, less 7: 100 gives 93, the same height as row 1.
             print_setPositionStyle(PrintDots);
             print_moveTo(100, 60);
         },
         "\033*p60x93Y"},
        {"move by",
         [] {
             print_moveTo(1, 2);
             // The first argument is a distance in dots, the second picks the axis: 1 moves y from
             // 93 to 103, 0 moves x from 60 to 65.
             print_moveBy(10, 1);
             print_moveBy(5, 0);
         },
         "\033*p60x93Y\033*p60x103Y\033*p65x103Y"},
        {"horizontal rule", [] { print_drawLine(2, 5, 10, 0, 3); }, "\033*p150x97Y\033*c300a3B\033*c0P"},
        {"vertical rule", [] { print_drawLine(0, 1, 2, 1, 4); }, "\033*p30x0Y\033*c4a100B\033*c0P"},
        {"other direction", [] { print_drawLine(0, 1, 2, 2, 4); }, ""},
        {"grey fill", [] { print_fillRect(1, 1, 2, 3, -20); }, "\033*p30x47Y\033*c90a100B\033*c20G\033*c2P"},
        {"solid fill", [] { print_fillRect(1, 1, 2, 3, 5); }, "\033*p30x47Y\033*c90a100B\033*c100G\033*c2P"},
        {"typeface number", [] { print_setFont(12, 1, 0, "4148"); },
         "\033(s1P\033(s12.00V\033(s0S\033(s1B\033(s4148T"},
        {"courier pitch", [] { print_setFont(16.67, 0, 1, "courier"); },
         "\033(s0P\033(s16.67H\033(s1S\033(s0B\033(s4099T"},
        {"times", [] { print_setFont(9, 0, 0, "times"); }, "\033(s1P\033(s9.00V\033(s0S\033(s0B\033(s16901T"},
        {"unknown face", [] { print_setFont(9, 0, 0, "Arial"); }, "\033(s1P\033(s9.00V\033(s0S\033(s0B"},
        {"colour by numbers", [] { print_setColour("0,128,255"); }, kPalette + "\033*v0a128b255c6I\033*v6S"},
        {"named colour twice",
         [] {
             // The palette goes out with the first colour; the second one just selects its entry,
             // 1 for red and 4 for blue.
             print_setColour("red");
             print_setColour("blue");
         },
         kPalette + "\033*v1S\033*v4S"},
        {"unknown colour", [] { print_setColour("purple"); }, ""},
        {"unload after use",
         [] {
             print_setColour("red");
             // UNLOAD sends the palette again and returns to entry 0, black, which undoes entries
             // changed by number, as "0,128,255" changes entry 6.
             print_setColour("UNLOAD");
         },
         kPalette + "\033*v1S" + kPalette + "\033*v0S"},
        {"box", [] { print_drawBox(1, 1, 2, 3, 2, 0); },
         kPalette + "\033*v0S\033*p30x47Y\033*c90a2B\033*c0P\033*p30x147Y\033*c90a2B\033*c0P"
                    "\033*p30x47Y\033*c2a100B\033*c0P\033*p120x47Y\033*c2a100B\033*c0P"},
        {"right-aligned text", [] { print_text(0, 10, 12, 0, 0, 0, 'R', "arial", "Net"); },
         "\033*p300x43Y\033*vo1T\033&a180P\033(s1P\033(s12.00V\033(s0S\033(s0B\033(s16602TNet\033*v1oT\033&"
         "a0P"
         "\033(s1P\033(s12.00V\033(s0S\033(s0B\033(s16602TNet\033(s0p10.00h12.00v0s0b3T"},
        {"turned text", [] { print_text(1, 0, 10, 0, 0, 90, 'L', "courier", "A"); },
         "\033*p0x93Y\033&a90P\033(s0P\033(s10.00H\033(s0S\033(s0B\033(s4099TA\033&a0P\033(s0p10.00h12."
         "00v0s0b3T"},
        {"page settings",
         [] {
             print_landscape();
             print_paperSize(26);
             print_paperTray(4);
             print_duplexMode(1);
             print_duplexSide(2);
             print_storePosition();
             print_restorePosition();
             print_endLayout();
         },
         "\033&l1O\033&l26A\033&l4H\033&l1S\033&a2G\033&f0S\033&f1S\033*p0x35Y\033&k2G"},
    };
    for (const Case& c : cases) {
        // A new capture for each case also resets g_print, so a loaded palette or the dot style
        // does not leak into the next case.
        PrintCapture capture;
        c.draw();
        EXPECT_EQ(capture.take(), c.pcl) << c.name;
    }
}

TEST(PrintPrimitives, ImagesAndTheirChecksum) {
    TempFolder folder;
    // The data holds a zero byte, so the length is given: 24 characters of commands and 3 of
    // raster data. The copy lacks the leading reset and orientation commands, 7 characters, which
    // would disturb the page around the image.
    std::string image = std::string("\033E\033&l0O\033*t300R\033*r1A\033*b3W\x00\xff\x10", 27) + "\033*rB";
    std::string copied = std::string("\033*t300R\033*r1A\033*b3W\x00\xff\x10", 20) + "\033*rB";
    folder.write("logo.pcl", image);

    PrintCapture capture;
    g_print.layoutFolder = folder.path().string();
    print_image(1, 2, "logo.pcl", 0, 1, "");
    EXPECT_EQ(capture.take(), "") << "mode 0 leaves images out";
    print_image(1, 2, "logo.pcl", 1, 1, "01");
    EXPECT_EQ(capture.take(), "\033*p60x93Y" + copied);

    // Mode 2 writes a marker with x, y and a file name instead of the image, and leaves the
    // stripped copy in the layout folder under that name.
    print_image(1, 2, "logo.pcl", 2, 1, "");
    // The checksum in the name is taken over the original file, not over the stripped copy.
    uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(image.data()), image.size());
    char name[32];
    snprintf(name, sizeof name, "logo.pcl.%08lx", crc);
    EXPECT_EQ(capture.take(), "\033*p60x93Y[QORIMG]60,93," + std::string(name) + "[/QORIMG]\n");
    EXPECT_EQ(folder.read(name), copied);

    folder.write("check", "123456789");
    // This is the standard check value of CRC-32 for these nine digits; a file that cannot be read
    // gives 0.
    EXPECT_EQ(file_crc32(folder.file("check").c_str()), 0xCBF43926u);
    EXPECT_EQ(file_crc32(folder.file("missing").c_str()), 0u);
    print_image(1, 2, "missing", 1, 1, "");
    EXPECT_EQ(capture.take(), "\033*p60x93Y") << "a missing image draws nothing";
}

TEST(PrintPrimitives, PdfModeWritesNoPcl) {
    PrintCapture capture;
    RecordingPdf pdf;
    // Set after the capture, whose constructor clears g_print, and taken back below before pdf
    // goes out of scope.
    g_print.pdf = &pdf;
    print_text(0, 10, 12, 0, 0, 45, 'C', "arial", "Pay");
    // The fill comes first, so the edges are drawn over it: top at 97, bottom at 97 + 50 = 147,
    // left at 150, right at 150 + 300 = 450.
    print_drawBox(2, 5, 1, 10, 1, -10);
    print_setColour("green");
    // The PDF form asks for stub.jpg.dfl in place of the PCL file, at y 3 * 50 + 43 = 193 and x 4
    // * 30 = 120.
    print_image(3, 4, "stub.pcl", 1, 1, "");
    print_landscape();
    print_endLayout();
    g_print.pdf = nullptr;
    EXPECT_EQ(capture.take(), "");
    EXPECT_EQ(
        pdf.calls,
        "move 43,300;font arial 12;text Pay;reset;"
        "rect 97,150,50,300,-10;colour 0,0,0;line 97,150,300,0,1;line 147,150,300,0,1;line 97,150,50,1,1;"
        "line 97,450,50,1,1;colour 0,150,0;move 193,120;image stub.jpg.dfl;end;");
}
