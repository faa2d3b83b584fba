#pragma once
// Part of a dialog's body built at run time as a table of labels and input controls: cells of
// a grid of rows and percentage columns inside a rectangle of the dialog, with padding,
// alternate-row shading and tab order. The same form can be printed: shaded cells as filled
// rectangles and the controls' texts, through the print primitives.

#include "themecolors.h"

#include <QFont>
#include <initializer_list>
#include <memory>
#include <vector>

class CQOR_Input;
class QComboBox;
class QLabel;
class QWidget;

struct FormCell {
    enum Kind { None = 0, Static = 1, Input = 2, Combo = 3 };
    int kind = None;
    int left = 0, top = 0, width = 0, height = 0; // pixels in the dialog
    ColorRef colour = kNoColor;
    QWidget* moved = nullptr;  // the control moved into the cell
    QWidget* before = nullptr; // the control placed before it (tab order)
    QWidget* control = nullptr;
};

class CFormLayout {
public:
    static constexpr int kMaxColumns = 100;
    static constexpr int kMaxLabels = 100;
    static constexpr int kMaxCells = 1001;

    CFormLayout();
    virtual ~CFormLayout();
    CFormLayout(const CFormLayout&) = delete;
    CFormLayout& operator=(const CFormLayout&) = delete;

    // Deletes all cells, destroys the created labels, goes back to row 0 and column 0.
    void Reset();
    // Steps one row (column) at a time, so rows of different heights stack.
    void SetRow(int row);
    void SetColumn(int column);
    // Widths in percent of the area's width, from column 0; -1 is the rest of the row.
    void SetColumnWidths(std::initializer_list<int> percents);
    void SetCellPadding(int left, int top, int right, int bottom);
    void SetUniformPadding(int padding);
    // which 0 statics, 1 inputs and combos, -1 both; rows whose index modulo 2 equals parity.
    void SetRowShading(int on, int which, int parity);

    // A coloured label with the text, the label font and the dialog as parent; none beyond
    // kMaxLabels labels.
    FormCell* AddLabel(const char* text, int rows, int columns);
    FormCell* AddStatic(QLabel* label, int rows, int columns);
    FormCell* AddInput(CQOR_Input* input, int rows, int columns);
    FormCell* AddCombo(QComboBox* combo, int rows, int columns);
    // The common placement; none from column kMaxColumns on. columns -1 reaches the area's
    // right edge less 2 pixels.
    FormCell* AddCell(QWidget* control, int rows, int columns);
    // Items one row high and one column wide: kind 0 controls, 1 statics, 2 inputs, 3 combo
    // boxes; kind 4 label texts. Any other kind places nothing. The last cell placed.
    FormCell* AddControls(int kind, std::initializer_list<QWidget*> controls);
    FormCell* AddControls(int kind, std::initializer_list<const char*> texts);

    // 0 moves the controls to their cells; 1 prints the form into the print job.
    void Arrange(int mode);

    const std::vector<std::unique_ptr<FormCell>>& cells() const { return cells_; }
    int currentRow() const { return row_; }
    int currentTop() const { return top_; }
    int currentColumn() const { return column_; }
    int currentLeft() const { return left_; }
    int columnWidth(int column) const { return widths_[column]; }

    // Set by the caller.
    QWidget* dialog = nullptr;
    int areaLeft = 0, areaTop = 0, areaRight = 0, areaBottom = 0;
    int rowHeight = 20;
    const QFont* labelFont = nullptr; // none: the dialog's font
    ColorRef labelColour = kNoColor;
    int chain = 1; // each placed control follows the previous one in the tab order
    int show = 1;  // placing shows the controls

private:
    bool shadedRow() const { return row_ % 2 == parity_; }
    void printForm();
    void moveControls();

    int row_ = 0, top_ = 0;
    int column_ = 0, left_ = 0;
    int labelShading_ = 0, inputShading_ = 0, parity_ = 0;
    int widths_[kMaxColumns];
    int padLeft_ = 0, padTop_ = 0, padRight_ = 0, padBottom_ = 0;
    QWidget* previous_ = nullptr;
    std::vector<QLabel*> labels_;
    std::vector<std::unique_ptr<FormCell>> cells_;
};
