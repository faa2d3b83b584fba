// The library's dialog base, the frame group box and the check-list combo.
#include "checklistcombo.h"
#include "framegroupbox.h"
#include "qordialog.h"

#include "taskstatusbar.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(QorDialog, BandsAndStrip) {
    CQOR_Dialog plain(4000, nullptr);
    EXPECT_EQ(plain.bottomBandPixels(), 45);
    // The height is reported even though the top band is off by default, so a caller must look at
    // topBand as well.
    EXPECT_EQ(plain.topBandPixels(), 45);
    EXPECT_EQ(plain.bottomBand, 1);
    EXPECT_EQ(plain.topBand, 0);
    CQOR_Dialog withBar(4000, nullptr);
    // Being a child of the dialog is enough for the bar to count: no other call registers it, and
    // the band grows from 45 to 65. The dialog owns the bar and deletes it.
    new CTaskStatusBar(&withBar);
    EXPECT_EQ(withBar.bottomBandPixels(), 65);
    // An explicit height wins over the one derived from the status bar.
    withBar.bottomBandHeight = 30;
    EXPECT_EQ(withBar.bottomBandPixels(), 30);
    plain.resize(400, 300);
    // A QRect built from two points includes both corners. At 400 by 300 the strip covers columns
    // 5 to 394 and the two rows 150 and 151, starting at half the height.
    EXPECT_EQ(plain.stripRect(), QRect(QPoint(5, 150), QPoint(399 - 5, 151)));
    plain.SetLogo(1, "no/such/logo.bmp");
    EXPECT_EQ(plain.logo, 0) << "a logo that does not load is none";
}

TEST(FrameGroupBox, TitlePlaces) {
    CFrameGroupBox box;
    box.setTitle(QStringLiteral("Charges"));
    // The title is padded with a blank on both sides, which keeps the frame line off the text.
    EXPECT_EQ(box.titleText(), QStringLiteral(" Charges "));
    const QRect frame(0, 0, 300, 100);
    box.setAlignment(Qt::AlignLeft);
    EXPECT_EQ(box.titleRect(frame, 60, 14).left(), 10);
    box.setAlignment(Qt::AlignRight);
    // QRect::right() is left + width - 1, so the +1 gives the true edge. The title ends at 290,
    // leaving the same 10 pixels as on the left.
    EXPECT_EQ(box.titleRect(frame, 60, 14).right() + 1, 300 - 10);
    box.setAlignment(Qt::AlignHCenter);
    // Centred: (300 - 60) / 2 = 120.
    EXPECT_EQ(box.titleRect(frame, 60, 14).left(), 120);
    box.resize(300, 100);
    // The pixels are not compared; the three renders show that painting runs through with these
    // style settings.
    QImage image(300, 100, QImage::Format_ARGB32);
    box.render(&image); // each kind of frame paints
    box.buttonStyle = CFrameGroupBox::kFlatStyle;
    box.render(&image);
    box.flat = 0;
    box.buttonStyle = 0;
    box.render(&image);
}

namespace {

class CheckList : public ::testing::Test {
protected:
    // The joined text takes its separator from the default locale. Fixing one with a decimal point
    // keeps the results the same on a machine set to a decimal comma.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::Canada)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

} // namespace

TEST_F(CheckList, AllItemExcludesItsMembers) {
    CCheckListCombo combo;
    // The arguments are the text, the value text, the group, the initial check and the mark for a
    // group's "all" item. The returned index is what SetCheck and IsChecked take.
    int all = combo.AddItem("All stores", "", 1, 1, 1);
    int a = combo.AddItem("North", "N", 1, 0, 0);
    int b = combo.AddItem("South", "S", 1, 0, 0);
    int c = combo.AddItem("West", "W", 1, 0, 0);
    int other = combo.AddItem("Active only", "", 2, 1, 0);
    EXPECT_EQ(combo.SetCheck(a, 1), 1);
    EXPECT_EQ(combo.IsChecked(all), 0) << "a member unchecks the all item";
    combo.SetCheck(b, 1);
    EXPECT_EQ(combo.IsChecked(a) + combo.IsChecked(b) + combo.IsChecked(c), 2);
    combo.SetCheck(all, 1);
    EXPECT_EQ(combo.IsChecked(a) + combo.IsChecked(b) + combo.IsChecked(c), 0) << "all unchecks the members";
    EXPECT_EQ(combo.IsChecked(all), 1);
    EXPECT_EQ(combo.IsChecked(other), 1) << "another group is untouched";
    // An index outside the list is refused with -1 by SetCheck, while IsChecked simply reports it
    // as unchecked.
    EXPECT_EQ(combo.SetCheck(99, 1), -1);
    EXPECT_EQ(combo.IsChecked(99), 0);
    EXPECT_EQ(sizeof(CheckListItem), 136u);
}

TEST_F(CheckList, JoinedTextSeparatorsAndTheEmptyText) {
    CCheckListCombo combo;
    combo.AddItem("Open", "O", 0, 1, 0);
    combo.AddItem("Paid", "P", 0, 1, 0);
    combo.AddItem("Void", "V", 0, 1, 0);
    EXPECT_EQ(combo.GetText(), "Open,Paid,Void") << "',' where the decimal point is '.'";
    combo.valueTexts = 1;
    combo.prefix = "Show: ";
    combo.SetCheck(1, 0);
    // Value texts replace the display texts, and the prefix stands once in front of the joined
    // list, not before each item.
    EXPECT_EQ(combo.GetText(), "Show: O,V");

    QLocale::setDefault(QLocale(QLocale::French, QLocale::Canada));
    combo.SetCheck(1, 1);
    EXPECT_EQ(combo.GetText(), "Show: O;P;V") << "';' where the decimal point is ','";

    // All three items were checked; after this call none is. The prefix is dropped too, as it
    // appears only in front of checked items.
    combo.SetGroupCheck(0, -1);
    EXPECT_EQ(combo.GetText(), "");
    combo.emptyText = "(none)";
    combo.SetCheck(0, 0);
    EXPECT_EQ(combo.GetText(), "(none)");
    combo.SetCheck(0, 1);
    EXPECT_EQ(combo.GetText(), "Show: O");
    // The fixed text is taken from emptyText, so that field has two uses.
    combo.fixedText = 1;
    combo.SetCheck(2, 1);
    EXPECT_EQ(combo.GetText(), "(none)") << "the fixed text whatever is checked";
}

TEST_F(CheckList, ClicksInTheOpenList) {
    CCheckListCombo combo;
    combo.AddItem("One", "", 0, 1, 0);
    combo.AddItem("Two", "", 0, 0, 0);
    combo.AddItem("Three", "", 0, 1, 0);
    int notified = 0;
    QObject::connect(&combo, &CCheckListCombo::checkChanged, [&] { ++notified; });
    combo.clickInList(1, false, false);
    EXPECT_EQ(combo.IsChecked(1), 1);
    // The second argument marks a click in the check-box area. Without single choice both areas
    // toggle the item.
    combo.clickInList(1, true, false);
    EXPECT_EQ(combo.IsChecked(1), 0);
    combo.singleChoice = 1;
    // Items 0 and 2 are checked and 1 is not. A click on the text of 1 under single choice checks
    // it and clears the other two.
    combo.clickInList(1, false, false);
    EXPECT_EQ(combo.IsChecked(0) + combo.IsChecked(1) + combo.IsChecked(2), 1) << "single choice";
    EXPECT_EQ(combo.IsChecked(1), 1);
    combo.clickInList(2, true, false);
    EXPECT_EQ(combo.IsChecked(1) + combo.IsChecked(2), 2) << "the check-box area still toggles";
    // Four clicks give four signals, so the single-choice click that changed three items still
    // notified once.
    EXPECT_EQ(notified, 4);
}
