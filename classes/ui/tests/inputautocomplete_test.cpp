/*
 * Checks that typing in an input finds and flashes the matching row of a list linked to it. The
 * search runs after a short pause in the typing or at once through RefreshAutoComplete, and a
 * callback takes its place when one is set. Tests read the outcome from the cell colours by way of
 * flashedRow, and the window must be active because the delayed search depends on the focus.
 */
#include "input.h"

#include "qorservices.h"
#include "reportctrl.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr ColorRef kFlashed = 0x00FFFFu;

// An input over a list of names, on a shown and active window.
class InputAutoComplete : public ::testing::Test {
protected:
    void SetUp() override {
        services_ = qor_setServices(QorServices{});
        auto* layout = new QVBoxLayout(&window_);
        input_ = new CQOR_Input(&window_);
        other_ = new QPushButton("Other", &window_);
        list_ = new CReportCtrl(&window_);
        layout->addWidget(input_);
        layout->addWidget(other_);
        layout->addWidget(list_);
        window_.resize(400, 300);
        // The names go into column 0, so filling the rows makes sense only once the column exists.
        ASSERT_GE(list_->AddColumn(CReportColumnDef{"Name", '@', 20, ""}), 0);
        for (const char* name : {"Brown", "Smith", "Jones", "Smithers"})
            list_->SetCellText(list_->InsertRow(-1, ""), 0, name);
        input_->SetFormat('@', 20, 0);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        input_->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { qor_setServices(services_); }

    // Returns the lowest flashed row, or -1 for none. A result of 3 therefore also shows that row
    // 1 has lost its colour.
    int flashedRow() const {
        for (int row = 0; row < list_->GetRowCount(); ++row)
            if (list_->GetCellBackColor(row, 0) == kFlashed)
                return row;
        return -1;
    }

    QorServices services_;
    QWidget window_;
    CQOR_Input* input_ = nullptr;
    QPushButton* other_ = nullptr;
    CReportCtrl* list_ = nullptr;
};

TEST_F(InputAutoComplete, TypingFindsTheRowAMomentLater) {
    input_->SetAutoCompleteGrid(list_);
    QTest::keyClicks(input_, "SMI");
    EXPECT_EQ(flashedRow(), -1) << "the search waits for a pause in the typing";
    // Rows stand in the order of insertion: Brown 0, Smith 1, Jones 2, Smithers 3. SMI fits 1 and
    // 3, and the first match wins.
    EXPECT_TRUE(QTest::qWaitFor([&] { return flashedRow() == 1; }, 2000)) << "upper-case typing finds Smith";

    // A forward step (look-up kind 18) goes on to the next match, round the end.
    input_->RefreshAutoComplete(1);
    EXPECT_EQ(flashedRow(), 3);
    input_->RefreshAutoComplete(1);
    EXPECT_EQ(flashedRow(), 1);
}

TEST_F(InputAutoComplete, CallbackWinsAndResetDropsTheGrid) {
    int calls = 0;
    input_->SetAutoCompleteGrid(list_);
    // The 5 is passed back on each call, so a sum of 5 means exactly one call.
    input_->SetAutoCompleteCallback([&](CQOR_Input*, int value) { calls += value; }, 5);
    input_->RefreshAutoComplete(0);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(flashedRow(), -1) << "with a callback the list is not searched";

    input_->ResetSettings();
    // Jones is in row 2, so the search would flash it if the list were still linked.
    input_->setText("jones");
    input_->RefreshAutoComplete(0);
    EXPECT_EQ(flashedRow(), -1) << "a reset control has no list";

    // Without the focus the pause after typing searches nothing.
    input_->SetAutoCompleteGrid(list_);
    other_->setFocus();
    QApplication::processEvents();
    input_->setText("brown");
    // There is no event to wait for when nothing should happen, so a fixed time passes with the
    // event loop running.
    QTest::qWait(400);
    EXPECT_EQ(flashedRow(), -1);
}

} // namespace
