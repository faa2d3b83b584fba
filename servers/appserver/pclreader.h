#pragma once
// Reads a print file of our own report engine as a PCL printer would and gives its pages as
// drawing operations: texts, filled areas (rules, boxes, shading) and images by reference, in
// dots (1/300 inch) from the top left corner of the sheet. Escapes the reader does not know are
// skipped and counted, never guessed at.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct PclColour {
    int red = 0, green = 0, blue = 0;
    bool operator==(const PclColour&) const = default;
};

struct PclFont {
    bool fixedPitch = true;
    double pitch = 10;   // characters an inch (fixed pitch)
    double height = 12;  // points (proportional)
    int typeface = 4099; // the printer's typeface number
    bool bold = false;
    bool italic = false;
    // The face the page draws: "Courier", "Arial" or "Times New Roman".
    std::string face() const;
    // The size in points the page draws the face at.
    double pointSize() const;
};

struct PclText {
    double x = 0, y = 0; // the baseline's start
    std::string text;    // Windows-1252
    PclFont font;
    PclColour colour;
    int angle = 0;      // print direction, degrees counter-clockwise
    double advance = 0; // fixed pitch: dots from one character to the next; 0 = the font's own
};

struct PclArea {
    double x = 0, y = 0, width = 0, height = 0;
    PclColour colour; // shading already mixed with the paper's white
};

// "[QORIMG]x,y,name[/QORIMG]": an image the report engine left out of the stream.
struct PclImage {
    double x = 0, y = 0;
    std::string name;
};

// Raster graphics: rows of pixels, the most significant bit of a byte first; a set bit paints
// in the colour, a clear one leaves the page as it is.
struct PclRaster {
    double x = 0, y = 0;
    int resolution = 75; // pixels an inch
    int width = 0;       // pixels
    std::vector<std::string> rows;
    PclColour colour;
};

struct PclOperation {
    enum Kind { Text, Area, Image, Raster } kind = Text;
    PclText text;
    PclArea area;
    PclImage image;
    PclRaster raster;
};

struct PclPage {
    std::vector<PclOperation> operations;
};

struct PclDocument {
    std::vector<PclPage> pages;
    // Escapes skipped, by their name ("ESC&l1O" style, value left out: "ESC&lO"), with counts.
    std::map<std::string, int> skipped;
    int skippedTotal() const;
    // Why the reading stopped before the end: a limit was passed. Empty when it read it all.
    std::string error;
    // The print file and what its pages hold, in bytes, as counted against the memory limit.
    std::size_t memory = 0;
};

// What one print file may cost: the memory it and its pages take (texts, areas, raster rows,
// image references) and its number of pages. Past either, reading stops with the document's
// error and no pages.
struct PclLimits {
    std::size_t memoryBytes = std::size_t{256} << 20;
    int pages = 2000;
};

// The width in dots of a text in a font, as the page will draw it.
using PclMeasure = std::function<double(const PclFont& font, const std::string& text)>;

// The sheet: US letter; the printer's logical page begins a quarter inch from the left edge and
// is 8 inches wide, its first line (the top margin) half an inch from the top. The cursor never
// leaves the logical page: a move beyond its edge stops at the edge.
constexpr double kPclDotsPerInch = 300;
constexpr double kPclSheetWidth = 2550;
constexpr double kPclSheetHeight = 3300;
constexpr double kPclLogicalLeft = 75;
constexpr double kPclLogicalWidth = 2400;
constexpr double kPclDefaultTopMargin = 150;

// Reads the bytes of a print file. Without a measure, proportional texts count as 0.55 of their
// height per character (only the alignment of centred and right-aligned texts depends on it).
// Every number is taken within the printer's own ranges and every position kept on the sheet,
// so that nothing a file says makes a coordinate that is not a finite number on the page.
PclDocument pcl_read(const std::string& bytes, const PclMeasure& measure = {}, const PclLimits& limits = {});
