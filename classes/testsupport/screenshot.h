#pragma once
// The screenshot tests: the display of the xvfb fixture, and a picture of a window as the X
// server shows it, saved under the build's screenshots folder for a person to look at.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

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

// Grabs the window's area of the screen into "<QOR_SCREENSHOT_DIR>/<name>.png"; the path, empty
// when nothing was saved.
inline std::string testScreenshot(QWidget* window, const std::string& name) {
    const char* dir = std::getenv("QOR_SCREENSHOT_DIR");
    if (!dir || !window || !window->screen())
        return std::string();
    QDir().mkpath(dir);
    const QRect frame = window->frameGeometry();
    const QPixmap picture =
        window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const std::string path = std::string(dir) + "/" + name + ".png";
    return picture.save(QString::fromStdString(path)) ? path : std::string();
}
