/*
 * Shows a small CReportCtrl in a dialog, drives it with hand-made mouse events and timers, and
 * checks what it paints and what it reports. The fixture sends events straight to the viewport,
 * then a test either reads single pixels of a grabbed image or counts the messages that the list's
 * handler has stored. Cell positions come from the model through visualRect, so the dialog has to
 * be exposed before a test asks for one. Column 1 is the place to sample colours, as no text
 * disturbs them there.
 */
#include "reportctrl.h"

#include "reportheaderctrl.h"
#include "resources.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Message {
    int message;
    long long wParam;
    long long lParam;
};

// ColorRef keeps red in its lowest byte, while QRgb keeps it above green and blue, so the raw
// numbers cannot be compared. For example 0x00FFFF has red 255, green 255 and blue 0, which gives
// qRgb(255, 255, 0), yellow.
QRgb rgbOf(ColorRef colour) {
    return qRgb(colorRed(colour), colorGreen(colour), colorBlue(colour));
}

// Expected colours are taken from the running application's palette, so the cases that use it
// follow the platform's style instead of a fixed number.
QRgb paletteRgb(QPalette::ColorRole role) {
    return QApplication::palette().color(QPalette::Active, role).rgb();
}

// A list of two columns and a few rows; column 0 holds the texts, column 1 stays empty so that
// its pixels show the cell's background alone.
class ReportDraw : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.resize(400, 300);
        // The dialog is the Qt parent and deletes the list, so the fixture must not delete it.
        list = new CReportCtrl(&dialog);
        list->setGeometry(0, 0, 400, 300);
        list->AddColumn({"Name", '@', 12, ""});
        list->AddColumn({"Note", '@', 20, ""});
        for (const char* name : {"Adams", "Brown", "Clark", "Dunn", "Evans"})
            list->InsertRow(-1, name);
        // Installed after the columns and rows are added, so messages holds nothing from the
        // set-up. Each message is answered with 0.
        list->setMessageHandler([this](int message, long long w, long long l) {
            messages.push_back({message, w, l});
            return 0LL;
        });
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // The point is in viewport coordinates, so it goes with events sent to list->viewport() and
    // with images grabbed from it, not with those of the list itself.
    QPoint cellCentre(int row, int column) const {
        return list->visualRect(list->reportModel()->index(row, column)).center();
    }
    // Each call paints the viewport anew, so the pixel reflects the state at that moment. The
    // logical cell centre is used directly as an image position, which fits a device pixel ratio
    // of 1.
    QRgb pixel(int row, int column) {
        QImage image = list->viewport()->grab().toImage();
        return image.pixel(cellCentre(row, column));
    }
    // sendEvent delivers the move before it returns and leaves the real cursor where it is. With
    // the default of no buttons it acts as hovering; a drag needs Qt::LeftButton passed in,
    // because a move event tells of held buttons only through this set.
    void moveMouse(QWidget* to, const QPoint& local, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(to->mapToGlobal(local)), Qt::NoButton,
                         buttons, Qt::NoModifier);
        QApplication::sendEvent(to, &move);
    }
    void button(QEvent::Type type, const QPoint& local) {
        QWidget* port = list->viewport();
        // The fifth argument is the set of buttons down after the event: the left one after a
        // press, none after a release.
        QMouseEvent event(type, QPointF(local), QPointF(port->mapToGlobal(local)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
    }
    int count(int message) const {
        int n = 0;
        for (const Message& m : messages)
            n += m.message == message;
        return n;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int r = 0; r < list->GetRowCount(); ++r)
            out.push_back(list->GetItemText(r, 0));
        return out;
    }

    QWidget dialog;
    CReportCtrl* list = nullptr;
    std::vector<Message> messages;
};

} // namespace

TEST_F(ReportDraw, SelectedHoveredAndAlternateRowsInAGrabbedImage) {
    list->setOwnerDrawnCells(1);
    list->SetAlternateRowColor(true, kNoColor);
    // Row 3 is odd and would otherwise take the alternate colour, so the red shows that a cell's
    // own colour wins over it.
    list->SetCellBackColor(3, 1, rgbColor(200, 0, 0), false);
    list->SetRowState(2, RPT_SELECT);
    // Row 1 is odd as well. Hovering it must suppress the alternate colour, which is why its case
    // expects the palette's base colour and the later check, with the mouse on row 4, expects the
    // alternate one.
    moveMouse(list->viewport(), cellCentre(1, 0));
    EXPECT_EQ(list->mouseInside(), 1);
    struct Case {
        const char* name;
        int row;
        QRgb expected;
    };
    const Case cases[] = {
        {"an even row shows the window colour", 0, rgbOf(CReportModel::windowColor())},
        {"a hovered row is not filled", 1, paletteRgb(QPalette::Base)},
        {"a selected row shows the highlight", 2, paletteRgb(QPalette::Highlight)},
        {"an odd row's own colour stays", 3, qRgb(200, 0, 0)},
        {"an even row again", 4, rgbOf(CReportModel::windowColor())},
    };
    // A single grab serves all five cases, so they are judged in the same hover and selection
    // state.
    QImage image = list->viewport()->grab().toImage();
    for (const Case& c : cases)
        EXPECT_EQ(image.pixel(cellCentre(c.row, 1)), c.expected) << c.name;
    // Once the mouse has moved on, the odd row shows the alternate colour.
    moveMouse(list->viewport(), cellCentre(4, 0));
    // Read from the low byte up this is red 0xF6, green 0xF9, blue 0xFF, a pale blue. It is the
    // colour the list uses when SetAlternateRowColor gets kNoColor.
    EXPECT_EQ(pixel(1, 1), rgbOf(0xFFF9F6));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list->viewport(), &leave);
    EXPECT_EQ(list->mouseInside(), 0);
    EXPECT_EQ(count(RPT_MOUSE_LEAVE), 1);
    // Two moves were sent above. A lower bound is used because the window system may add moves of
    // its own.
    EXPECT_GE(count(RPT_MOUSE_MOVE), 2);
}

TEST_F(ReportDraw, FlashedCellIsYellowForTwoSecondsAndOneAtATime) {
    list->setOwnerDrawnCells(1);
    // Read before flashing, because GetCellBackColor returns the flash colour while the flash
    // lasts. It also serves as the expected colour of cell (3, 1), which has no colour of its own
    // either.
    ColorRef before = list->GetCellBackColor(1, 1);
    list->FlashCell(1, 1, 2);
    EXPECT_EQ(pixel(1, 1), qRgb(255, 255, 0));
    // Flashing another cell puts the first back at once.
    list->FlashCell(3, 1, 2);
    EXPECT_EQ(list->GetCellBackColor(1, 1), before);
    EXPECT_EQ(list->GetCellBackColor(3, 1), ColorRef{0x00FFFF});
    // After 1.5 of the 2 seconds the cell must still be yellow. The next wait allows another 1.5
    // seconds, so the colour has to return by about 3 seconds after the flash began.
    QTest::qWait(1500);
    EXPECT_EQ(list->GetCellBackColor(3, 1), ColorRef{0x00FFFF});
    QTRY_COMPARE_WITH_TIMEOUT(list->GetCellBackColor(3, 1), before, 1500);
    EXPECT_EQ(pixel(3, 1), rgbOf(before));
}

TEST_F(ReportDraw, HeaderTitlesAreWhiteOnADarkThemeAndBlackOnALightOne) {
    // The first case passes kNoColor and so shows the theme's colour; the theme must be at its
    // defaults for the fixed blue to match.
    ui_setDefaultThemeColors();
    CReportHeaderCtrl* header = list->headerCtrl();
    ASSERT_EQ(list->GetHeader(), header);
    struct Case {
        const char* name;
        ColorRef override;
        QRgb background;
        QRgb title;
    };
    const Case cases[] = {
        {"the theme's blue (luminance about 109)", kNoColor, qRgb(75, 121, 143), qRgb(255, 255, 255)},
        {"a light grey", rgbColor(210, 210, 210), qRgb(210, 210, 210), qRgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        header->setOverrideColor(c.override);
        EXPECT_EQ(rgbOf(header->textColor()), c.title) << c.name;
        QImage image = header->viewport()->grab().toImage();
        EXPECT_EQ(image.pixel(image.width() - 2, 1), c.background) << c.name;
        // Somewhere in the first title the text colour shows.
        bool titleSeen = false;
        // Smoothed glyph edges blend into the background, so one pixel of the exact title colour
        // is enough, and both loops stop at the first one found.
        for (int x = 0; x < header->sectionSize(0) && !titleSeen; ++x)
            for (int y = 0; y < image.height() && !titleSeen; ++y)
                titleSeen = image.pixel(x, y) == c.title;
        EXPECT_TRUE(titleSeen) << c.name;
    }
    // With the common weights 0.299, 0.587 and 0.114 the sum is 22.4 + 71.0 + 16.3, about 109.8,
    // which lies within the tolerance of 1.
    EXPECT_NEAR(CReportHeaderCtrl::luminance(rgbColor(75, 121, 143)), 109.0, 1.0);
    header->setOverrideColor(kNoColor);
}

TEST_F(ReportDraw, ARowDraggedWithinTheListMovesAndTellsTheParent) {
    list->setDropTarget(list);
    // The key identifies the row after the move: it must turn up at index 2 together with the text
    // "Adams".
    list->SetRowKey(0, 100);
    // Dropping outside the list sends nothing and moves nothing.
    button(QEvent::MouseButtonPress, cellCentre(0, 0));
    moveMouse(list->viewport(), cellCentre(0, 0) + QPoint(0, 20), Qt::LeftButton);
    EXPECT_EQ(list->isDragging(), 1);
    moveMouse(list->viewport(), QPoint(-50, -50), Qt::LeftButton);
    button(QEvent::MouseButtonRelease, QPoint(-50, -50));
    EXPECT_EQ(list->isDragging(), 0);
    EXPECT_EQ(count(RPT_ROW_DROPPED), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Adams", "Brown", "Clark", "Dunn", "Evans"}));

    // Taken before the drag, since GetCellBackColor answers with the highlight while the cell is
    // the drop cell.
    ColorRef window = list->GetCellBackColor(2, 1);
    button(QEvent::MouseButtonPress, cellCentre(0, 0));
    moveMouse(list->viewport(), cellCentre(2, 1), Qt::LeftButton);
    ASSERT_EQ(list->isDragging(), 1);
    // The cell under the mouse is the drop cell, shown in the highlight colour.
    EXPECT_NE(list->GetCellBackColor(2, 1), window);
    button(QEvent::MouseButtonRelease, cellCentre(2, 1));
    EXPECT_EQ(list->isDragging(), 0);
    EXPECT_EQ(list->wasDropped(), 1);
    // Row 0 dropped on row 2 ends at index 2, and the two rows it passed, "Brown" and "Clark",
    // each move up by one.
    EXPECT_EQ(names(), (std::vector<std::string>{"Brown", "Clark", "Adams", "Dunn", "Evans"}));
    EXPECT_EQ(list->GetRowKey(2), 100);
    // "Clark" was under the mouse at row 2 and is now at row 1. Both places are checked, so the
    // highlight may neither travel with the row nor stay at the drop position.
    EXPECT_EQ(list->GetCellBackColor(1, 1), window);
    EXPECT_EQ(list->GetCellBackColor(2, 1), window);
    ASSERT_EQ(count(RPT_ROW_DROPPED), 1);
    for (const Message& m : messages)
        if (m.message == RPT_ROW_DROPPED) {
            // The drop cell is packed into one number, column 1 in the upper part and row 2 in the
            // low 16 bits, which makes 65538.
            EXPECT_EQ(m.wParam, (1LL << 16) | 2);
            EXPECT_EQ(m.lParam, 0);
        }
    // Without a drop target no drag starts.
    list->setDropTarget(nullptr);
    button(QEvent::MouseButtonPress, cellCentre(0, 0));
    moveMouse(list->viewport(), cellCentre(3, 0), Qt::LeftButton);
    EXPECT_EQ(list->isDragging(), 0);
    button(QEvent::MouseButtonRelease, cellCentre(3, 0));
}

TEST_F(ReportDraw, TooltipsComeFromTheCallbackForTheCellUnderTheMouse) {
    EXPECT_EQ(list->TooltipTextAt(cellCentre(1, 1)), "");
    // The callback writes into a buffer that the list provides, so the text has to be bounded by
    // kTooltipSize, including its final zero.
    list->setTooltips(1, [](CReportCtrl* from, int row, int column, char* text) {
        std::snprintf(text, CReportCtrl::kTooltipSize, "%s / %d", from->GetItemText(row, 0).c_str(), column);
    });
    EXPECT_EQ(list->TooltipTextAt(cellCentre(1, 1)), "Brown / 1");
    // Five rows do not fill the viewport's height, so a point 2 pixels above its lower edge hits
    // no cell and gives no text even with the callback set.
    EXPECT_EQ(list->TooltipTextAt(QPoint(5, list->viewport()->height() - 2)), "");
    list->setTooltips(0, nullptr);
    EXPECT_EQ(list->TooltipTextAt(cellCentre(1, 1)), "");
    // A mouse that rests over the list tells the parent.
    moveMouse(list->viewport(), cellCentre(2, 1));
    QTRY_COMPARE_WITH_TIMEOUT(count(RPT_MOUSE_HOVER), 1, 2000);
}

TEST_F(ReportDraw, SpansDrawTheTopLeftCellOverTheWholeArea) {
    list->setOwnerDrawnCells(1);
    list->SetCellBackColor(0, 0, rgbColor(0, 0, 200), false);
    list->SetCellBackColor(0, 1, rgbColor(0, 200, 0), false);
    // The last two arguments reach to the final row and column, both included: the span covers
    // rows 0 to 1 and columns 0 to 1, so cell (1, 1) is painted in the blue of cell (0, 0).
    list->AddSpan(0, 0, 1, 1);
    ASSERT_EQ(list->spans().size(), 1u);
    EXPECT_EQ(pixel(1, 1), qRgb(0, 0, 200));
    list->ClearSpans();
    EXPECT_TRUE(list->spans().empty());
    // The span only covered cell (0, 1) when drawing; its own green was kept and shows again once
    // the span is gone.
    EXPECT_EQ(pixel(0, 1), qRgb(0, 200, 0));
    list->AddSpan(0, 0, 1, 1);
    list->DeleteRows(RPT_ALL);
    EXPECT_TRUE(list->spans().empty());
}

TEST_F(ReportDraw, ClickableCellsAndTheEllipsisOnTheHoveredRow) {
    list->setOwnerDrawnCells(1);
    list->setClickableColumns(1);
    // The two columns differ in flag 2. A click in column 0 arrives as RPT_CELL_CLICKED, while the
    // click in column 1 adds no such message and the total of WM_NOTIFY is one.
    list->setColumnFlags(1, 1 | 2);
    list->setColumnFlags(0, 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCentre(2, 0));
    ASSERT_EQ(count(RPT_CELL_CLICKED), 1);
    for (const Message& m : messages)
        if (m.message == RPT_CELL_CLICKED) {
            EXPECT_EQ(m.wParam, 2);
            EXPECT_EQ(m.lParam, 0);
        }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCentre(3, 1));
    EXPECT_EQ(count(RPT_CELL_CLICKED), 1);
    EXPECT_EQ(count(WM_NOTIFY), 1);
    // The three dots show on the hovered row's empty cell only, 10 pixels from its left edge.
    list->SetRowsState(RPT_ALL, RPT_DESELECT);
    moveMouse(list->viewport(), cellCentre(1, 0));
    QRect cell = list->visualRect(list->reportModel()->index(1, 1));
    // The added 1 in each direction steps from the dot's corner to a pixel inside it. The check on
    // row 3 uses the same offsets, 11 across and 2 above the middle, on a cell that is empty too
    // but not hovered.
    QPoint dot(cell.left() + 10 + 1, cell.top() + cell.height() / 2 - 3 + 1);
    QImage image = list->viewport()->grab().toImage();
    EXPECT_EQ(image.pixel(dot), qRgb(0x66, 0x66, 0x66));
    QRect other = list->visualRect(list->reportModel()->index(3, 1));
    EXPECT_NE(image.pixel(other.left() + 11, other.top() + other.height() / 2 - 2), qRgb(0x66, 0x66, 0x66));
}
