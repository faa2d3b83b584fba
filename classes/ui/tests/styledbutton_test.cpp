#include "styledbutton.h"

#include "buttonbar.h"
#include "input.h"
#include "resources.h"
#include "tempfolder.h"

#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Records the command messages a button posts.
class CommandSink : public QObject {
public:
    // The wParam of each command message, in order of arrival.
    std::vector<long> commands;

protected:
    // The type is tested before the cast, which would otherwise be wrong for Qt's own events.
    // Every event of the message type is taken as handled, but only command messages are recorded.
    bool event(QEvent* e) override {
        if (e->type() == CQorMessageEvent::eventType()) {
            auto* m = static_cast<CQorMessageEvent*>(e);
            if (m->message == CStyledButton::kCommandMessage)
                commands.push_back(m->wParam);
            return true;
        }
        return QObject::event(e);
    }
};

class StyledButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_.resize(400, 200);
        // The dialog is the parent and deletes both buttons; the members only point to them.
        button_ = new CStyledButton("Calculate", &dialog_);
        button_->setGeometry(20, 20, 100, 40);
        other_ = new CStyledButton("Other", &dialog_);
        other_->setGeometry(20, 100, 100, 40);
        dialog_.show();
        dialog_.activateWindow();
        // Focus and key input need an active window, and activation is asynchronous on many
        // desktops.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
    }
    // Renders the button itself, so x and y count from its own corner and nothing lying over it on
    // the screen matters.
    QColor pixel(CStyledButton* b, int x, int y) { return b->grab().toImage().pixelColor(x, y); }

    QDialog dialog_;
    CStyledButton* button_ = nullptr;
    CStyledButton* other_ = nullptr;
};

TEST_F(StyledButtonTest, OnlyFlatButtonsLightUpUnderTheMouse) {
    button_->SetColor(CStyledButton::BkHover, rgbColor(200, 0, 0), 0);
    button_->SetColor(CStyledButton::BkNormal, rgbColor(0, 0, 200), 0);
    // Focus elsewhere, so the first pixel shows the plain normal colour.
    other_->setFocus();
    EXPECT_EQ(pixel(button_, 50, 5), QColor(0, 0, 200));
    QTest::mouseMove(button_, QPoint(50, 20));
    // A second, slightly different position gives a move while the pointer is already inside the
    // button.
    QTest::mouseMove(button_, QPoint(51, 20));
    EXPECT_TRUE(button_->isHover());
    EXPECT_EQ(pixel(button_, 50, 5), QColor(200, 0, 0));
    QTest::mouseMove(&dialog_, QPoint(300, 150));
    EXPECT_FALSE(button_->isHover());

    // Turning flat off must also stop the hover state, although the pointer moves as before.
    button_->SetFlat(0, 1);
    QTest::mouseMove(button_, QPoint(50, 20));
    QTest::mouseMove(button_, QPoint(52, 21));
    EXPECT_FALSE(button_->isHover());
}

TEST_F(StyledButtonTest, DefaultButtonAnswersEnterAndDrawsTheBlackFrame) {
    auto* ok = new CStyledButton("OK", &dialog_, CStyledButton::TypeDefPush);
    ok->setGeometry(200, 20, 80, 30);
    ok->SetFlat(0, 1);
    // The dialog is already visible, and Qt keeps a child added after that hidden until it is
    // shown.
    ok->show();
    EXPECT_TRUE(ok->isDefaultButton());
    EXPECT_EQ(pixel(ok, 0, 0), QColor(0, 0, 0));
    // Row 29 is the last of the button's 30, so with (0, 0) this checks the frame at the top and
    // at the bottom.
    EXPECT_EQ(pixel(ok, 40, 29), QColor(0, 0, 0));
    EXPECT_NE(pixel(other_, 0, 0), QColor(0, 0, 0));
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    // The key goes to the dialog, not to the button; the dialog passes it on to its default
    // button.
    QTest::keyClick(&dialog_, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

TEST_F(StyledButtonTest, DoubleClickCountsTwiceAndCheckModeToggles) {
    int clicks = 0;
    QObject::connect(button_, &QPushButton::clicked, [&] { ++clicks; });
    // Through the window, as the desktop delivers it: press, release, press, double click, release.
    QTest::mouseDClick(dialog_.windowHandle(), Qt::LeftButton, Qt::NoModifier, button_->geometry().center());
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(button_->hasFocus());
    // A plain push button has no check state, so the request is ignored and the state stays 0.
    button_->SetCheck(1, 1);
    EXPECT_EQ(button_->GetCheck(), 0);

    auto* check = new CStyledButton("Bold", &dialog_, CStyledButton::TypeAutoCheckBox);
    check->setGeometry(200, 100, 80, 30);
    check->show();
    EXPECT_EQ(check->GetCheck(), 0);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(check->GetCheck(), 1);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(check->GetCheck(), 0);
    check->SetCheck(1, 1);
    EXPECT_EQ(check->GetCheck(), 1);
}

// 0 means accepted; each kind of refusal has its own code. Tests on both sides of the limit fix
// the ranges: alignment up to 5, pressed style up to 1 and colour index up to 5. Icons are refused
// with 1 when all three are null.
TEST_F(StyledButtonTest, SettersRefuseOutOfRangeValues) {
    EXPECT_EQ(button_->SetImageAlign(6, 1), 4);
    EXPECT_EQ(button_->SetImageAlign(5, 1), 0);
    EXPECT_EQ(button_->SetPressedStyle(2, 1), 6);
    EXPECT_EQ(button_->SetPressedStyle(1, 1), 0);
    EXPECT_EQ(button_->SetColor(6, 0, 1), 3);
    EXPECT_EQ(button_->SetColor(5, rgbColor(1, 2, 3), 1), 0);
    EXPECT_EQ(button_->color(5), rgbColor(1, 2, 3));
    EXPECT_EQ(button_->SetIcons(QIcon(), QIcon(), QIcon()), 1);
    EXPECT_EQ(button_->SetFlat(1, 1), 0);
    EXPECT_EQ(button_->SetDrawBorder(0, 1), 0);
}

TEST_F(StyledButtonTest, GreyAndShadowIconsAndPlacing) {
    QImage icon(4, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(0, 0, 0, 255));
    icon.setPixel(1, 0, qRgba(255, 0, 0, 255));
    icon.setPixel(2, 0, qRgba(0, 0, 255, 128));
    icon.setPixel(3, 0, qRgba(0, 0, 0, 0));
    // Grey follows the usual brightness weights: full red gives 0.299 x 255, about 76, and full
    // blue 0.114 x 255, about 29. Alpha is kept, so half-transparent edges stay soft.
    QImage grey = CStyledButton::MakeGrayIcon(icon);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(grey.pixel(1, 0), qRgba(76, 76, 76, 255));
    EXPECT_EQ(qRed(grey.pixel(2, 0)), 29);
    EXPECT_EQ(qAlpha(grey.pixel(2, 0)), 128);
    // Every pixel takes the one given colour and keeps only its alpha, so the shadow has the
    // icon's shape.
    QImage shadow = CStyledButton::MakeShadowIcon(icon, QColor(9, 8, 7));
    EXPECT_EQ(shadow.pixel(1, 0), qRgba(9, 8, 7, 255));
    EXPECT_EQ(qAlpha(shadow.pixel(2, 0)), 128);
    EXPECT_EQ(qAlpha(shadow.pixel(3, 0)), 0);

    struct Case {
        int align;
        bool hasCaption;
        bool pressed;
        QRect image;
        QRect caption;
    };
    const QRect area(0, 0, 100, 40);
    // The 16 x 16 picture stays 3 pixels from its edge and is centred the other way: (40 - 16) / 2
    // = 12 and (100 - 16) / 2 = 42. With alignment 0 the caption starts at 3 + 16 = 19, and
    // alignment 4 adds a gap of 5 to make 24. Without a caption the picture is centred both ways,
    // and pressing moves it one pixel right and down.
    const Case cases[] = {
        {0, true, false, QRect(3, 12, 16, 16), QRect(19, 0, 81, 40)},
        {4, true, false, QRect(3, 12, 16, 16), QRect(24, 0, 76, 40)},
        {1, true, false, QRect(42, 3, 16, 16), QRect(0, 16, 100, 24)},
        {2, true, false, QRect(81, 12, 16, 16), QRect(3, 0, 78, 40)},
        {5, true, false, QRect(81, 12, 16, 16), QRect(0, 0, 81, 40)},
        {0, false, false, QRect(42, 12, 16, 16), area},
        {0, false, true, QRect(43, 13, 16, 16), area},
    };
    for (const Case& c : cases) {
        button_->SetImageAlign(c.align, 0);
        button_->SetPressedStyle(0, 0);
        QRect image, caption;
        button_->PlaceImage(area, QSize(16, 16), c.hasCaption, c.pressed, image, caption);
        EXPECT_EQ(image, c.image) << "align " << c.align << " caption " << c.hasCaption;
        EXPECT_EQ(caption, c.caption) << "align " << c.align << " caption " << c.hasCaption;
    }

    QPixmap pm(24, 20);
    pm.fill(Qt::red);
    // GrayIcon in second place asks for a grey version made from the first icon, used while the
    // mouse is elsewhere.
    ASSERT_EQ(button_->SetIcons(QIcon(pm), CStyledButton::GrayIcon, QIcon()), 0);
    QPoint where = button_->pos();
    // The button shrinks to the picture's 24 x 20 without moving, so (12, 10) below is the
    // picture's middle.
    button_->SizeToContent();
    EXPECT_EQ(button_->size(), QSize(24, 20));
    EXPECT_EQ(button_->pos(), where);
    // Not hovered: the grey icon; red only under the mouse.
    other_->setFocus();
    QColor normal = pixel(button_, 12, 10);
    // Equal red and green rule out the pure red of the original.
    EXPECT_EQ(normal.red(), normal.green());
    QTest::mouseMove(button_, QPoint(10, 10));
    QTest::mouseMove(button_, QPoint(11, 10));
    EXPECT_EQ(pixel(button_, 12, 10), QColor(255, 0, 0));
}

TEST_F(StyledButtonTest, MenuOpensItsSubmenuAndPostsTheChosenCommand) {
    auto* menu = new QMenu;
    QMenu* sub = menu->addMenu("Print");
    sub->addAction("Register")->setData(32771);
    sub->addAction("Summary")->setData(32772);
    CommandSink sink;
    CommandSink notified;
    button_->SetMenu(menu, &sink, 1);
    button_->SetMenuNotification(&notified, CStyledButton::kCommandMessage, 7);
    // Scheduled before the click, because the keys have to arrive while the menu is open.
    QTimer::singleShot(50, [] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup);
        QTest::keyClick(popup, Qt::Key_Down);
        // Two steps down reach Summary, the second entry of the submenu. The outer menu has only
        // Print, so the popup must be the submenu itself.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    QTest::mouseClick(button_, Qt::LeftButton);
    // Commands are posted rather than sent, so the sinks get them only once the event loop runs.
    QApplication::processEvents();
    // The notification goes to its own receiver with the 7 given above, apart from the chosen
    // command, which goes to sink.
    EXPECT_EQ(notified.commands, (std::vector<long>{7}));
    EXPECT_EQ(sink.commands, (std::vector<long>{32772}));
}

TEST_F(StyledButtonTest, LinkOpensThroughTheDesktopWithoutThePassword) {
    TempFolder bin;
    const std::string record = bin.file("open.rec");
    // Writes its first argument and QORPASS, or "unset" if that variable does not exist. Moving
    // the finished file into place means the record never appears half written.
    bin.write("xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$1\" \"${QORPASS-unset}\" > '" + record +
                              ".tmp' && mv '" + record + ".tmp' '" + record + "'\n");
    fs::permissions(bin.file("xdg-open"), fs::perms::owner_all);
    // Copied into a string, because the pointer from getenv may not survive the setenv that
    // follows.
    const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    // The folder goes first in PATH so that its xdg-open is found before the system's.
    setenv("PATH", (bin.path().string() + ":" + savedPath).c_str(), 1);
    setenv("QORPASS", "s3cret", 1);
    button_->SetURL("www.example.com/help");
    QTest::mouseClick(button_, Qt::LeftButton);
    // The opener runs as a separate process, so the test polls, for about 60 seconds at most, and
    // keeps the event loop running meanwhile.
    for (int i = 0; i < 6000 && !fs::exists(record); ++i)
        QTest::qWait(10);
    unsetenv("QORPASS");
    setenv("PATH", savedPath.c_str(), 1);
    // The address was given without a scheme and arrives with one. "unset" shows that the child
    // did not inherit the password, though it was set in this process.
    EXPECT_EQ(bin.read("open.rec"), "http://www.example.com/help|unset");
}

// The work folder with the bar's icon among the shipped pictures.
class ButtonBarTest : public StyledButtonTest {
protected:
    // The icon is saved under the new working directory before any button is made, since the bar
    // looks it up by name.
    void SetUp() override {
        old_ = fs::current_path();
        fs::current_path(tmp_.path());
        fs::create_directories("resource");
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(Qt::darkGreen);
        ASSERT_TRUE(icon.save("resource/calc.ico", "ICO"));
        StyledButtonTest::SetUp();
    }
    // Runs before the members are destroyed, so the process has left the folder by the time tmp_
    // goes.
    void TearDown() override { fs::current_path(old_); }

    TempFolder tmp_;
    fs::path old_;
};

TEST_F(ButtonBarTest, ArrangeFollowsTheBarHeight) {
    CButtonBar bar;
    bar.SetParent(&dialog_);
    bar.SetBarColor(rgbColor(75, 121, 143));
    ASSERT_TRUE(bar.AddButton("Calculate", "Calculate payroll", 100, "calc.ico"));
    ASSERT_TRUE(bar.AddButton("", "", 0, ""));
    CStyledButton* cancel = bar.AddButton("Close", "Close", 2, "calc.ico");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(bar.button(0)->imageAlign(), CStyledButton::AlignTop);
    EXPECT_EQ(bar.button(0)->color(0), rgbColor(75, 121, 143));
    // The bar's colour is put on both background entries, 0 and 2, of a new button.
    EXPECT_EQ(bar.button(0)->color(2), rgbColor(75, 121, 143));
    EXPECT_EQ(bar.button(0)->tooltipText(), "Calculate payroll");
    EXPECT_TRUE(bar.button(0)->tooltipActive());

    struct Case {
        int height;
        int width;
        bool compact;
        bool captions;
    };
    // Where captions show, a button is as wide as its caption's widest word.
    const int calculate = std::max(50, bar.button(0)->fontMetrics().horizontalAdvance("Calculate") + 8);
    // Three steps by height: small compact buttons, then wider ones without captions, then ones
    // with captions. Buttons are 13 lower than the bar, so a bar of 45 gives 32.
    const Case cases[] = {{45, 28, true, false}, {60, 50, false, false}, {100, calculate, false, true}};
    for (const Case& c : cases) {
        bar.Arrange(0, 0, 390, c.height);
        EXPECT_EQ(bar.button(0)->geometry(), QRect(2, 1, c.width, c.height - 13)) << "height " << c.height;
        EXPECT_EQ(bar.button(1)->width(), 16) << "height " << c.height;
        // Left margin, first button, the 16-pixel entry and a further 15: at height 45 that is 2 +
        // 28 + 16 + 15 = 61.
        EXPECT_EQ(cancel->x(), 2 + c.width + 16 + 15) << "height " << c.height;
        EXPECT_EQ(bar.button(0)->compact(), c.compact) << "height " << c.height;
        EXPECT_EQ(bar.button(0)->showCaption(), c.captions) << "height " << c.height;
        EXPECT_TRUE(bar.button(0)->isVisible());
        EXPECT_FALSE(bar.button(0)->transparentBackground());
    }
    // Reset drops the bar colour along with the buttons, so a button added afterwards has a
    // transparent background again.
    bar.Reset();
    EXPECT_EQ(bar.count(), 0);
    bar.AddButton("One", "", 101, "");
    bar.Arrange(0, 0, 390, 60);
    EXPECT_TRUE(bar.button(0)->transparentBackground());
    // Starts at 1 because one button is already there; the bar is then full, and the next
    // AddButton returns null.
    for (int i = 1; i < kButtonBarMax; ++i)
        ASSERT_TRUE(bar.AddButton("More", "", 200 + i, ""));
    EXPECT_EQ(bar.AddButton("Too many", "", 300, ""), nullptr);
}

} // namespace
