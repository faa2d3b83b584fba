/*
 * Places labels and controls in a grid and then either moves them on screen or prints them. A row
 * and column cursor holds the current pixel offsets; the Add methods turn it into a FormCell with
 * position, size, colour and tab predecessor, and advance the column. Nothing is moved or printed
 * until Arrange walks the cells in the order they were added. Area, row height, column widths,
 * padding and shading are read while cells are added, so they must be set before that.
 */
#include "formlayout.h"

#include "ansitext.h"
#include "combobox.h"
#include "input.h"
#include "pcl.h"
#include "qorstatic.h"
#include "resources.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSize>
#include <QWidget>
#include <cstdio>

namespace {

ColorRef colourRef(const QColor& c) {
    return rgbColor(c.red(), c.green(), c.blue());
}

ColorRef windowColour() {
    return colourRef(QApplication::palette().color(QPalette::Base));
}

void setBackground(QWidget* control, ColorRef colour) {
    // The system's own controls draw their background from their own colour settings (the
    // input re-applies them on every focus change), so a palette from outside would not last.
    if (auto* label = qobject_cast<CQOR_Static*>(control)) {
        label->SetBackColor(colour);
        return;
    }
    if (auto* input = qobject_cast<CQOR_Input*>(control)) {
        input->SetBkColor(ui_qcolor(colour));
        return;
    }
    if (auto* combo = qobject_cast<CQOR_ComboBox*>(control)) {
        combo->SetBkColor(ui_qcolor(colour));
        return;
    }
    QPalette palette = control->palette();
    QColor c = ui_qcolor(colour);
    palette.setColor(QPalette::Window, c);
    palette.setColor(QPalette::Base, c);
    palette.setColor(QPalette::Button, c);
    control->setPalette(palette);
    // Without this a plain child widget would not paint the palette's background.
    control->setAutoFillBackground(true);
}

// A static's own background: the colour it was given, else its palette's.
ColorRef staticBackground(QLabel* label) {
    // Colour 0 counts as none given, so the palette's Window colour is used.
    if (auto* own = qobject_cast<CQOR_Static*>(label); own && own->backColor() != 0)
        return own->backColor();
    return colourRef(label->palette().color(QPalette::Window));
}

std::string controlText(const FormCell& cell) {
    if (auto* label = qobject_cast<QLabel*>(cell.control))
        return ui_toAnsi(label->text());
    // Asked before the line edit and on the moved control, so an input with a drop-down part gives
    // the text of that part.
    if (auto* combo = qobject_cast<QComboBox*>(cell.moved))
        return ui_toAnsi(combo->currentText());
    if (auto* edit = qobject_cast<QLineEdit*>(cell.control))
        return ui_toAnsi(edit->text());
    return "";
}

} // namespace

// Until SetColumnWidths is called the first ten columns are 20 pixels wide and the rest 0.
CFormLayout::CFormLayout() {
    for (int i = 0; i < kMaxColumns; ++i)
        widths_[i] = i < 10 ? 20 : 0;
    SetUniformPadding(0);
}

CFormLayout::~CFormLayout() {
    Reset();
}

// Deletes the labels made by AddLabel, not the controls the caller passed in. It must run while
// the dialog still lives, since the dialog, as parent, would delete the labels too. Clearing
// previous_ keeps the next cell from linking to a deleted label.
void CFormLayout::Reset() {
    cells_.clear();
    for (QLabel* label : labels_)
        delete label;
    labels_.clear();
    previous_ = nullptr;
    SetRow(0);
    SetColumn(0);
}

// Each step adds the row height in force at that moment: at height 20, row 2 lies at 40; with the
// height then set to 30, row 3 lies at 70. Steps back subtract the present height, so they retrace
// the way down only if it has not changed. Row 0 is set outright.
void CFormLayout::SetRow(int row) {
    if (row == 0) {
        row_ = top_ = 0;
        return;
    }
    while (row_ < row) {
        top_ += rowHeight;
        ++row_;
    }
    while (row_ > row) {
        top_ -= rowHeight;
        --row_;
    }
}

void CFormLayout::SetColumn(int column) {
    if (column == 0) {
        column_ = left_ = 0;
        return;
    }
    while (column_ < column) {
        left_ += column_ < kMaxColumns ? widths_[column_] : 0;
        ++column_;
    }
    // Never before column 0: a cell that spans the rest of its row (-1) steps back from there.
    while (column_ > column && column_ > 0) {
        --column_;
        left_ -= column_ < kMaxColumns ? widths_[column_] : 0;
    }
}

// Percentages become pixels at once, so the area must be set first: with an area from 10 to 510,
// 25 gives 125. Fractions are dropped, and columns not named keep their earlier width.
void CFormLayout::SetColumnWidths(std::initializer_list<int> percents) {
    int column = 0;
    for (int percent : percents) {
        if (column >= kMaxColumns)
            break;
        widths_[column++] = percent == -1 ? -1 : (areaRight - areaLeft) * percent / 100;
    }
}

void CFormLayout::SetCellPadding(int left, int top, int right, int bottom) {
    padLeft_ = left;
    padTop_ = top;
    padRight_ = right;
    padBottom_ = bottom;
}

void CFormLayout::SetUniformPadding(int padding) {
    SetCellPadding(padding, padding, padding, padding);
}

void CFormLayout::SetRowShading(int on, int which, int parity) {
    if (which == 0 || which == -1)
        labelShading_ = on;
    if (which == 1 || which == -1)
        inputShading_ = on;
    // One parity serves both kinds, so a call for statics alone changes it for inputs too.
    parity_ = parity;
}

// Null means the column or the cell limit is reached; then nothing is placed and the cursor stays.
// The returned cell stays valid while more are added, because the vector holds pointers to the
// cells, but not after Reset.
FormCell* CFormLayout::AddCell(QWidget* control, int rows, int columns) {
    if (column_ >= kMaxColumns || static_cast<int>(cells_.size()) >= kMaxCells)
        return nullptr;
    int width = 0;
    if (columns == -1 || widths_[column_] == -1) {
        // With an area from 10 to 510 and left_ at 125 this is 373; the cell then starts at 135
        // and ends at 508, 2 pixels short of the area's edge.
        width = areaRight - left_ - areaLeft - 2;
    } else {
        width = widths_[column_];
        for (int i = 1; i < columns && column_ + i < kMaxColumns; ++i)
            width += widths_[column_ + i];
    }
    auto cell = std::make_unique<FormCell>();
    cell->left = left_ + areaLeft + padLeft_;
    cell->top = areaTop + top_ + padTop_;
    cell->width = width - padRight_ - padLeft_;
    cell->height = (rows < 2 ? rowHeight : rows * rowHeight) - padTop_ - padBottom_;
    cell->control = control;
    cell->moved = control;
    cell->before = previous_;
    // With chain off the predecessor stays, so later cells still link to the last control placed
    // while it was on.
    if (chain)
        previous_ = control;
    cells_.push_back(std::move(cell));
    // With columns -1 this steps back one column, so set the column again before placing more in
    // the row.
    SetColumn(column_ + columns);
    return cells_.back().get();
}

FormCell* CFormLayout::AddLabel(const char* text, int rows, int columns) {
    if (static_cast<int>(labels_.size()) >= kMaxLabels)
        return nullptr;
    auto* label = new CQOR_Static(text ? text : "", dialog);
    if (labelFont)
        label->setFont(*labelFont);
    else if (dialog)
        label->setFont(dialog->font());
    // Stored before the cell is made, so Reset deletes the label even if AddCell finds no room for
    // it.
    labels_.push_back(label);
    return AddStatic(label, rows, columns);
}

FormCell* CFormLayout::AddStatic(QLabel* label, int rows, int columns) {
    // The row's shading is that of the row the static starts in.
    bool shaded = labelShading_ && shadedRow();
    FormCell* cell = AddCell(label, rows, columns);
    if (!cell)
        return nullptr;
    cell->kind = FormCell::Static;
    bool hasText = label && !label->text().isEmpty();
    if (hasText && labelColour != kNoColor)
        cell->colour = labelColour;
    // A label with text takes labelColour or else its own background; a resulting 0 is replaced by
    // the shaded window colour. A label without text takes the shaded window colour, so gaps in a
    // shaded row are filled as well.
    if (shaded) {
        ColorRef colour = windowColour();
        if (hasText)
            colour = labelColour != kNoColor ? labelColour : staticBackground(label);
        if (colour == 0)
            colour = ui_shadeColor(windowColour(), 98);
        if (!hasText)
            colour = ui_shadeColor(colour, 98);
        cell->colour = colour;
    }
    return cell;
}

FormCell* CFormLayout::AddInput(CQOR_Input* input, int rows, int columns) {
    bool shaded = shadedRow();
    FormCell* cell = AddCell(input, rows, columns);
    if (!cell)
        return nullptr;
    cell->kind = FormCell::Input;
    // An input with a drop-down part shows that part in its place.
    if (input && input->GetComboBox())
        cell->moved = input->GetComboBox();
    // Unlike combos, inputs get a colour in unshaded rows too, the plain window colour.
    if (inputShading_)
        cell->colour = shaded ? ui_shadeColor(windowColour(), 98) : windowColour();
    return cell;
}

FormCell* CFormLayout::AddCombo(QComboBox* combo, int rows, int columns) {
    bool shaded = shadedRow();
    FormCell* cell = AddCell(combo, rows, columns);
    if (!cell)
        return nullptr;
    cell->kind = FormCell::Combo;
    if (inputShading_ && shaded)
        cell->colour = ui_shadeColor(windowColour(), 98);
    return cell;
}

// A control of the wrong type for its kind becomes null in the cast. It still uses up a cell and a
// column, but moveControls skips it, leaving a gap. When a cell is refused, the last one placed is
// still returned.
FormCell* CFormLayout::AddControls(int kind, std::initializer_list<QWidget*> controls) {
    FormCell* last = nullptr;
    for (QWidget* control : controls) {
        FormCell* cell = nullptr;
        switch (kind) {
        case 0:
            cell = AddCell(control, 1, 1);
            break;
        case 1:
            cell = AddStatic(qobject_cast<QLabel*>(control), 1, 1);
            break;
        case 2:
            cell = AddInput(qobject_cast<CQOR_Input*>(control), 1, 1);
            break;
        case 3:
            cell = AddCombo(qobject_cast<QComboBox*>(control), 1, 1);
            break;
        default:
            return last;
        }
        if (cell)
            last = cell;
    }
    return last;
}

FormCell* CFormLayout::AddControls(int kind, std::initializer_list<const char*> texts) {
    FormCell* last = nullptr;
    if (kind != 4)
        return last;
    for (const char* text : texts)
        if (FormCell* cell = AddLabel(text, 1, 1))
            last = cell;
    return last;
}

void CFormLayout::Arrange(int mode) {
    if (mode == 0)
        moveControls();
    else if (mode == 1)
        printForm();
}

void CFormLayout::moveControls() {
    for (const auto& cell : cells_) {
        QWidget* control = cell->moved;
        if (!control)
            continue;
        if (cell->colour != kNoColor)
            setBackground(cell->control, cell->colour);
        control->setGeometry(cell->left, cell->top, cell->width, cell->height);
        if (cell->before) {
            // Links are made in placing order, a to b and then b to c, as Qt needs for one
            // continuous chain.
            QWidget::setTabOrder(cell->before, control);
            // Read now, not when the cell was added; it affects just the stacking, while the tab
            // link above depends on the stored predecessor.
            if (chain)
                control->stackUnder(cell->before);
        }
        if (show)
            control->show();
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // The list's items as high as the cell; the edit part is the cell less 5 pixels of frame.
            for (int i = 0; i < combo->count(); ++i)
                combo->setItemData(i, QSize(0, cell->height), Qt::SizeHintRole);
            combo->setMinimumHeight(0);
            combo->update();
            if (QLineEdit* edit = combo->lineEdit())
                edit->selectAll();
        }
    }
}

// Cell positions go to the printer unscaled as dots, so a form to be printed needs its area,
// widths and row height given in dots.
void CFormLayout::printForm() {
    print_setColour("UNLOAD");
    print_setFont(10, 0, 0, "arial");
    print_setPositionStyle(PrintDots);
    for (const auto& cell : cells_) {
        if (cell->colour != kNoColor) {
            char rgb[32];
            std::snprintf(rgb, sizeof rgb, "%d,%d,%d", colorRed(cell->colour), colorGreen(cell->colour),
                          colorBlue(cell->colour));
            print_setColour(rgb);
            print_fillRect(cell->top, cell->left, cell->height, cell->width, 1);
            // The fill comes before the text so as not to cover it, and the colour returns to
            // black so the text is not printed in the fill's colour.
            print_setColour("black");
        }
        std::string text = controlText(*cell);
        print_moveTo(cell->top + 40, cell->left);
        auto* input = cell->kind == FormCell::Input ? qobject_cast<CQOR_Input*>(cell->control) : nullptr;
        bool paragraph = input && input->multiLine();
        if (paragraph) {
            // A multi-line input wraps inside its cell: PCL margins are set in columns of 12 dots
            // and end-of-line wrap is turned on. A cell at 300 that is 600 wide gets margins 25
            // and 75.
            print_printf("\033&a%dL", cell->left / 12);
            print_printf("\033&a%dM", (cell->left + cell->width) / 12);
            print_out("\033&s0C");
        }
        print_out(text);
        if (paragraph) {
            // Clears the margins and turns wrap off again; otherwise the next cells would be held
            // to this cell's width.
            print_out("\0339");
            print_out("\033&s1C");
        }
    }
    print_setPositionStyle(PrintGrid);
}
