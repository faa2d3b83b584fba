#pragma once
// The print primitives cheques, stubs, forms and layout files are drawn with: move, line,
// rectangle, box, font, text, image, colour and page settings. They write PCL into the output
// file of the current print job (report.h), or, while a PDF document is drawing a layout, hand
// the same operations to that document.

#include <string>

// The PDF form of the primitives. Positions and sizes arrive in dots (1/300 inch), already
// converted from the position style and offset as for PCL; the document turns them into points.
class PrintPdfTarget {
public:
    virtual ~PrintPdfTarget() = default;
    virtual void moveTo(int y, int x) = 0;
    // direction 0 horizontal, 1 vertical
    virtual void drawLine(int y, int x, int length, int direction, int thickness) = 0;
    virtual void fillRect(int y, int x, int height, int width, int shading) = 0;
    virtual void setFont(double size, int bold, int italic, const char* face) = 0;
    virtual void resetFont() = 0;
    // Text at the current position.
    virtual void text(const char* text) = 0;
    virtual void setColour(int red, int green, int blue) = 0;
    // A JPEG image at the current position.
    virtual void image(const std::string& path) = 0;
    virtual void endLayout() = 0;
};

enum PrintPositionStyle { PrintDots = 0, PrintGrid = 1 };

struct PrintState {
    PrintPdfTarget* pdf = nullptr; // set only while a PDF document draws a layout
    int positionStyle = PrintGrid;
    int y = 0, x = 0; // current position in dots
    double fontSize = 10;
    int bold = 0, italic = 0;
    std::string face = "courier";
    int fixedPitch = 1;
    int paletteLoaded = 0;
    std::string borderColour = "black";
    int duplexMode = 0, duplexSide = 0;
    std::string layoutFolder; // where layout files and images are looked for; "" = current
};

// Owned by the print primitives: one drawing state per program.
extern PrintState g_print;

// Grid style: a row is 50 dots, a column 30; print_moveTo goes to the row's baseline.
void print_moveTo(double top, double left);
void print_moveToDots(double y, double x);
void print_moveBy(double amount, int down);
void print_drawLine(double top, double left, double length, int direction, int thickness);
// A negative shading fills at that percentage of grey, any other solid in the current colour.
void print_fillRect(double top, double left, double height, double width, int shading);
void print_drawBox(double top, double left, double height, double width, int border, int shading);
// Size is the pitch for "courier", the height in points for other faces; a face that is a
// number selects that typeface.
void print_setFont(double size, int bold, int italic, const char* face);
void print_resetFont();
// align 'C' or 'R' moves left by half or all of the text's width first.
void print_text(double top, double left, double size, int bold, int italic, int angle, char align,
                const char* face, const char* text);
// The text unchanged into the print job's output.
void print_out(const char* text);
void print_out(const std::string& bytes);
void print_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "UNLOAD", a palette name ("black", "red", ... "white") or "red,green,blue" (0-255).
void print_setColour(const char* name);
void print_loadPalette();
// mode 0 leaves the image out, 1 copies it into the output, 2 writes a copy named after its
// CRC-32 and puts a reference line into the output. The position is taken in every kind.
void print_image(double top, double left, const char* name, int mode, int positionKind,
                 const char* extension);
void print_landscape();
void print_paperSize(int size);
void print_paperTray(int tray);
void print_duplexMode(int mode);
void print_duplexSide(int side);
void print_setPositionStyle(int style);
void print_storePosition();
void print_restorePosition();
void print_endLayout();
