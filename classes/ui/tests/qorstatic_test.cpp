/*
 * Tests a text label by what it paints and by the callbacks it makes. The fixture shows a real
 * window in a known colour with the label on it; tests change the label, grab its area and compare
 * pixels, or send mouse events and look at the recorded calls. Colour changes are followed by a
 * repaint before the pixels are read.
 */
#include "qorstatic.h"

#include "resources.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

const QColor kParentColour(10, 200, 30);

// A shown window painted in one colour with a label on it.
class StaticTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(300, 100);
        QPalette palette = window_.palette();
        palette.setColor(QPalette::Window, kParentColour);
        window_.setPalette(palette);
        window_.setAutoFillBackground(true);
        // The window is the label's parent and deletes it, so the fixture keeps a plain pointer.
        label_ = new CQOR_Static("Employees", &window_);
        label_->setGeometry(20, 20, 200, 30);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    // The colours of the label's pixels as the window shows them.
    std::vector<QColor> labelPixels() {
        QImage image = window_.grab(label_->geometry()).toImage();
        std::vector<QColor> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.push_back(image.pixelColor(x, y));
        return colours;
    }
    // True if at least one pixel has exactly this colour; blended edge pixels do not count, but
    // the solid parts of the letters do.
    bool shows(const QColor& colour) {
        for (const QColor& c : labelPixels())
            if (c == colour)
                return true;
        return false;
    }

    QWidget window_;
    CQOR_Static* label_ = nullptr;
};

TEST_F(StaticTest, BackgroundIsTheParentsUnlessAColourIsSet) {
    QImage image = window_.grab(label_->geometry()).toImage();
    // The pixel near the top right corner lies beyond the short text, so it shows background only.
    EXPECT_EQ(image.pixelColor(image.width() - 2, 1), kParentColour);

    label_->SetBackColor(rgbColor(255, 0, 0));
    label_->repaint();
    image = window_.grab(label_->geometry()).toImage();
    EXPECT_EQ(image.pixelColor(image.width() - 2, 1), QColor(255, 0, 0));
}

TEST_F(StaticTest, TextColourAndHoverColour) {
    label_->SetTextColor(rgbColor(0, 0, 255));
    label_->SetHoverColor(rgbColor(255, 0, 255));
    label_->repaint();
    EXPECT_TRUE(shows(QColor(0, 0, 255)));
    EXPECT_FALSE(shows(QColor(255, 0, 255)));

    // The first move marks the hover; the colour shows at the next paint.
    QTest::mouseMove(label_, QPoint(10, 10));
    QTest::mouseMove(label_, QPoint(12, 10));
    EXPECT_TRUE(label_->hovering());
    label_->repaint();
    EXPECT_TRUE(shows(QColor(255, 0, 255)));
}

TEST_F(StaticTest, ShorterTextLeavesNoTraceOfTheOld) {
    label_->SetTextColor(rgbColor(0, 0, 255));
    // Twenty wide letters reach well past x = 40, while a single W ends before it. From there on
    // the label must show the parent's colour again.
    label_->SetText("WWWWWWWWWWWWWWWWWWWW");
    QImage before = window_.grab(label_->geometry()).toImage();
    label_->SetText("W");
    QImage after = window_.grab(label_->geometry()).toImage();
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 40; x < after.width(); ++x) {
            EXPECT_EQ(after.pixelColor(x, y), kParentColour) << x << "," << y;
            if (before.pixelColor(x, y) != kParentColour)
                ++changed;
        }
    // Proves that the long text had really painted there; otherwise the loop would pass without
    // testing anything.
    EXPECT_GT(changed, 0);
    EXPECT_EQ(label_->GetText(), "W");
}

TEST_F(StaticTest, ClicksCallBothCallbacksAndDoubleClicksOnlyWhenAsked) {
    std::vector<int> calls;
    // The data callback receives the 42 given here, while the plain one records 1, so the list
    // shows which ran and in what order.
    label_->SetClickCallbackData([&](int data) { calls.push_back(data); }, 42);
    label_->SetClickCallback([&] { calls.push_back(1); }, 1);
    label_->SetClickCallback([&] { calls.push_back(99); }, 2); // another kind changes nothing
    QTest::mouseClick(label_, Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<int>{42, 1}));

    calls.clear();
    // By default a double click calls neither callback. After SetDoubleClickClicks(1) it calls the
    // same two, once each.
    QTest::mouseDClick(label_, Qt::LeftButton);
    EXPECT_TRUE(calls.empty());
    label_->SetDoubleClickClicks(1);
    QTest::mouseDClick(label_, Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<int>{42, 1}));

    calls.clear();
    QTest::mouseClick(label_, Qt::RightButton);
    EXPECT_TRUE(calls.empty());
}

TEST_F(StaticTest, LinkAndSizeToText) {
    int clicks = 0;
    // A link uses one colour for both text and hover, so only the cursor changes when the mouse is
    // over it.
    label_->MakeLink([&] { ++clicks; });
    EXPECT_EQ(label_->textColor(), CQOR_Static::kLinkColor);
    EXPECT_EQ(label_->hoverColor(), CQOR_Static::kLinkColor);
    EXPECT_EQ(ui_qcolor(CQOR_Static::kLinkColor), QColor(1, 77, 225));
    QTest::mouseMove(label_, QPoint(5, 5));
    QTest::mouseMove(label_, QPoint(6, 5));
    EXPECT_EQ(label_->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(label_, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    // An empty text measures the label's own text, here "Employees".
    QSize extent = label_->GetTextExtent("");
    EXPECT_EQ(extent, label_->GetTextExtent("Employees"));
    EXPECT_GT(label_->GetTextExtent("Employees and more").width(), extent.width());
    QPoint where = label_->pos();
    // A size of -1 means the text's extent plus 2 pixels. A given size is taken as it is, so 77
    // stays 77 while the height still gets its 2.
    label_->SizeToText(-1, -1);
    EXPECT_EQ(label_->size(), extent + QSize(2, 2));
    label_->SizeToText(77, -1);
    EXPECT_EQ(label_->size(), QSize(77, extent.height() + 2));
    EXPECT_EQ(label_->pos(), where);
}

} // namespace
