#include "resources.h"

#include "resourcefile.h"

#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QWidget>
#include <cstring>

QColor ui_qcolor(ColorRef colour) {
    return QColor(colorRed(colour), colorGreen(colour), colorBlue(colour));
}

QIcon res_loadIcon(const char* file, int size) {
    const QString path = QString::fromStdString(res_findFile(file));
    // A missing file would have every image plugin loaded and asked in vain, at each start.
    if (!QFileInfo::exists(path))
        return QIcon();
    QIcon source(path);
    QPixmap pm = source.pixmap(size, size);
    if (pm.isNull())
        return QIcon();
    if (pm.size() != QSize(size, size))
        pm = pm.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QIcon(pm);
}

void res_setWindowIcon(QWidget* window) {
    if (!window)
        return;
    QIcon icon;
    for (int size : {24, 32}) {
        QIcon one = res_loadIcon(kProgramIconFile, size);
        if (!one.isNull())
            icon.addPixmap(one.pixmap(size, size));
    }
    window->setWindowIcon(icon);
}

QPixmap res_loadBitmapFile(const char* path, int width, int height, int flags) {
    QImage image(QString::fromUtf8(path));
    if (image.isNull())
        return QPixmap();
    if (width > 0 || height > 0)
        image = image.scaled(width > 0 ? width : image.width(), height > 0 ? height : image.height());
    if (flags & kBitmapMonochrome)
        image = image.convertToFormat(QImage::Format_Mono);
    return QPixmap::fromImage(image);
}

const QPixmap& res_loadLogo() {
    // Owned here: the program's logo, loaded once and kept until the process ends.
    static QPixmap* logo = nullptr;
    if (!logo) {
        logo = new QPixmap;
        std::string file = res_logoFile();
        if (!file.empty())
            *logo = res_loadBitmapFile(file.c_str(), 0, 0, 0);
    }
    return *logo;
}

void res_paintLogo(QWidget* window, QPainter& painter, int minWidth, int x, int y) {
    const QPixmap& logo = res_loadLogo();
    if (!window || logo.isNull())
        return;
    QRect client = window->rect();
    int left = x == -1 ? client.x() + client.width() - logo.width() - 15 : client.x() + x;
    int top = y == -1 ? client.y() + 10 : client.y() + y;
    if (minWidth + logo.width() < client.width())
        res_drawTransparent(painter, logo.toImage(), left, top, rgbColor(255, 255, 255));
}

void res_onPaintLogo(QWidget* window, int minWidth, int x, int y) {
    QPainter painter(window);
    res_paintLogo(window, painter, minWidth, x, y);
}

void res_drawTransparent(QPainter& painter, const QImage& bitmap, int x, int y, ColorRef transparent) {
    if (bitmap.isNull())
        return;
    QRgb corner = bitmap.pixel(0, 0);
    ColorRef cornerColour = rgbColor(qRed(corner), qGreen(corner), qBlue(corner));
    int w = bitmap.width();
    int h = bitmap.height();
    int sx = 0;
    int sy = 0;
    if (transparent != kNoColor && transparent != cornerColour) {
        // A picture with a frame of its own colour: the frame is not part of the logo.
        w -= 2;
        h -= 2;
        sx = sy = 1;
    }
    res_transparentBlt(painter, x, y, w, h, bitmap, sx, sy, w, h,
                       transparent == kNoColor ? cornerColour : transparent);
}

int res_transparentBlt(QPainter& painter, int xDest, int yDest, int wDest, int hDest, const QImage& source,
                       int xSrc, int ySrc, int wSrc, int hSrc, ColorRef transparent) {
    if (!painter.isActive() || source.isNull() || wDest <= 0 || hDest <= 0 || wSrc <= 0 || hSrc <= 0)
        return 0;
    QImage part = source.copy(xSrc, ySrc, wSrc, hSrc).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(colorRed(transparent), colorGreen(transparent), colorBlue(transparent));
    for (int row = 0; row < part.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
        for (int col = 0; col < part.width(); ++col)
            if ((line[col] & 0xFFFFFF) == (key & 0xFFFFFF))
                line[col] = 0;
    }
    painter.drawImage(QRect(xDest, yDest, wDest, hDest), part);
    return 1;
}

void ui_fillGradient(QPainter* painter, int left, int top, int right, int bottom, ColorRef from,
                     ColorRef to) {
    if (!painter)
        return;
    int height = bottom - top;
    int width = right - left;
    for (int i = 0; i < height; ++i)
        painter->fillRect(left, top + i, width, 1, ui_qcolor(ui_gradientLineColor(from, to, i, height)));
}

bool ui_createFont(QFont* font, const char* face, int height, int flags) {
    if (!font)
        return false;
    QString family = QString::fromUtf8(face ? face : "");
    if (family == "Courier")
        family = "Courier New";
    QFont f(family);
    f.setPixelSize(height > 0 ? height : 1);
    f.setFixedPitch(true);
    f.setStyleHint(QFont::TypeWriter);
    f.setUnderline(flags & 0x01);
    f.setItalic(flags & 0x04);
    if (flags & 0x02)
        f.setWeight(QFont::Bold);
    else if (flags & 0x20)
        f.setWeight(QFont::ExtraLight);
    else if (flags & 0x10)
        f.setWeight(QFont::Medium);
    else if (flags & 0x08)
        f.setWeight(QFont::Normal);
    *font = f;
    return true;
}

bool ui_createPlainFont(QFont* font, const char* face, int height) {
    return ui_createFont(font, face, height, 0);
}
