#pragma once
// The screenshot tests: the display of the xvfb fixture, and a picture of a window as the X
// server shows it, saved under the build's screenshots folder for a person to look at.

#include "windowfit.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

// ":N" of the fixture's X server, empty when the suite runs without it.
inline std::string testXvfbDisplay() {
    const char* dir = std::getenv("QOR_XVFB_DIR");
    if (!dir)
        return std::string();
    std::ifstream in(std::string(dir) + "/display");
    std::string display;
    std::getline(in, display);
    return display;
}

// Whether the picture holds more than one colour: a window never drawn is one.
inline bool testPictureHasDrawing(const QImage& picture) {
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != first)
                return true;
    return false;
}

// Grabs the window's area of the screen into "<QOR_SCREENSHOT_DIR>/<name>.png"; the path, empty
// when nothing was saved or when the picture is not the window's drawn size or the window cuts a
// text (each a failure of the test).
inline std::string testScreenshot(QWidget* window, const std::string& name) {
    const char* dir = std::getenv("QOR_SCREENSHOT_DIR");
    if (!dir || !window || !window->screen())
        return std::string();
    QDir().mkpath(dir);
    const QRect frame = window->frameGeometry();
    const QPixmap picture =
        window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const std::string path = std::string(dir) + "/" + name + ".png";
    if (!picture.save(QString::fromStdString(path)))
        return std::string();
    bool sound = true;
    const QSize size = picture.deviceIndependentSize().toSize();
    if (size != frame.size()) {
        ADD_FAILURE() << name << ": the picture is " << size.width() << "x" << size.height() << ", the window "
                      << frame.width() << "x" << frame.height();
        sound = false;
    } else if (!testPictureHasDrawing(picture.toImage())) {
        ADD_FAILURE() << name << ": the picture is of one colour";
        sound = false;
    }
    const std::string cut = windowFit_report(window);
    if (!cut.empty()) {
        ADD_FAILURE() << name << ": the window cuts its texts:\n" << cut;
        sound = false;
    }
    return sound ? path : std::string();
}
