#pragma once
// The screen size helpers: the program's main window sized to the work area of its monitor,
// exactly or by a table of standard sizes; and the developer's test window over that table.

#include <QDialog>
#include <QPointer>
#include <QRect>

#include <vector>

class CQOR_ComboBox;

struct StandardWindowSize {
    int width;
    int height;
    const char* label;
};
// The seven standard sizes, index 0 to 6.
const std::vector<StandardWindowSize>& resolution_sizes();

// The monitor (index into the monitors' rectangles) nearest to the window's rectangle taken 10
// pixels smaller on every side: the one it overlaps most, else the closest; the first (the
// primary) for an empty window rectangle.
int resolution_monitorFor(const std::vector<QRect>& monitors, const QRect& window);

// Where qor_setResolutionExact puts a window: -1 or a size not below the work area's takes the
// work area's; unless QOR_SWP_NOMOVE the window is centred in the work area (a dimension that
// fills it starts at its edge); QOR_SWP_NOSIZE keeps the current size.
QRect resolution_exactRect(const QRect& workArea, const QRect& current, int width, int height, int flags);

// qor_smartMaximize's choice: the threshold is the width of entry index 0 to 6, or index itself
// as pixels; maximised unless the threshold is below the work area's width.
bool resolution_maximizes(int workAreaWidth, int index);

// The work area of the window's monitor (of the primary one without a window).
QRect resolution_workArea(QWidget* window);

class CResolutionTestDlg : public QDialog {
    Q_OBJECT
public:
    CResolutionTestDlg(QWidget* programWindow, int selected);
    CQOR_ComboBox* list() const { return list_; }
    // Sizes the program window to the entry.
    void apply(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> program_;
    CQOR_ComboBox* list_;
};
