// The two rule lists of the Modify Deduction dialogs.
#include "combobox.h"
#include "deductionrulelists.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr const char* kShortBlank = "Deduct amount every payment";

// Shows the widget in a real window, since isVisible is false for children of a window that is not
// shown. The window is declared first because the lists take it as parent, and as parent it also
// deletes them.
struct Lists {
    QWidget window;
    CDeductionRuleLists* lists = new CDeductionRuleLists(&window);
    Lists() {
        lists->Fill(kShortBlank);
        window.resize(300, 60);
        lists->setGeometry(10, 10, 200, 24);
        window.show();
    }
};

TEST(DeductionRuleLists, OffersEveryCodeInOrderWithItsTexts) {
    Lists l;
    CQOR_ComboBox* shortList = l.lists->ShortList();
    CQOR_ComboBox* fullList = l.lists->FullList();
    // The expected codes are written out again instead of being taken from kStandardCodes, so a
    // changed order in the class makes this test fail.
    const char* codes[] = {"", "T", "N", "A", "V", "%V", "U", "P", "Y", "Z", "C", "M", "H", "%", "%G", "%H", "%Q", "TL"};
    // The blank rule and the 17 standard codes make 18 entries; the custom entry is the nineteenth
    // and stands in the short list alone.
    ASSERT_EQ(shortList->count(), 19);
    ASSERT_EQ(fullList->count(), 18);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(shortList->itemCode(i), codes[i]) << i;
        EXPECT_EQ(fullList->itemCode(i), codes[i]) << i;
    }
    EXPECT_EQ(shortList->itemCode(18), "X");
    EXPECT_EQ(shortList->itemDisplayText(18), "< Custom Rule >");
    EXPECT_EQ(shortList->itemDisplayText(0), kShortBlank);
    EXPECT_EQ(fullList->itemDisplayText(0), "<Blank> - Deduct amount every payment");
    EXPECT_EQ(shortList->itemDisplayText(5), "Voluntary Tax as Percentage");
    EXPECT_EQ(fullList->itemDisplayText(5), "%V - Voluntary Tax as Percentage");
    EXPECT_EQ(fullList->itemDisplayText(17), "TL - Taxable Benefit - EI Exempt");
    EXPECT_GE(shortList->view()->minimumWidth(), 300);
    EXPECT_GE(fullList->view()->minimumWidth(), 300);
    EXPECT_TRUE(l.lists->ShortList()->isVisible());
    EXPECT_FALSE(l.lists->FullList()->isVisible());
    // The blank rule of the settings program shows as nothing.
    l.lists->Fill("");
    // Still 19 after a second Fill, which shows that the old entries were removed and not added
    // to.
    EXPECT_EQ(shortList->count(), 19);
    EXPECT_EQ(shortList->itemDisplayText(0), "");
}

TEST(DeductionRuleLists, SelectsListedCodesInTheShortListAndOthersInTheFullList) {
    // full tells whether the code should force the swap, and chosen is what ChosenCode must give
    // back.
    struct Case {
        const char* code;
        bool full;
        const char* chosen;
    };
    const Case cases[] = {
        {"", false, ""}, {"U", false, "U"}, {"%G", false, "%G"}, {"TL", false, "TL"},
        {"%T2", true, "%T2"}, {"H1D2", true, "H1D2"}, {"X", true, "X"},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, because a swap made by one code would remain for the
        // next.
        Lists l;
        l.lists->SelectCode(c.code);
        EXPECT_EQ(l.lists->FullListShown(), c.full) << c.code;
        EXPECT_EQ(l.lists->FullList()->isVisible(), c.full) << c.code;
        EXPECT_EQ(l.lists->ShortList()->isVisible(), !c.full) << c.code;
        EXPECT_EQ(l.lists->ChosenCode(), c.chosen) << c.code;
        if (c.full) {
            // The hidden short list must rest on its custom entry while the full list carries the
            // code itself.
            EXPECT_EQ(l.lists->ShortList()->itemCode(l.lists->ShortList()->currentIndex()), "X") << c.code;
            EXPECT_EQ(l.lists->FullList()->editText(), c.code) << c.code;
        }
    }
}

TEST(DeductionRuleLists, CustomRuleEntrySwapsToTheFullListWhereCodesAreTypedOrPicked) {
    Lists l;
    CQOR_ComboBox* shortList = l.lists->ShortList();
    CQOR_ComboBox* fullList = l.lists->FullList();
    // Another entry does not swap.
    shortList->setFocus();
    // Index 3 is "A", after the blank rule, "T" and "N". The signal is sent by hand because
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user.
    shortList->setCurrentIndex(3);
    emit shortList->activated(3);
    EXPECT_FALSE(l.lists->FullListShown());
    EXPECT_EQ(l.lists->ChosenCode(), "A");

    // Index 18 is the custom entry, the last of the 19.
    shortList->setCurrentIndex(18);
    emit shortList->activated(18);
    ASSERT_TRUE(l.lists->FullListShown());
    EXPECT_TRUE(fullList->isVisible());
    EXPECT_FALSE(shortList->isVisible());
    // Equal rectangles show that one list takes the other's exact place.
    EXPECT_EQ(fullList->geometry(), shortList->geometry());
    // Focus changes may wait on window events, so these are handled before the focus is tested.
    QApplication::processEvents();
    EXPECT_TRUE(fullList->hasFocus());

    // Typed: upper case, at most 12 characters.
    fullList->lineEdit()->clear();
    QTest::keyClicks(fullList, "%t2/a");
    EXPECT_EQ(l.lists->ChosenCode(), "%T2/A");
    fullList->lineEdit()->clear();
    // Fifteen characters are typed and the first twelve remain, in upper case.
    QTest::keyClicks(fullList, "hw2d3abcdefghij");
    EXPECT_EQ(l.lists->ChosenCode(), "HW2D3ABCDEFG");
    // Picked from the list: its code, not its text; the blank entry gives the blank rule.
    fullList->setCurrentIndex(12);
    EXPECT_EQ(l.lists->ChosenCode(), "H");
    fullList->setCurrentIndex(0);
    EXPECT_EQ(l.lists->ChosenCode(), "");
}

// Disabling reaches the short list alone, so a custom rule can still be edited, and a disabled
// short list still reports its code.
TEST(DeductionRuleLists, DisabledShortListKeepsTheFullListEditable) {
    Lists l;
    l.lists->SelectCode("%T2");
    l.lists->SetShortListEnabled(false);
    EXPECT_FALSE(l.lists->ShortList()->isEnabled());
    EXPECT_TRUE(l.lists->FullList()->isEnabled());
    Lists m;
    m.lists->SelectCode("U");
    m.lists->SetShortListEnabled(false);
    EXPECT_FALSE(m.lists->ShortList()->isEnabled());
    EXPECT_EQ(m.lists->ChosenCode(), "U");
}

} // namespace
