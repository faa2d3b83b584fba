/*
 * Turns drawing calls into PCL escape sequences for the report stream, or into calls on the PDF
 * writer when g_print.pdf is set. Positions and sizes come in as grid rows and columns or as dots,
 * depending on the position style in force, and are converted to whole dots before either path.
 * g_print carries the last position, font and palette state from call to call, so the order of
 * calls matters. Text and escapes alike leave through print_out.
 */
#include "pcl.h"

#include "filecrc.h"
#include "filetext.h"
#include "numtext.h"
#include "report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// Shared by the drawing functions: whoever sets pdf, layoutFolder or borderColour changes what the
// next call does.
PrintState g_print;

namespace {

struct PaletteEntry {
    const char* name;
    int red, green, blue;
};

// The order matters: an entry's index is also the palette number sent to the printer.
const PaletteEntry kPalette[8] = {
    {"black", 0, 0, 0},  {"red", 255, 0, 0},       {"green", 0, 150, 0},  {"yellow", 255, 255, 0},
    {"blue", 0, 0, 255}, {"magenta", 255, 0, 255}, {"cyan", 0, 255, 255}, {"white", 254, 254, 254},
};

// Printer escapes carry '.' decimals whatever the user's locale.
std::string format(const char* fmt, va_list args) {
    return num_vprintf(fmt, args);
}

std::string sprint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string sprint(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    return text;
}

// In grid style a column is 30 dots wide and a row 50 dots high; otherwise values are dots
// already.
bool grid() {
    return g_print.positionStyle == PrintGrid;
}

// Dots as an integer: far beyond any sheet is taken as far beyond it (and not a number as 0),
// so that no value converts out of range or overflows the arithmetic after it.
constexpr double kFarthestDots = 1000000;
// NaN is tested first because clamp would hand it on and its conversion to int is undefined.
// Fractions are cut towards zero, so 149.9 gives 149.
int dots(double value) {
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -kFarthestDots, kFarthestDots));
}

// Top and left of a line, rectangle or box in dots.
int shapeY(double top) {
    // Shapes sit 3 dots above their nominal position, except at 0, which stays at the edge. Grid
    // row 2 gives 100, then 97.
    int y = dots(grid() ? top * 50 : top);
    return y != 0 ? y - 3 : y;
}
int shapeX(double left) {
    return dots(grid() ? left * 30 : left);
}
int across(double columns) {
    return dots(grid() ? columns * 30 : columns);
}
int down(double rows) {
    return dots(grid() ? rows * 50 : rows);
}

// Remembers the position for print_moveBy and for image references; it sends nothing.
void place(int y, int x) {
    g_print.y = y;
    g_print.x = x;
}

bool readable(const std::string& path) {
    return ::access(path.c_str(), R_OK) == 0;
}

// The image file copied without the printer reset and the page-setting sequences, which
// belong to the page it is drawn on.
std::string filteredImage(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == '\033' && i + 1 < bytes.size() && bytes[i + 1] == 'E') {
            i += 2;
            continue;
        }
        // Five bytes go, the three matched and the two after them, as in "\033&l1O". Running past
        // the end is harmless, as the loop tests i again.
        if (bytes[i] == '\033' && i + 2 < bytes.size() && bytes[i + 1] == '&' && bytes[i + 2] == 'l') {
            i += 5;
            continue;
        }
        out += bytes[i++];
    }
    return out;
}

} // namespace

// The PDF writer gets a C string, which ends at the first zero byte, while the stream gets every
// byte. With neither of them set the output is dropped.
void print_out(const std::string& bytes) {
    if (g_print.pdf) {
        g_print.pdf->text(bytes.c_str());
        return;
    }
    if (g_reportOutput.stream && !bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), g_reportOutput.stream);
}

void print_out(const char* text) {
    print_out(std::string(text ? text : ""));
}

void print_printf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    print_out(text);
}

// The escape names x before y, the reverse of the parameters. The cut whole dots are what is
// remembered, so later relative moves start from the position really sent.
void print_moveToDots(double yDots, double xDots) {
    int y = dots(yDots), x = dots(xDots);
    place(y, x);
    if (g_print.pdf)
        g_print.pdf->moveTo(y, x);
    else
        print_out(sprint("\033*p%dx%dY", x, y));
}

// Text is placed near the bottom of its row, hence the added row, then raised by 7 dots unless y
// is 0. Grid row 2, column 4 gives y = 3 * 50 - 7 = 143 and x = 120.
void print_moveTo(double top, double left) {
    int y = dots(grid() ? (top + 1) * 50 : top);
    int x = dots(grid() ? left * 30 : left);
    if (y != 0)
        y -= 7;
    print_moveToDots(y, x);
}

// The amount is in dots even in grid style, counted from the last remembered position. Printing
// text does not advance that position.
void print_moveBy(double amount, int downwards) {
    if (downwards)
        print_moveToDots(g_print.y + amount, g_print.x);
    else
        print_moveToDots(g_print.y, g_print.x + amount);
}

// Direction 0 runs across and 1 runs down; any other value draws nothing. The thickness is in dots
// in both styles.
void print_drawLine(double top, double left, double length, int direction, int thickness) {
    if (direction != 0 && direction != 1)
        return;
    int y = shapeY(top), x = shapeX(left);
    int size = direction == 0 ? across(length) : down(length);
    place(y, x);
    if (g_print.pdf) {
        g_print.pdf->drawLine(y, x, size, direction, thickness);
        return;
    }
    // A line is a thin filled rectangle. In grid style, length 10 and thickness 2 give 300 by 2
    // dots across, or 2 by 500 down.
    int width = direction == 0 ? size : thickness;
    int height = direction == 0 ? thickness : size;
    print_out(sprint("\033*p%dx%dY\033*c%da%dB\033*c0P", x, y, width, height));
}

void print_fillRect(double top, double left, double height, double width, int shading) {
    int y = shapeY(top), x = shapeX(left), h = down(height), w = across(width);
    place(y, x);
    if (g_print.pdf) {
        g_print.pdf->fillRect(y, x, h, w, shading);
        return;
    }
    print_out(sprint("\033*p%dx%dY", x, y));
    print_out(sprint("\033*c%da%dB", w, h));
    // Only a negative shading carries a percentage to the printer: -20 sends 20, while zero or a
    // positive value sends 100. The PDF writer gets the value unchanged.
    print_out(sprint("\033*c%dG", shading < 0 ? -shading : 100));
    print_out("\033*c2P");
}

// The fill comes first so that the border lies on top of it. In grid style, top 2 with height 3
// puts the horizontal edges at 97 and 247 dots. The border colour stays selected afterwards.
void print_drawBox(double top, double left, double height, double width, int border, int shading) {
    if (shading != 0)
        print_fillRect(top, left, height, width, shading);
    if (border != 0) {
        std::string colour = g_print.borderColour;
        print_setColour(colour.c_str());
        print_drawLine(top, left, width, 0, border);
        print_drawLine(top + height, left, width, 0, border);
        print_drawLine(top, left, height, 1, border);
        print_drawLine(top, left + width, height, 1, border);
    }
}

void print_setFont(double size, int bold, int italic, const char* face) {
    std::string name = face ? face : "";
    g_print.fontSize = size;
    g_print.bold = bold;
    g_print.italic = italic;
    g_print.face = name;
    g_print.fixedPitch = name == "courier";
    if (g_print.pdf) {
        g_print.pdf->setFont(size, bold, italic, name.c_str());
        return;
    }
    // A fixed-pitch font is sized by pitch (H, characters per inch) and a proportional one by
    // height (V, points), so the same size means different things. Only the exact name "courier"
    // is fixed.
    std::string out = g_print.fixedPitch ? "\033(s0P" : "\033(s1P";
    out += g_print.fixedPitch ? sprint("\033(s%.2fH", size) : sprint("\033(s%.2fV", size);
    out += sprint("\033(s%dS", italic);
    out += sprint("\033(s%dB", bold);
    // A face that starts with a digit is taken as the printer's typeface number. An unknown or
    // empty name sends no typeface, leaving the printer's choice as it was.
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
        out += sprint("\033(s%ldT", std::atol(name.c_str()));
    else if (name == "courier")
        out += "\033(s4099T";
    else if (name == "arial")
        out += "\033(s16602T";
    else if (name == "times")
        out += "\033(s16901T";
    print_out(out);
}

// The remembered state must match what the escape selects. Lower-case letters chain the settings
// into one sequence, which the final upper-case T ends.
void print_resetFont() {
    g_print.fontSize = 10;
    g_print.bold = g_print.italic = 0;
    g_print.face = "courier";
    g_print.fixedPitch = 1;
    if (g_print.pdf)
        g_print.pdf->resetFont();
    else
        print_out("\033(s0p10.00h12.00v0s0b3T");
}

void print_text(double top, double left, double size, int bold, int italic, int angle, char align,
                const char* face, const char* text) {
    print_moveTo(top, left);
    // Alignment and angle act only on the PCL path; for a PDF just the position, font and text are
    // passed on.
    bool pcl = !g_print.pdf;
    if (pcl && (align == 'C' || align == 'R')) {
        // Printed backwards in transparent white: the position moves left by the width.
        print_out("\033*vo1T");
        print_out("\033&a180P");
        // With a proportional face, half the size takes half the width: a text 200 dots wide moves
        // the position back by 100 for 'C' and by the full 200 for 'R'.
        print_setFont(align == 'C' ? size / 2 : size, bold, italic, face);
        print_out(text);
        print_out("\033*v1oT");
        print_out("\033&a0P");
    }
    if (pcl && angle != 0)
        print_out(sprint("\033&a%dP", angle));
    print_setFont(size, bold, italic, face);
    print_out(text);
    // The print direction stays in force until changed, so it is set back to 0 before anything
    // else is drawn.
    if (pcl && angle != 0)
        print_out(sprint("\033&a%dP", 0));
    print_resetFont();
}

// The first sequence announces six bytes of data, which must follow it raw and at once. Then each
// colour is stored under its index in kPalette.
void print_loadPalette() {
    std::string out = "\033*v6W";
    for (int byte : {2, 1, 8, 8, 8, 8})
        out += static_cast<char>(byte);
    for (int i = 0; i < 8; ++i)
        out += sprint("\033*v%da%db%dc%dI", kPalette[i].red, kPalette[i].green, kPalette[i].blue, i);
    print_out(out);
    g_print.paletteLoaded = 1;
}

void print_setColour(const char* nameText) {
    std::string name = nameText ? nameText : "";
    if (name == "UNLOAD") {
        if (!g_print.pdf) {
            // Read before the load, which sets the flag itself. Colour 0, black, is selected only
            // if a palette was in use before.
            bool wasLoaded = g_print.paletteLoaded;
            print_loadPalette();
            if (wasLoaded)
                print_out("\033*v0S");
        }
        // With the flag cleared, the next colour on the PCL path loads the palette again before it
        // is used.
        g_print.paletteLoaded = 0;
        g_print.borderColour = "black";
        return;
    }
    for (int i = 0; i < 8; ++i) {
        if (name != kPalette[i].name)
            continue;
        if (g_print.pdf) {
            g_print.pdf->setColour(kPalette[i].red, kPalette[i].green, kPalette[i].blue);
            return;
        }
        if (!g_print.paletteLoaded)
            print_loadPalette();
        print_out(sprint("\033*v%dS", i));
        return;
    }
    // A name that is neither in the table nor starts with a digit leaves the current colour alone;
    // this includes an empty border colour.
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0])))
        return;
    // Parts that are missing stay 0, so "120" gives 120,0,0.
    int red = 0, green = 0, blue = 0;
    std::sscanf(name.c_str(), "%d,%d,%d", &red, &green, &blue);
    if (g_print.pdf) {
        g_print.pdf->setColour(red, green, blue);
        return;
    }
    if (!g_print.paletteLoaded)
        print_loadPalette();
    // Colours given by numbers share palette entry 6, each replacing the one before it.
    print_out(sprint("\033*v%da%db%dc%dI", red, green, blue, 6));
    print_out(sprint("\033*v%dS", 6));
}

void print_image(double top, double left, const char* nameText, int mode, int /*positionKind*/,
                 const char* extension) {
    if (mode == 0)
        return;
    // The move comes before the file is looked up, so the position changes even when the image
    // cannot be read.
    print_moveTo(top, left);
    std::string name = nameText ? nameText : "";
    std::string folder = g_print.layoutFolder.empty() ? "" : g_print.layoutFolder + "/";
    std::string path;
    if (extension && *extension && readable(folder + name + "." + extension))
        path = folder + name + "." + extension;
    else if (readable(folder + name))
        path = folder + name;
    else
        path = folder + name + ".dfl";

    if (g_print.pdf) {
        std::string jpeg = path;
        // Replaces each ".pcl" in the path, folder included, so "logo.pcl" is looked for as
        // "logo.jpg". Both are 4 characters long, so the search goes on just behind the
        // replacement.
        for (std::size_t at = jpeg.find(".pcl"); at != std::string::npos; at = jpeg.find(".pcl", at + 4))
            jpeg.replace(at, 4, ".jpg");
        g_print.pdf->image(jpeg);
        return;
    }

    std::string bytes;
    if (!file_readAll(path.c_str(), bytes))
        return;
    std::string image = filteredImage(bytes);
    if (mode != 2) {
        print_out(image);
        return;
    }
    // The server keeps one copy per image content, named after its checksum.
    std::uint32_t crc = file_crc32(path.c_str());
    // The checksum is that of the file on disk, not of the filtered bytes written to the copy. It
    // is padded to 8 digits, as in "logo.pcl.0012ab34".
    std::string copyName = sprint("%s.%08x", path.c_str(), crc);
    FILE* copy = std::fopen(copyName.c_str(), "wb");
    if (!copy)
        return;
    bool written = std::fwrite(image.data(), 1, image.size(), copy) == image.size();
    // fclose stands first so that the file is closed even after a failed write; it also reports
    // errors that show up only when the buffer is flushed.
    written = std::fclose(copy) == 0 && written;
    if (!written) {
        std::remove(copyName.c_str());
        return;
    }
    // The path starts with the folder in each of the three cases above, so cutting that length
    // leaves the bare name. The reference is printed only once the copy is complete.
    std::string shortName = path.substr(folder.size());
    print_printf("[QORIMG]%d,%d,%s.%08x[/QORIMG]\n", g_print.x, g_print.y, shortName.c_str(), crc);
}

void print_landscape() {
    if (!g_print.pdf)
        print_out("\033&l1O");
}

void print_paperSize(int size) {
    if (!g_print.pdf)
        print_out(sprint("\033&l%dA", size));
}

void print_paperTray(int tray) {
    if (!g_print.pdf)
        print_out(sprint("\033&l%dH", tray));
}

// The mode is remembered only when it is also sent, so a PDF leaves the stored value untouched.
void print_duplexMode(int mode) {
    if (g_print.pdf)
        return;
    g_print.duplexMode = mode;
    print_out(sprint("\033&l%dS", mode));
}

void print_duplexSide(int side) {
    if (g_print.pdf)
        return;
    g_print.duplexSide = side;
    print_out(sprint("\033&a%dG", side));
}

// Affects only later calls, since the remembered position is already in dots.
void print_setPositionStyle(int style) {
    g_print.positionStyle = style;
}

// The printer keeps the position on its own stack; g_print.y and g_print.x take no part in storing
// or restoring it.
void print_storePosition() {
    if (!g_print.pdf)
        print_out("\033&f0S");
}

void print_restorePosition() {
    if (!g_print.pdf)
        print_out("\033&f1S");
}

void print_endLayout() {
    if (g_print.pdf) {
        g_print.pdf->endLayout();
        return;
    }
    // Sent directly rather than through print_moveToDots, so the remembered position does not
    // change.
    print_out("\033*p0x35Y");
    print_out("\033&k2G");
}
