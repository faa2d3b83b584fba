/*
 * Checks how a form layout turns rows, columns and percentages into cells, and how Arrange then
 * uses those cells, either to move the controls on screen or to print them as PCL. A test sets
 * widths, padding or colours first, since a cell takes its place and colour when it is added. It
 * then picks a row and a column, adds a control and inspects the returned cell. Adding a cell
 * moves the current column on, so several controls can follow in one row.
 */
#include "formlayout.h"

#include "combobox.h"
#include "input.h"
#include "pcl.h"
#include "qorstatic.h"
#include "report.h"
#include "themecolors.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Read from the palette at run time, so the expected colours hold under whatever theme the tests
// run with.
ColorRef window() {
    QColor c = QApplication::palette().color(QPalette::Base);
    return rgbColor(c.red(), c.green(), c.blue());
}

// A dialog with a layout whose area runs from 10 to 410. At 400 pixels wide, 1 percent is 4
// pixels, which keeps the expected numbers easy to work out.
struct Form {
    QDialog dialog;
    CFormLayout layout;
    Form() {
        layout.dialog = &dialog;
        layout.areaLeft = 10;
        layout.areaTop = 5;
        layout.areaRight = 410;
        layout.areaBottom = 300;
    }
};

} // namespace

TEST(FormLayout, CellsOfPercentColumns) {
    Form form;
    CFormLayout& layout = form.layout;
    layout.SetColumnWidths({50, 25, 25});
    EXPECT_EQ(layout.columnWidth(0), 200);
    EXPECT_EQ(layout.columnWidth(1), 100);
    EXPECT_EQ(layout.columnWidth(2), 100);
    EXPECT_EQ(layout.columnWidth(3), 20) << "columns not given keep their width";

    struct Case {
        const char* name;
        int row, column, rows, columns;
        int left, top, width, height;
    };
    // Columns start at 10, 210 and 310, and row n starts at 5 + 20 * n. A span of -1 goes to the
    // area's right edge less 2, so from 210 it is 408 - 210 = 198 wide.
    const Case cases[] = {
        {"first column", 0, 0, 1, 1, 10, 5, 200, 20},         {"second column", 0, 1, 1, 1, 210, 5, 100, 20},
        {"two columns wide", 1, 1, 1, 2, 210, 25, 200, 20},   {"two rows high", 2, 0, 2, 1, 10, 45, 200, 40},
        {"to the right edge", 3, 1, 1, -1, 210, 65, 198, 20},
    };
    for (const Case& c : cases) {
        layout.SetRow(c.row);
        layout.SetColumn(c.column);
        FormCell* cell = layout.AddLabel(c.name, c.rows, c.columns);
        ASSERT_NE(cell, nullptr) << c.name;
        EXPECT_EQ(cell->left, c.left) << c.name;
        EXPECT_EQ(cell->top, c.top) << c.name;
        EXPECT_EQ(cell->width, c.width) << c.name;
        EXPECT_EQ(cell->height, c.height) << c.name;
        EXPECT_EQ(cell->kind, FormCell::Static) << c.name;
    }
    // A label spanning -1 columns from column 0 reaches the area's right edge less 2 pixels.
    layout.SetRow(4);
    layout.SetColumn(0);
    FormCell* wide = layout.AddLabel("whole row", 1, -1);
    EXPECT_EQ(wide->left + wide->width, 410 - 2);

    // The order is left, top, right, bottom, as the sums below show: the left edge moves to 10 +
    // 2, and the width loses 2 and 4, leaving 194.
    layout.SetCellPadding(2, 3, 4, 5);
    layout.SetRow(5);
    layout.SetColumn(0);
    FormCell* padded = layout.AddLabel("padded", 1, 1);
    EXPECT_EQ(padded->left, 12);
    EXPECT_EQ(padded->top, 5 + 100 + 3);
    EXPECT_EQ(padded->width, 200 - 4 - 2);
    EXPECT_EQ(padded->height, 20 - 3 - 5);
}

TEST(FormLayout, RowsOfDifferentHeightsStack) {
    Form form;
    CFormLayout& layout = form.layout;
    layout.SetRow(1);
    EXPECT_EQ(layout.currentTop(), 20);
    // Changes the height of row 1, the current one, so row 2 starts at 20 + 30 = 50. The earlier
    // rows keep their tops, and going back to row 1 gives 20 again. The area's own top of 5 is not
    // part of currentTop.
    layout.rowHeight = 30;
    layout.SetRow(2);
    EXPECT_EQ(layout.currentTop(), 50);
    layout.SetRow(1);
    EXPECT_EQ(layout.currentTop(), 20);
    layout.SetRow(0);
    EXPECT_EQ(layout.currentTop(), 0);
}

TEST(FormLayout, LimitsRefuse) {
    Form form;
    CFormLayout& layout = form.layout;
    for (int i = 0; i < CFormLayout::kMaxLabels; ++i) {
        layout.SetRow(i);
        layout.SetColumn(0);
        ASSERT_NE(layout.AddLabel("label", 1, 1), nullptr) << i;
    }
    EXPECT_EQ(layout.AddLabel("one too many", 1, 1), nullptr);

    QLabel existing("x", &form.dialog);
    // 99 is the last column that can hold a cell. Placing one there moves the current column to
    // 100, where the next call is refused. The control exists already, so the limit on created
    // labels does not apply to it.
    layout.SetColumn(99);
    EXPECT_NE(layout.AddStatic(&existing, 1, 1), nullptr);
    EXPECT_EQ(layout.currentColumn(), 100);
    EXPECT_EQ(layout.AddStatic(&existing, 1, 1), nullptr) << "no cell from column 100 on";
    EXPECT_EQ(layout.AddControls(5, {&existing}), nullptr) << "an unknown kind places nothing";

    layout.Reset();
    EXPECT_TRUE(layout.cells().empty());
    EXPECT_EQ(layout.currentRow(), 0);
    EXPECT_EQ(layout.currentColumn(), 0);
    EXPECT_NE(layout.AddLabel("again", 1, 1), nullptr) << "the created labels are gone";
}

TEST(FormLayout, ShadedRowsAndArrange) {
    Form form;
    CFormLayout& layout = form.layout;
    layout.SetColumnWidths({40, 60});
    // The last argument is the parity of the shaded rows, here the even ones. The 1 before it
    // limits the shading to inputs, while the 0 used in the label test shades statics.
    layout.SetRowShading(1, 1, 0);
    // Declared after the form, so they are destroyed first and have left the dialog before it
    // deletes its children.
    CQOR_Input inputs[5];
    for (int row = 0; row < 5; ++row) {
        inputs[row].setParent(&form.dialog);
        layout.SetRow(row);
        layout.SetColumn(0);
        layout.AddLabel("Name", 1, 1);
        FormCell* cell = layout.AddInput(&inputs[row], 1, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->kind, FormCell::Input);
        ColorRef want = row % 2 == 0 ? ui_shadeColor(window(), 98) : window();
        EXPECT_EQ(cell->colour, want) << "row " << row;
    }
    // Statics are not shaded when only inputs are.
    EXPECT_EQ(layout.cells()[0]->colour, kNoColor);

    layout.Arrange(0);
    // Each row adds a label and then an input, so cell 3 is the input of row 1.
    QWidget* second = layout.cells()[3]->control;
    EXPECT_EQ(second, &inputs[1]);
    // Column 0 takes 40 percent of 400, which is 160, and leaves 240 for the input.
    EXPECT_EQ(second->geometry(), QRect(10 + 160, 5 + 20, 240, 20));
    EXPECT_EQ(layout.cells()[3]->before, layout.cells()[2]->control) << "tab order follows the placing";
    EXPECT_EQ(inputs[1].palette().color(QPalette::Base).rgb() & 0xFFFFFF,
              QColor(colorRed(window()), colorGreen(window()), colorBlue(window())).rgb() & 0xFFFFFF);
}

TEST(FormLayout, LabelShadingAndColour) {
    Form form;
    CFormLayout& layout = form.layout;
    layout.labelColour = rgbColor(10, 20, 30);
    FormCell* coloured = layout.AddLabel("Coloured", 1, 1);
    EXPECT_EQ(coloured->colour, rgbColor(10, 20, 30));
    // It follows the first label in the same row; only its missing text keeps the label colour
    // away.
    FormCell* empty = layout.AddLabel("", 1, 1);
    EXPECT_EQ(empty->colour, kNoColor) << "an empty static takes no label colour";

    layout.labelColour = kNoColor;
    layout.SetRowShading(1, 0, 1);
    layout.SetRow(1);
    layout.SetColumn(0);
    // Unlike the label colour, shading also applies to an empty static, so a shaded row has no
    // gaps.
    FormCell* blank = layout.AddLabel("", 1, 1);
    EXPECT_EQ(blank->colour, ui_shadeColor(window(), 98));
    layout.SetRow(2);
    layout.SetColumn(0);
    EXPECT_EQ(layout.AddLabel("", 1, 1)->colour, kNoColor) << "row 2 is not shaded with parity 1";
}

TEST(FormLayout, PrintedForm) {
    Form form;
    CFormLayout& layout = form.layout;
    // With the area at 0, 0 the printed positions are the cell positions themselves.
    layout.areaLeft = 0;
    layout.areaTop = 0;
    layout.areaRight = 400;
    layout.SetColumnWidths({50, 50});
    layout.labelColour = rgbColor(200, 100, 50);
    layout.AddLabel("Employee", 1, 1);
    CQOR_Input input(&form.dialog);
    input.setText("00042");
    layout.AddInput(&input, 1, 1);
    layout.SetRow(1);
    layout.SetColumn(0);
    QComboBox combo(&form.dialog);
    combo.addItem("Weekly");
    combo.addItem("Monthly");
    combo.setCurrentIndex(1);
    layout.AddCombo(&combo, 1, -1);

    char* buffer = nullptr;
    std::size_t size = 0;
    // Output and print state are globals, so both start afresh here; what an earlier test printed
    // must not change the expected sequence.
    g_reportOutput = ReportOutputState{};
    g_print = PrintState{};
    report_attachFile(open_memstream(&buffer, &size));
    layout.Arrange(1);
    // A memory stream sets its buffer and size when it is flushed or closed, so the stream must be
    // closed before they are read. The buffer then belongs to the caller, who frees it.
    report_closeFile();
    std::string pcl(buffer, size);
    std::free(buffer);

    EXPECT_TRUE(pcl.starts_with("\033*v6W")) << "the palette is sent again first";
    // The label's cell filled in its colour, then black again.
    EXPECT_NE(pcl.find("\033*v200a100b50c6I\033*v6S\033*p0x0Y\033*c200a20B\033*c100G\033*c2P"),
              std::string::npos);
    // Texts at the cell's left and its top + 40 dots, less 7.
    EXPECT_NE(pcl.find("\033*p0x33YEmployee"), std::string::npos);
    EXPECT_NE(pcl.find("\033*p200x33Y00042"), std::string::npos);
    // Row 1 starts at 20, so the text stands at 20 + 40 - 7 = 53. The combo prints its current
    // item, not its first.
    EXPECT_NE(pcl.find("\033*p0x53YMonthly"), std::string::npos);
    EXPECT_EQ(g_print.positionStyle, PrintGrid);
    g_print = PrintState{};
}

TEST(FormLayout, OwnControlsTakeTheirColourAndPlace) {
    Form form;
    CFormLayout& layout = form.layout;
    layout.SetColumnWidths({50, 50});
    layout.labelColour = rgbColor(10, 20, 30);
    FormCell* label = layout.AddLabel("Frequency", 1, 1);
    auto* created = qobject_cast<CQOR_Static*>(label->control);
    ASSERT_NE(created, nullptr) << "a created label is the system's coloured static";
    EXPECT_EQ(created->GetText(), "Frequency");

    // An input with a drop-down part: the part is what the cell moves and prints.
    CQOR_Input input(&form.dialog);
    // Differs from the cell's place, so the geometry checked at the end can only come from
    // Arrange.
    input.setGeometry(0, 0, 50, 20);
    CQOR_ComboBox* combo = input.CreateComboBox(1, 3001, 0);
    combo->AddItem("W", "Weekly");
    combo->AddItem("M", "Monthly");
    combo->SetValue("M");
    FormCell* cell = layout.AddInput(&input, 1, 1);
    EXPECT_EQ(cell->control, &input);
    // The cell keeps the input as its control, but Arrange must move the drop-down part.
    EXPECT_EQ(cell->moved, combo);

    layout.Arrange(0);
    // The colour is stored in the cell when the label is added and is checked on the control after
    // Arrange.
    EXPECT_EQ(created->backColor(), rgbColor(10, 20, 30));
    EXPECT_EQ(combo->geometry(), QRect(210, 5, 200, 20));
}
