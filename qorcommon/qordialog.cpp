/*
 * Paints a dialog's background from public members that derived dialogs set. Each paint reads them
 * afresh and draws background, strip, top band, bottom band and logo in that order, so later parts
 * cover earlier ones.
 */
#include "qordialog.h"

#include "resources.h"
#include "taskstatusbar.h"

#include <QPainter>

namespace {

QColor toQColor(ColorRef c) {
    return QColor(colorRed(c), colorGreen(c), colorBlue(c));
}

} // namespace

CQOR_Dialog::CQOR_Dialog(int id, QWidget* parent) : QDialog(parent), resourceId(id) {
    // Buttons, check boxes and group boxes take the dialog's white; labels stay transparent.
    QPalette palette = this->palette();
    // The palette copies the colour that background has now; a later change of the member reaches
    // the painted area but not the buttons.
    palette.setColor(QPalette::Window, toQColor(background));
    palette.setColor(QPalette::Button, toQColor(background));
    setPalette(palette);
    setAutoFillBackground(true);
}

void CQOR_Dialog::SetLogo(int on, const char* file) {
    // The old logo is dropped first, so a file that fails to load leaves the dialog without one.
    logo = 0;
    logoBitmap = QImage();
    logoWidth = logoHeight = 0;
    if (!on)
        return;
    const char* path = file && file[0] ? file : "resource/qorlogo.bmp";
    QPixmap bitmap = res_loadBitmapFile(path, 0, 0, 0);
    if (bitmap.isNull())
        return;
    logoBitmap = bitmap.toImage();
    logoWidth = logoBitmap.width();
    logoHeight = logoBitmap.height();
    logo = 1;
    update();
}

int CQOR_Dialog::topBandPixels() const {
    return topBandHeight == -1 ? 45 : topBandHeight;
}

int CQOR_Dialog::bottomBandPixels() const {
    if (bottomBandHeight != -1)
        return bottomBandHeight;
    return findChild<CTaskStatusBar*>() != nullptr ? 65 : 45;
}

QRect CQOR_Dialog::stripRect() const {
    const QRect client = rect();
    // Both corners belong to the rectangle, hence the minus 1: the defaults 150 and 152 paint rows
    // 150 and 151. In a client area 400 wide the strip covers columns 5 to 394.
    return QRect(QPoint(stripLeft, stripTop), QPoint(client.right() - stripRightMargin, stripBottom - 1));
}

void CQOR_Dialog::paintEvent(QPaintEvent* event) {
    if (!isMinimized()) {
        QPainter painter(this);
        const QRect client = rect();
        painter.fillRect(client, toQColor(background));
        if (strip)
            painter.fillRect(stripRect(), toQColor(stripColor));
        if (topBand)
            painter.fillRect(QRect(client.left(), client.top(), client.width(), topBandPixels()), toQColor(bandColor));
        if (bottomBand) {
            int height = bottomBandPixels();
            // QRect's bottom is the last row inside, so 1 is added: at height 300 a band of 45
            // starts at row 255.
            painter.fillRect(QRect(client.left(), client.bottom() + 1 - height, client.width(), height),
                             toQColor(bandColor));
        }
        if (logo)
            res_drawTransparent(painter, logoBitmap, client.right() + 1 - logoWidth - 10, client.top() + 10,
                                rgbColor(255, 255, 255));
    }
    QDialog::paintEvent(event);
}
