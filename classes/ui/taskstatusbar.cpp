/*
 * Draws and runs the five-pane bar at the bottom of a main window. statusbar_create makes the bar,
 * registers it in programBar and fills its first texts; later layouts reach it through that
 * pointer, either by a direct call or by the bar's filter on its window's resize events. Part
 * edges set by the layout decide both what is painted and which pane a click hits. A click on pane
 * 1 reads the task list from a file into tasks_, and the menu built from it refers back to those
 * entries by command number.
 */
#include "taskstatusbar.h"

#include "ansitext.h"
#include "filetext.h"
#include "help.h"
#include "menumessage.h"
#include "msgseam.h"
#include "processwindows.h"
#include "resources.h"
#include "sessionenvironment.h"
#include "statusbarparts.h"
#include "themecolors.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Owned by the main window it lives on; this is the program's one reference to it.
QPointer<CTaskStatusBar>& programBar() {
    // The QPointer turns null when the window destroys the bar, so statusbar_get then returns null
    // and statusbar_layout does nothing.
    static QPointer<CTaskStatusBar> bar;
    return bar;
}

// How long the task button waits for the menu to write the task list.
constexpr int kTaskListWaitMs = 2000;

} // namespace

CTaskStatusBar::CTaskStatusBar(QWidget* window) : QWidget(window) {
    setObjectName("qorStatusBar");
    setProperty("controlId", kId);
    if (window)
        window->installEventFilter(this);
}

void CTaskStatusBar::SetPaneText(const char* text, int pane, int /*style*/) {
    // There are eleven text slots but only the first five are painted; text for panes 5 to 10 is
    // merely stored for paneText.
    if (pane < 0 || pane >= static_cast<int>(texts_.size()))
        return;
    texts_[static_cast<std::size_t>(pane)] = ui_fromAnsi(text ? text : "");
    update();
}

QString CTaskStatusBar::paneText(int pane) const {
    return pane >= 0 && pane < static_cast<int>(texts_.size()) ? texts_[static_cast<std::size_t>(pane)]
                                                               : QString();
}

void CTaskStatusBar::setPaneIcon(int pane, const QIcon& icon) {
    if (pane >= 0 && pane < kPanes) {
        icons_[static_cast<std::size_t>(pane)] = icon;
        update();
    }
}

QIcon CTaskStatusBar::paneIcon(int pane) const {
    return pane >= 0 && pane < kPanes ? icons_[static_cast<std::size_t>(pane)] : QIcon();
}

void CTaskStatusBar::setPartEdges(const std::array<int, kPanes>& edges) {
    edges_ = edges;
    update();
}

// Pane 0 starts at 0 and the last pane runs to the bar's full width, whatever its stored edge.
// With edges 60 and 130, pane 1 covers x 60 to 129. Equal or falling edges give width 0, which
// hides the pane and takes no clicks. The pane must be 0 to 4, as the index is not checked.
QRect CTaskStatusBar::partRect(int pane) const {
    int left = pane == 0 ? 0 : edges_[static_cast<std::size_t>(pane - 1)];
    int right = pane == kPanes - 1 ? width() : edges_[static_cast<std::size_t>(pane)];
    return QRect(left, 0, std::max(0, right - left), height());
}

void CTaskStatusBar::mousePressEvent(QMouseEvent* event) {
    if (!clickable_ || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    QPoint at = event->position().toPoint();
    if (partRect(0).contains(at))
        help_show();
    else if (partRect(1).contains(at))
        ShowTaskMenu();
}

void CTaskStatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    bool themed = ui_themesLoaded();
    if (themed)
        ui_fillGradient(&p, 0, 0, width(), height(), ui_themeColor("statusBarBG"),
                        ui_themeColor("statusBarBG2"));
    else
        p.fillRect(rect(), palette().window());
    p.setPen(themed ? QColor(Qt::white) : palette().windowText().color());
    for (int pane = 0; pane < kPanes; ++pane) {
        QRect r = partRect(pane);
        if (r.width() <= 0)
            continue;
        QRect inner = r.adjusted(3, 0, -3, 0);
        const QIcon& icon = icons_[static_cast<std::size_t>(pane)];
        if (!icon.isNull()) {
            icon.paint(&p, QRect(inner.left(), (height() - 16) / 2, 16, 16));
            // The 16-pixel icon and a 4-pixel gap: in a pane starting at x 100 the icon is at 103
            // and the text at 123.
            inner.setLeft(inner.left() + 20);
        }
        p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   texts_[static_cast<std::size_t>(pane)]);
        if (pane < kPanes - 1)
            p.drawLine(r.right(), 3, r.right(), height() - 4);
    }
}

// Qt has already given the window its new size when the resize event arrives, so rect() is
// current. Returning false lets the window handle the event as well.
bool CTaskStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize && programBar() == this)
        statusbar_layout(parentWidget()->rect());
    return false;
}

void CTaskStatusBar::ShowTaskMenu() {
    // The request has to come before the file is opened, because the menu writes the list in
    // answer to it.
    menumsg_send(g_session.menuWindow, WM_TASKLISTREQUEST, 0, 0, kTaskListWaitMs);
    char name[32];
    std::snprintf(name, sizeof name, "clist.%d", g_session.userId);
    std::FILE* f = std::fopen(name, "re");
    if (!f) {
        msg_box("Could not find task list");
        return;
    }
    taskCount_ = 0;
    std::string line;
    const long long self = getpid();
    while (taskCount_ < kMaxTasks && file_getLine(line, f) == 0) {
        std::size_t bar = line.find('|');
        if (bar == std::string::npos)
            continue;
        Task& t = tasks_[static_cast<std::size_t>(taskCount_)];
        // Only the first bar separates, so "4711|Pay|May" gives process 4711 and the title
        // "Pay|May". Titles are cut at 60 bytes before conversion, and a line ending in the bar
        // gives an empty title.
        t.title = ui_fromAnsi(line.substr(bar + 1, kTitleMax));
        t.processId = std::strtoll(line.substr(0, bar).c_str(), nullptr, 10);
        // The program's own line is overwritten by the next one.
        if (t.processId != self)
            ++taskCount_;
    }
    std::fclose(f);

    if (!menu_)
        menu_ = new QMenu(this);
    // The menu is reused; clearing it deletes the old actions and their connections with them.
    menu_->clear();
    for (int i = 0; i < taskCount_; ++i) {
        QAction* a = menu_->addAction(tasks_[static_cast<std::size_t>(i)].title);
        int id = kFirstTaskCommand + i;
        connect(a, &QAction::triggered, this, [this, id] { OnTaskCommand(id); });
    }
    QPoint paneTop = mapToGlobal(QPoint(partRect(1).left(), 0));
    // popup returns at once, so the tasks stay in members until a choice is made. The menu is
    // raised 18 pixels per entry: five tasks put its top 90 pixels above the bar.
    menu_->popup(QPoint(paneTop.x(), paneTop.y() - taskCount_ * 18));
}

void CTaskStatusBar::OnTaskCommand(int id) {
    // Undoes the numbering of ShowTaskMenu: command 6202 is the task at index 2. Numbers outside
    // the current list are refused before tasks_ is indexed.
    int i = id - kFirstTaskCommand;
    if (i < 0 || i >= taskCount_) {
        msg_box("Unknown Task");
        return;
    }
    // The task's own windows come forward through the window manager.
    const Task& t = tasks_[static_cast<std::size_t>(i)];
    if (!ui_activateProcessWindows(static_cast<pid_t>(t.processId)))
        msg_box("The task " + t.title.toStdString() + " shows no window on this desktop to bring forward",
                "Tasks");
}

void statusbar_create(QWidget* window) {
    if (!window)
        return;
    auto* bar = new CTaskStatusBar(window);
    // Must precede statusbar_layout, which finds the bar through this pointer and would otherwise
    // place nothing.
    programBar() = bar;
    g_session.statusBarPresent = 1;
    statusbar_layout(window->rect());
    bar->show();

    char user[512];
    std::snprintf(user, sizeof user, "User: %s", g_session.user.c_str());
    bar->SetPaneText(user, 4, 0);
    if (g_session.helpPane) {
        bar->setPaneIcon(0, res_loadIcon("help.ico", 16));
        bar->SetPaneText("Help", 0, 0);
    }
    bar->setPaneIcon(1, res_loadIcon("task.ico", 16));
    bar->SetPaneText("Tasks", 1, 0);
}

void statusbar_layout(const QRect& windowRect) {
    CTaskStatusBar* bar = programBar();
    if (!bar)
        return;
    bar->setGeometry(windowRect.x(), windowRect.y() + windowRect.height() - kStatusBarHeight,
                     windowRect.width(), kStatusBarHeight);
    bar->setPartEdges(
        statusbar_partEdges(0, windowRect.width(), g_session.helpPane != 0, g_session.payAlone != 0));
}

CTaskStatusBar* statusbar_get() {
    return programBar();
}

// Makes a bar separate from the program's one: statusbar_get does not return it and
// statusbar_layout does not move it. It covers the bottom strip of the anchor's area and is placed
// once, here.
QStatusBar* dialog_addStatusBar(QWidget* parent, QWidget* anchor) {
    if (!parent || !anchor)
        return nullptr;
    auto* bar = new QStatusBar(parent);
    bar->setObjectName("qorStatusBar");
    bar->setProperty("controlId", CTaskStatusBar::kId);
    bar->setSizeGripEnabled(false);
    QRect area = anchor->geometry();
    // An anchor's geometry is relative to its own parent, so a deeper one is mapped first; mapTo
    // needs parent to be among its ancestors. Passing the parent itself as anchor gives its own
    // area from (0, 0).
    if (anchor->parentWidget() != parent)
        area.moveTopLeft(anchor->mapTo(parent, QPoint(0, 0)));
    bar->setGeometry(area.x(), area.y() + area.height() - kStatusBarHeight, area.width(), kStatusBarHeight);
    bar->show();
    return bar;
}
