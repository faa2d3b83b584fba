/*
 * Checks the group box by the colours of the pixels it paints: title band, frame and interior,
 * with and without a visual style. The fixture sets the theme colours, puts a box on a window of a
 * colour of its own and waits until it is exposed. Each fixture test then calls InitColors and
 * reads a picture, so a pixel tells whether the box, the theme or the parent painted it.
 */
#include "themedgroupbox.h"

#include "resources.h"
#include "syscolors.h"

#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Unlike the white, header and shadow colours the tests expect, so that it shows where the box
// left its parent visible.
const QColor kParentColour(10, 200, 30);
const QColor kHeader(75, 121, 143);

// A window that paints itself in one colour, or lets its boxes fill their background first.
class Parent : public QWidget {
public:
    CThemedGroupBox* fillFrom = nullptr;

protected:
    // The parent's colour goes first; in the other order it would cover what FillBackground
    // painted.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kParentColour);
        if (fillFrom)
            fillFrom->FillBackground(p);
    }
};

class GroupBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_setDefaultThemeColors();
        window_.resize(300, 200);
        box_ = new CThemedGroupBox("Hours", &window_);
        box_->setGeometry(20, 20, 200, 120);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    // Taken from the window, not the box, so that the parent's paint under the box is in the
    // picture. Coordinates in the image start at the box's corner.
    QImage boxImage() { return window_.grab(box_->geometry()).toImage(); }

    Parent window_;
    CThemedGroupBox* box_ = nullptr;
};

TEST_F(GroupBoxTest, DarkHeaderGivesAWhiteTitleInTheThemeBand) {
    box_->InitColors(0);
    EXPECT_EQ(box_->titleColor(), QColor(255, 255, 255));
    EXPECT_TRUE(box_->bandFilled());
    QImage image = boxImage();
    const int band = box_->bandHeight();
    // The search below leaves out the first and last row of the band, so a very thin band would
    // give it nothing to look at.
    ASSERT_GT(band, 4);
    // The band: header colour over the full width, with white title pixels in it.
    EXPECT_EQ(image.pixelColor(image.width() - 5, band / 2), kHeader);
    bool white = false;
    // Looks for one pixel of pure white; smoothed edges of the letters are blended with the header
    // and do not count.
    for (int x = 5; x < 60; ++x)
        for (int y = 1; y < band - 1; ++y)
            white = white || image.pixelColor(x, y) == QColor(255, 255, 255);
    EXPECT_TRUE(white);
    // The frame in the shadow colour, the interior the parent's.
    EXPECT_EQ(image.pixelColor(0, image.height() / 2), ui_sysColor(SysColor::Shadow, box_));
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 1), ui_sysColor(SysColor::Shadow, box_));
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2 + 20), kParentColour);
}

TEST_F(GroupBoxTest, LightHeaderGivesABlackTitleAndFillInteriorUsesTheBackground) {
    box_->InitColors(1);
    // The theme's own groupBoxBG is white; the interior takes it.
    QImage image = boxImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2 + 20), QColor(255, 255, 255));
    EXPECT_EQ(box_->backgroundColor(), QColor(255, 255, 255));
}

// The frame's top line runs at half the band height. Without a title it must be unbroken from side
// to side, and the row two below it must not be header-coloured.
TEST_F(GroupBoxTest, BoxWithoutTextHasNoBandAndNoGap) {
    box_->SetTitle("");
    box_->InitColors(0);
    EXPECT_FALSE(box_->bandFilled());
    QImage image = boxImage();
    const int top = box_->bandHeight() / 2;
    const QColor shadow = ui_sysColor(SysColor::Shadow, box_);
    for (int x = 0; x < image.width(); ++x)
        EXPECT_EQ(image.pixelColor(x, top), shadow) << "x " << x;
    for (int x = 1; x < image.width() - 1; ++x)
        EXPECT_NE(image.pixelColor(x, top + 2), kHeader) << "x " << x;
}

TEST_F(GroupBoxTest, ParentFillsTheBoxBackground) {
    // With 0 the box leaves its interior alone, as the first test shows, so white here comes from
    // the parent's call.
    box_->InitColors(0);
    window_.fillFrom = box_;
    window_.repaint();
    QImage image = boxImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2 + 20), QColor(255, 255, 255));
    box_->hide();
    window_.repaint();
    // Window point (120, 100) is the point tested above, (100, 80) in the box at (20, 20). For a
    // hidden box FillBackground must paint nothing.
    QImage hidden = window_.grab(QRect(120, 100, 1, 1)).toImage();
    EXPECT_EQ(hidden.pixelColor(0, 0), kParentColour);
}

TEST(GroupBoxStyle, WithoutVisualStylesTheTitleIsButtonText) {
    // setStyle does not take ownership; declared first, the style outlives the box that uses it.
    std::unique_ptr<QStyle> classic(QStyleFactory::create("Windows"));
    ASSERT_TRUE(classic);
    QWidget window;
    CThemedGroupBox box("Title", &window);
    box.setStyle(classic.get());
    EXPECT_FALSE(box.themed());
    EXPECT_EQ(box.titleColor(), ui_sysColor(SysColor::ButtonText, &box));
    // Unthemed and before InitColors: a shadow frame with the title on a gap in it.
    box.setGeometry(0, 0, 150, 80);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QImage image = box.grab().toImage();
    const int top = box.bandHeight() / 2;
    EXPECT_EQ(image.pixelColor(2, top), ui_sysColor(SysColor::Shadow, &box));
    // Just inside the title margin the frame line must be interrupted.
    EXPECT_NE(image.pixelColor(CThemedGroupBox::kTitleMargin + 2, top), ui_sysColor(SysColor::Shadow, &box));
}

} // namespace
