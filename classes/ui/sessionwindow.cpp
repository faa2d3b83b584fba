#include "sessionwindow.h"

#include "firstwindowmark.h"
#include "menumessage.h"
#include "printerlayer.h"
#include "resources.h"
#include "taskstatusbar.h"
#include "themecolors.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

int envNumber(const char* name) {
    const char* v = std::getenv(name);
    return v ? static_cast<int>(std::strtol(v, nullptr, 10)) : 0;
}

QScreen* screenNearest(const QPoint& p) {
    QScreen* best = QGuiApplication::primaryScreen();
    long long bestDistance = LLONG_MAX;
    for (QScreen* s : QGuiApplication::screens()) {
        QRect g = s->geometry();
        long long dx = p.x() < g.left() ? g.left() - p.x() : p.x() > g.right() ? p.x() - g.right() : 0;
        long long dy = p.y() < g.top() ? g.top() - p.y() : p.y() > g.bottom() ? p.y() - g.bottom() : 0;
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = s;
        }
    }
    return best;
}

int placeAlong(int mode, int workStart, int workSize, int size, int current) {
    switch (mode) {
    case 0:
        return workStart + (workSize - size) / 2;
    case 1:
        return workStart;
    case 2:
        return workStart + workSize - size;
    default:
        return current;
    }
}

// A green frame over the whole window: the mark of a maker-internal test server, where the
// desktop offers no caption colour of our choosing.
class TestServerFrame : public QWidget {
public:
    explicit TestServerFrame(QWidget* window) : QWidget(window) {
        setObjectName("qorTestServerFrame");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        window->installEventFilter(this);
        setGeometry(window->rect());
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(QColor(0, 255, 0), 4));
        p.drawRect(rect().adjusted(2, 2, -2, -2));
    }
};

} // namespace

void session_placeWindow(QWidget* window, int horizontalMode, int verticalMode, int width, int height) {
    if (!window)
        return;
    QPoint reference(envNumber("QORSCR_LEFT"), envNumber("QORSCR_TOP"));
    QScreen* screen = screenNearest(reference);
    if (!screen)
        return;
    QRect work = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    int w = width == -1 ? work.width() : width != 0 ? width : frame.width();
    int h = height == -1 ? work.height() : height != 0 ? height : frame.height();
    if (width != 0 || height != 0) {
        QSize extra = frame.size() - window->size();
        window->resize(w - extra.width(), h - extra.height());
    }
    window->move(placeAlong(horizontalMode, work.x(), work.width(), w, frame.x()),
                 placeAlong(verticalMode, work.y(), work.height(), h, frame.y()));
}

void session_setAppUserModelId(const std::string& id) {
    QGuiApplication::setDesktopFileName(QString::fromStdString(id));
}

bool ui_forceForeground(QWidget* window) {
    if (!window)
        return true;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    QPointer<QWidget> guarded(window);
    QTimer::singleShot(10, window, [guarded] {
        if (guarded) {
            guarded->show();
            guarded->raise();
        }
    });
    return true;
}

void SessionWindowDressing::loadLogo() {
    res_loadLogo();
}

void SessionWindowDressing::setWindowIcon(QWidget* window) {
    res_setWindowIcon(window);
}

void SessionWindowDressing::createStatusBar(QWidget* window) {
    statusbar_create(window);
}

void SessionWindowDressing::setDefaultThemeColors() {
    ui_setDefaultThemeColors();
}

void SessionWindowDressing::placeWindow(QWidget* window) {
    session_placeWindow(window, 0, 0, 0, 0);
}

void SessionWindowDressing::setAppUserModelId(const std::string& id) {
    session_setAppUserModelId(id);
}

void SessionWindowDressing::markTestServer(QWidget* window) {
    if (window && !window->findChild<QWidget*>("qorTestServerFrame", Qt::FindDirectChildrenOnly))
        new TestServerFrame(window);
}

void SessionWindowDressing::forceForeground(QWidget* window) {
    ui_forceForeground(window);
}

void SessionWindowDressing::dock(QWidget* window, long long /*dockParent*/, long long menuWindow) {
    // A window of another program cannot become our parent on this desktop: the window stays
    // on its own and the menu is told all the same, so that it counts the module as docked.
    long long handle = window ? static_cast<long long>(window->winId()) : 0;
    menumsg_post(menuWindow, WM_MODULEDOCKED, handle, getpid());
}

void SessionWindowDressing::setStatusTitle(const std::string& productTitle) {
    if (CTaskStatusBar* bar = statusbar_get())
        bar->SetPaneText(productTitle.c_str(), 3, 0);
}

void SessionWindowDressing::postModuleEnded(long long menuWindow, long long processId) {
    menumsg_post(menuWindow, WM_MODULEENDED, processId, 0);
}

void session_installWindowDressing() {
    session_markFirstWindow();
    // Never destroyed: the exit hook calls it while the process ends.
    static SessionWindowDressing* dressing = new SessionWindowDressing;
    session_setWindowSteps(dressing);
    // A program with a window prints through the print dialog and the spooler.
    report_useSpoolerPrinters();
}

int SessionWindowDressing::findWindowByTitle(const char* text, int flags) {
    return ui_findWindowByTitle(text, flags);
}
