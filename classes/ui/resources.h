#pragma once
// Pictures from the files shipped beside the programs, transparent drawing, the theme
// colours on Qt, the fixed-pitch report fonts.

#include "themecolors.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

class QFont;
class QPainter;
class QWidget;

constexpr const char* kProgramIconFile = "qorIcon.ico";
// The one bitmap loading flag the programs' pictures use besides the defaults.
constexpr int kBitmapMonochrome = 0x0001;

QColor ui_qcolor(ColorRef colour);

// The icon file through the resource lookup at size x size pixels; null when it cannot be read.
QIcon res_loadIcon(const char* file, int size);
// The program's icon at 24 and 32 pixels as the window's small and big icon.
void res_setWindowIcon(QWidget* window);
// A bitmap from a file; a non-zero width or height scales it to that size.
QPixmap res_loadBitmapFile(const char* path, int width, int height, int flags);

// Loads the client's logo once per program (lookup in resourcefile.h) and keeps it.
const QPixmap& res_loadLogo();
// Paints the logo at the window's top right (x or y of -1) or at (x, y) of its client area,
// white transparent, when minWidth + the logo's width is less than the window's width.
void res_paintLogo(QWidget* window, QPainter& painter, int minWidth, int x, int y);
// The same from a paint event handler of the window.
void res_onPaintLogo(QWidget* window, int minWidth, int x, int y);

// Draws the bitmap with one colour transparent. When that colour is given and differs from
// the bitmap's corner pixel, the bitmap's outer 1-pixel frame is left out; kNoColor takes
// the corner pixel's colour as the transparent one.
void res_drawTransparent(QPainter& painter, const QImage& bitmap, int x, int y, ColorRef transparent);
// Copies the source rectangle into the destination rectangle (scaled when the sizes differ),
// leaving out every pixel of the transparent colour. 0 when nothing can be drawn.
int res_transparentBlt(QPainter& painter, int xDest, int yDest, int wDest, int hDest, const QImage& source,
                       int xSrc, int ySrc, int wSrc, int hSrc, ColorRef transparent);

// A vertical gradient, one solid line of the rectangle's width per pixel of its height.
void ui_fillGradient(QPainter* painter, int left, int top, int right, int bottom, ColorRef from, ColorRef to);

// A fixed-pitch font of the modern family, height in pixels. Flags: 0x01 underline, 0x02
// bold, 0x04 italic, 0x08 normal, 0x10 medium, 0x20 extra-light weight (bold wins); without
// a weight the font's own is kept. "Courier" becomes "Courier New".
bool ui_createFont(QFont* font, const char* face, int height, int flags);
bool ui_createPlainFont(QFont* font, const char* face, int height);
