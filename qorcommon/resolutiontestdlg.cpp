/*
 * Places and sizes windows by the screen they are on, and offers a small dialog for trying the
 * standard sizes on a program's window. The pure calculations take rectangles and can run without
 * a window; the C calls feed them from the real screens and apply the result. A size is named by
 * its index in one fixed table, and the index last used is kept so that the test dialog opens on
 * it. Screen lists put the primary screen first, so index 0 is also the fallback.
 */
#include "resolutiontestdlg.h"

#include "exportframe.h"
#include "qorcommon.h"

#include "combobox.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Owned by the screen size helpers: the index last used and the last work area found.
int g_lastIndex = 0;
QorRect g_lastWorkArea = {0, 0, 0, 0};

// Must keep the same order as monitorRects(), since resolution_workArea() uses an index found in
// the one list to read from the other.
std::vector<QRect> workAreas() {
    std::vector<QRect> areas;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        areas.push_back(primary->availableGeometry());
    for (QScreen* s : screens)
        if (s != primary)
            areas.push_back(s->availableGeometry());
    return areas;
}

std::vector<QRect> monitorRects() {
    std::vector<QRect> rects;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        rects.push_back(primary->geometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary)
            rects.push_back(s->geometry());
    return rects;
}

// The squared gap between two rectangles; an axis on which they overlap adds 0. With a right edge
// at 1919, a left edge at 2000 and shared rows, the result is 81 * 81 = 6561.
long long distance(const QRect& a, const QRect& b) {
    const long long dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const long long dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

// Callers pass positions in this table, so a new size belongs at the end: inserting or reordering
// would change what existing indexes mean.
const std::vector<StandardWindowSize>& resolution_sizes() {
    static const std::vector<StandardWindowSize> sizes = {
        {800, 600, "4:3"},   {1024, 768, "4:3"}, {1280, 960, "4:3"},  {1152, 768, "16:9"},
        {1280, 720, "16:9"}, {1440, 900, "16:9"}, {1920, 1080, "16:9"},
    };
    return sizes;
}

// Picks the monitor that holds the largest part of the window, else the nearest one. Equal shares
// go to the earlier monitor, and no monitors or an empty window give 0.
int resolution_monitorFor(const std::vector<QRect>& monitors, const QRect& window) {
    if (monitors.empty() || window.isEmpty())
        return 0;
    // Shrunk by 10 pixels on each side, so an edge reaching slightly onto a neighbouring monitor
    // doesn't count.
    const QRect probe = window.adjusted(10, 10, -10, -10);
    int best = -1;
    long long bestArea = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const QRect overlap = monitors[i].intersected(probe);
        const long long area = overlap.isEmpty() ? 0 : 1LL * overlap.width() * overlap.height();
        if (area > bestArea)
            bestArea = area, best = static_cast<int>(i);
    }
    if (best >= 0)
        return best;
    // Reached when the probe overlaps no monitor, or when the window is too small to leave a probe
    // after shrinking.
    best = 0;
    for (std::size_t i = 1; i < monitors.size(); ++i)
        if (distance(monitors[i], probe) < distance(monitors[static_cast<std::size_t>(best)], probe))
            best = static_cast<int>(i);
    return best;
}

// In a 1920 by 1040 work area at 0,0 a wanted 1280 by 925 lands at 320,57. A size of -1, or one as
// large as the area, becomes the area's own. With QOR_SWP_NOSIZE the current size is kept even if
// it exceeds the area, and with QOR_SWP_NOMOVE the corner stays.
QRect resolution_exactRect(const QRect& workArea, const QRect& current, int width, int height, int flags) {
    int w = width, h = height;
    if (flags & QOR_SWP_NOSIZE) {
        w = current.width();
        h = current.height();
    } else {
        if (w == -1 || w >= workArea.width())
            w = workArea.width();
        if (h == -1 || h >= workArea.height())
            h = workArea.height();
    }
    QRect placed(current.topLeft(), QSize(w, h));
    if (!(flags & QOR_SWP_NOMOVE))
        placed.moveTopLeft(QPoint(workArea.left() + (workArea.width() - w) / 2,
                                  workArea.top() + (workArea.height() - h) / 2));
    return placed;
}

bool resolution_maximizes(int workAreaWidth, int index) {
    const std::vector<StandardWindowSize>& sizes = resolution_sizes();
    // A value outside the table is itself taken as a width in pixels. Index 4 means 1280, which
    // maximizes on an area 1280 wide but not on one of 1920; 1600 is compared as 1600.
    const int threshold = index >= 0 && index < static_cast<int>(sizes.size())
                              ? sizes[static_cast<std::size_t>(index)].width
                              : index;
    return !(threshold < workAreaWidth);
}

QRect resolution_workArea(QWidget* window) {
    const std::vector<QRect> areas = workAreas();
    if (areas.empty())
        return QRect();
    // The monitor is chosen by full screen rectangles, and only then is its smaller work area
    // taken. Without a window the primary screen's is used.
    const int monitor = window ? resolution_monitorFor(monitorRects(), window->frameGeometry()) : 0;
    return areas[static_cast<std::size_t>(monitor)];
}

CResolutionTestDlg::CResolutionTestDlg(QWidget* programWindow, int selected)
    : QDialog(programWindow, Qt::Dialog), program_(programWindow) {
    setObjectName("CResolutionTestDlg");
    setWindowTitle("QOR Resolution Test");
    setModal(false);
    list_ = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    list_->setObjectName("5071");
    auto* row = new QHBoxLayout(this);
    row->addWidget(new QLabel("Resolution", this));
    row->addWidget(list_, 1);
    const std::vector<StandardWindowSize>& sizes = resolution_sizes();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%s - %d X %d", sizes[i].label, sizes[i].width, sizes[i].height);
        list_->AddItemNumber(static_cast<int>(i), text);
    }
    list_->SetValueInt(selected);
    connect(list_, &QComboBox::activated, this, [this](int item) { apply(list_->itemText(item).toInt()); });
}

void CResolutionTestDlg::apply(int index) {
    const std::vector<StandardWindowSize>& sizes = resolution_sizes();
    if (!program_ || index < 0 || index >= static_cast<int>(sizes.size()))
        return;
    const StandardWindowSize& s = sizes[static_cast<std::size_t>(index)];
    // Remembered so that the next test dialog opens with this size selected.
    g_lastIndex = index;
    // Sized once while hidden, then shown at its final size, so the desktop never shows the
    // window half-drawn.
    program_->hide();
    program_->resize(s.width, s.height - 40);
    program_->show();
    program_->resize(s.width, s.height - 35);
    // Centred on the primary screen's full rectangle, whichever screen the window was on before.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        program_->move(desktop.left() + (desktop.width() - program_->width()) / 2,
                       desktop.top() + (desktop.height() - program_->height()) / 2);
    }
    // Showing the program window can take the activation away; this brings it back so the next key
    // reaches the list.
    activateWindow();
    list_->setFocus();
}

// Enter applies the selected size again and leaves the dialog open; Escape still goes to QDialog
// and closes it.
void CResolutionTestDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        apply(list_->GetValueInt());
        return;
    }
    QDialog::keyPressEvent(event);
}

extern "C" {

QorRect* qor_getResolution(QorRect* out, QWidget* window) {
    QRect area;
    if (common_haveApplication())
        area = resolution_workArea(window);
    // Right and bottom lie one past the area, so right - left is its width. Without an application
    // or a screen all four values are 0. The result is remembered even when out is null.
    g_lastWorkArea = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    if (out)
        *out = g_lastWorkArea;
    return out;
}

int qor_setResolutionExact(QWidget* window, int width, int height, int flags) {
    if (!window || !common_haveApplication())
        return 0;
    QorRect work;
    qor_getResolution(&work, window);
    const QRect area(QPoint(work.left, work.top), QPoint(work.right - 1, work.bottom - 1));
    const QRect current(window->pos(), window->size());
    const QRect placed = resolution_exactRect(area, current, width, height, flags);
    // Hiding comes before the change and showing after it, so with both flags the window moves
    // unseen.
    if (flags & QOR_SWP_HIDEWINDOW)
        window->hide();
    window->resize(placed.size());
    window->move(placed.topLeft());
    if (flags & QOR_SWP_SHOWWINDOW)
        window->show();
    return 1;
}

void qor_setResolution(QWidget* window, int index, int flags) {
    const std::vector<StandardWindowSize>& sizes = resolution_sizes();
    if (index < 0 || index >= static_cast<int>(sizes.size()))
        return;
    g_lastIndex = index;
    const StandardWindowSize& s = sizes[static_cast<std::size_t>(index)];
    // The height is 35 less than the table's, so index 1 asks for 1024 by 733. An index outside
    // the table changes nothing.
    qor_setResolutionExact(window, s.width, s.height - 35, flags);
}

void qor_smartResolution(QWidget* window, int index, int, int flags) {
    qor_setResolution(window, index, flags);
}

// Maximizes when the chosen width would fill the work area or exceed it; otherwise the window
// returns to its normal state.
void qor_smartMaximize(QWidget* window, int index) {
    if (!window || !common_haveApplication())
        return;
    QorRect work;
    qor_getResolution(&work, window);
    if (resolution_maximizes(work.right - work.left, index))
        window->showMaximized();
    else
        window->showNormal();
}

void qorTest_resolution(QWidget* window) {
    if (!window || !common_haveApplication())
        return;
    // Lives until its owner, the program window, is destroyed.
    auto* test = new CResolutionTestDlg(window, g_lastIndex);
    // The dialog is not modal, so this returns at once and the program goes on running beside it.
    test->show();
}

} // extern "C"
