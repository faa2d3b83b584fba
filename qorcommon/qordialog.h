#pragma once
// The base of the library's newer dialogs (the SQL search windows): a white dialog with optional
// grey bands at top and bottom, an optional coloured strip and an optional logo at the top right.
// The derived dialogs set the members directly.

#include "themecolors.h"

#include <QDialog>
#include <QImage>
#include <QRect>

class CQOR_Dialog : public QDialog {
    Q_OBJECT
public:
    CQOR_Dialog(int resourceId, QWidget* parent);

    // on: loads the bitmap file (empty name: "resource/qorlogo.bmp") and keeps its size.
    void SetLogo(int on, const char* file);

    // The band heights as painted: -1 means 45 pixels at the top, and at the bottom 65 when the
    // library's status bar is a child of this dialog, else 45.
    int topBandPixels() const;
    int bottomBandPixels() const;
    // The strip's rectangle in the client area.
    QRect stripRect() const;

    int resourceId = 0;
    ColorRef background = rgbColor(255, 255, 255);
    int logo = 0;
    QImage logoBitmap;
    int logoWidth = 0;
    int logoHeight = 0;
    int topBand = 0;
    int topBandHeight = -1;
    int bottomBand = 1;
    int bottomBandHeight = -1;
    ColorRef bandColor = rgbColor(240, 240, 240);
    ColorRef bandColor2 = rgbColor(240, 240, 240);
    int strip = 0;
    ColorRef stripColor = rgbColor(95, 181, 255);
    int stripLeft = 5;
    int stripTop = 150;
    int stripRightMargin = 5;
    int stripBottom = 152;

protected:
    void paintEvent(QPaintEvent* event) override;
};
