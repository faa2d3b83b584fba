/*
 * Checks picture drawing, icon lookup, font creation and gradient filling by painting on small
 * in-memory images and reading single pixels back. Pictures and icons are written to a temporary
 * folder that becomes the working directory, because the loaders search relative to it. The
 * working directory belongs to the whole process, so those tests put the old one back at the end.
 */
#include "resources.h"

#include "sessionenvironment.h"

#include "tempfolder.h"

#include <QFont>
#include <QPainter>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A 10 x 10 picture: red inside a frame of the given colour.
QImage framedLogo(QColor frame) {
    // RGB32 carries no alpha, so what turns transparent is decided by colour alone.
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(frame);
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 9; ++x)
            img.setPixelColor(x, y, Qt::red);
    return img;
}

} // namespace

TEST(Pictures, TransparentDrawingCutsAForeignFrame) {
    struct Case {
        const char* name;
        QColor frame;
        ColorRef transparent;
        // Expected colours on the diagonal. Drawn at 5, the whole picture covers 5 to 14 with red
        // from 6 to 13; with its frame cut off, the 8 x 8 inside covers 5 to 12. Pixel 12 is red
        // either way, while 5 and 13 tell the two apart.
        QColor at5, at13, at14;
    };
    const Case cases[] = {
        // A white frame is the transparent colour itself: the frame vanishes, the picture stays whole.
        {"white frame", Qt::white, rgbColor(255, 255, 255), Qt::green, Qt::red, Qt::green},
        // Another frame colour: the 1-pixel frame is left out, the inside moves to the corner.
        {"blue frame", Qt::blue, rgbColor(255, 255, 255), Qt::red, Qt::green, Qt::green},
        // No colour given: the corner pixel's colour is the transparent one.
        {"corner colour", Qt::blue, kNoColor, Qt::green, Qt::red, Qt::green},
    };
    for (const auto& c : cases) {
        QImage canvas(20, 20, QImage::Format_RGB32);
        canvas.fill(Qt::green);
        {
            // The painter lives in its own block so that painting has ended before the pixels are
            // read.
            QPainter p(&canvas);
            res_drawTransparent(p, framedLogo(c.frame), 5, 5, c.transparent);
        }
        EXPECT_EQ(canvas.pixelColor(5, 5), c.at5) << c.name;
        EXPECT_EQ(canvas.pixelColor(12, 12), QColor(Qt::red)) << c.name;
        EXPECT_EQ(canvas.pixelColor(13, 13), c.at13) << c.name;
        EXPECT_EQ(canvas.pixelColor(14, 14), c.at14) << c.name;
    }
    QImage canvas(4, 4, QImage::Format_RGB32);
    // A painter that was never begun on a device cannot draw; the call reports this with 0.
    QPainter inactive;
    EXPECT_EQ(res_transparentBlt(inactive, 0, 0, 4, 4, canvas, 0, 0, 4, 4, kNoColor), 0);
}

TEST(Pictures, LogoOnlyWhenTheWindowIsWideEnough) {
    TempFolder tmp;
    fs::path old = fs::current_path();
    fs::current_path(tmp.path());
    fs::create_directories(tmp.path() / "resource");
    framedLogo(Qt::white).save(QString::fromStdString(tmp.file("resource/logo.bmp")), "BMP");
    ASSERT_FALSE(res_loadLogo().isNull());
    EXPECT_EQ(res_loadLogo().size(), QSize(10, 10));
    struct Case {
        int windowWidth, minWidth;
        bool painted;
    };
    // The window must be wider than the minimum plus the 10-pixel logo: 110 fails against 100 + 10
    // and 111 passes. For a 200-pixel window the logo starts at column 175, and the pixel tested
    // is at (179, 14), inside the red.
    const Case cases[] = {{200, 100, true}, {110, 100, false}, {111, 100, true}};
    for (const auto& c : cases) {
        QWidget window;
        window.resize(c.windowWidth, 50);
        QImage canvas(c.windowWidth, 50, QImage::Format_RGB32);
        canvas.fill(Qt::green);
        {
            QPainter p(&canvas);
            // With -1 for both positions the logo goes to its default place at the top right.
            res_paintLogo(&window, p, c.minWidth, -1, -1);
        }
        // Top right: 15 pixels from the right edge, 10 from the top.
        QColor inside = canvas.pixelColor(c.windowWidth - 10 - 15 + 4, 10 + 4);
        EXPECT_EQ(inside == Qt::red, c.painted) << c.windowWidth;
    }
    fs::current_path(old);
}

TEST(Pictures, IconsFromTheResourceFolders) {
    TempFolder tmp;
    fs::path old = fs::current_path();
    fs::create_directories(tmp.path() / "work/run");
    fs::create_directories(tmp.path() / "resource");
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    icon.save(QString::fromStdString(tmp.file("resource/task.ico")), "ICO");
    // The work folder is two levels below the one holding resource, so the search has to climb to
    // find the icon.
    fs::current_path(tmp.path() / "work/run");
    QIcon found = res_loadIcon("task.ico", 16);
    EXPECT_FALSE(found.isNull()) << "found two folders up";
    EXPECT_EQ(found.pixmap(16, 16).size(), QSize(16, 16));
    // No such file was written; a failed search gives a null icon.
    EXPECT_TRUE(res_loadIcon("help.ico", 16).isNull());
    fs::current_path(old);
}

TEST(Fonts, FlagsAndFaces) {
    struct Case {
        const char* face;
        int flags;
        QString family;
        int weight;
        bool italic, underline;
    };
    // The default font's weight is read rather than assumed, because flags that ask for no weight
    // must leave it as it was.
    const QFont plain;
    // The flags combine: 0x08 alone gives normal weight, and adding 0x02 makes 0x0A, which gives
    // bold. The face "Courier" is replaced by "Courier New", but the match is case-sensitive, so
    // "courier" passes through unchanged.
    const Case cases[] = {
        {"Courier", 0x0A, "Courier New", QFont::Bold, false, false},
        {"Courier New", 0x01, "Courier New", plain.weight(), false, true},
        {"Lucida Console", 0x14, "Lucida Console", QFont::Medium, true, false},
        {"Courier", 0x20, "Courier New", QFont::ExtraLight, false, false},
        {"courier", 0x08, "courier", QFont::Normal, false, false},
    };
    for (const auto& c : cases) {
        QFont f;
        ASSERT_TRUE(ui_createFont(&f, c.face, 14, c.flags)) << c.face;
        EXPECT_EQ(f.family(), c.family) << c.face << " " << c.flags;
        EXPECT_EQ(f.weight(), c.weight) << c.face << " " << c.flags;
        EXPECT_EQ(f.italic(), c.italic) << c.face << " " << c.flags;
        EXPECT_EQ(f.underline(), c.underline) << c.face << " " << c.flags;
        // The size is in pixels, not points, so it does not depend on the screen's resolution.
        EXPECT_EQ(f.pixelSize(), 14);
        EXPECT_TRUE(f.fixedPitch());
    }
    EXPECT_FALSE(ui_createFont(nullptr, "Courier", 12, 0));
}

TEST(Fonts, GradientFillsLineByLine) {
    QImage canvas(4, 4, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        // Row y gets the first colour plus y quarters of the difference: row 1 is (25, 75, 200)
        // and row 3 is (75, 25, 200). The second colour itself is not reached, as it would belong
        // to row 4, just outside the area.
        ui_fillGradient(&p, 0, 0, 3, 4, rgbColor(0, 100, 200), rgbColor(100, 0, 200));
    }
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(0, 100, 200));
    EXPECT_EQ(canvas.pixelColor(2, 1), QColor(25, 75, 200));
    EXPECT_EQ(canvas.pixelColor(0, 3), QColor(75, 25, 200));
    EXPECT_EQ(canvas.pixelColor(3, 0), QColor(Qt::white)) << "right edge excluded";
}
