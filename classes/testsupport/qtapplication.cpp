// One QApplication for a whole test suite. A screenshot suite (QT_QPA_PLATFORM=xcb, the xvfb
// fixture) is put on the fixture's X server, or offscreen when there is none, where its
// screenshot tests skip; every other suite runs as its environment says (offscreen).
// Every window a test shows is checked for texts it cuts (windowfit.h).
#include "screenshot.h"
#include "windowfit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <typeinfo>
#include <string>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Every top-level window a test shows is checked for texts it cuts: as it first stands shown
// (once the events after its showing ran), again once rows arrived in its lists, and when it is
// hidden with a check still owed (a test that shows and closes a dialog in one breath). It is
// judged at the size it was first shown at, so a test that shrinks it later does not make it cut.
// Qt's own windows (menus, tool tips, pop-ups, its standard dialogs) are not ours to mend, nor a
// window a test cuts on purpose, nor a bare frame a test sizes around a control it tries.
class WindowFitWatch : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide)
            return false;
        auto* window = qobject_cast<QWidget*>(object);
        if (!window || !window->isWindow() || !watched(window))
            return false;
        if (type == QEvent::Show) {
            if (!window->property(kClass).isValid()) {
                window->setProperty(kClass, QByteArray(typeid(*window).name()));
                window->setProperty(kFirstSize, window->size());
            }
            owe(window);
        } else if (window->property(kOwed).toBool() && !beingDestroyed(window)) {
            check(window);
        }
        return false;
    }

private:
    static constexpr const char* kClass = "qorWindowFitClass";
    static constexpr const char* kFirstSize = "qorWindowFitFirstSize";
    static constexpr const char* kOwed = "qorWindowFitOwed";
    static constexpr const char* kReported = "qorWindowFitReported";
    static constexpr const char* kFollowed = "qorWindowFitFollowedModel";

    static bool watched(const QWidget* window) {
        if (window->property("qorWindowFitByTest").toBool())
            return false;
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            return false;
        static const std::set<std::string> qts = {"QMessageBox",  "QFileDialog",     "QColorDialog",
                                                  "QFontDialog",  "QInputDialog",    "QProgressDialog",
                                                  "QErrorMessage", "QMenu",           "QWidget"};
        return !qts.count(window->metaObject()->className());
    }
    // A window hides as its base destructor runs, when what derived from it is gone already (its
    // dynamic type is the base's by then, with or without a meta-object of its own).
    static bool beingDestroyed(const QWidget* window) {
        return window->property(kClass).toByteArray() != typeid(*window).name();
    }
    static bool& checking() {
        static bool on = false;
        return on;
    }
    static void owe(QWidget* window) {
        // Switching tabs and sizing while checking may touch models: that is not new rows.
        if (checking() || window->property(kOwed).toBool())
            return;
        window->setProperty(kOwed, true);
        QTimer::singleShot(0, window, [shown = QPointer<QWidget>(window)] {
            if (shown && shown->isVisible() && shown->property(kOwed).toBool())
                check(shown);
        });
    }
    // Rows filled after the window was shown are judged too.
    static void followRows(QWidget* window) {
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
            QAbstractItemModel* model = view->model();
            const auto key = QVariant::fromValue(reinterpret_cast<quintptr>(model));
            if (!model || view->property(kFollowed) == key)
                continue;
            view->setProperty(kFollowed, key);
            const QPointer<QWidget> shown(window);
            auto again = [shown] {
                if (shown && shown->isVisible())
                    owe(shown);
            };
            connect(model, &QAbstractItemModel::rowsInserted, view, again);
            connect(model, &QAbstractItemModel::modelReset, view, again);
            connect(model, &QAbstractItemModel::dataChanged, view, again);
            connect(model, &QAbstractItemModel::layoutChanged, view, again);
        }
    }
    static void check(QWidget* window) {
        window->setProperty(kOwed, false);
        if (!::testing::UnitTest::GetInstance()->current_test_info())
            return;
        followRows(window);
        const QSize size = window->size();
        const QSize judged = size.expandedTo(window->property(kFirstSize).toSize());
        checking() = true;
        if (judged != size)
            window->resize(judged);
        const std::vector<std::string> found = windowFit_problems(window);
        if (judged != size)
            window->resize(size);
        checking() = false;
        QStringList reported = window->property(kReported).toStringList();
        std::string report;
        for (const std::string& line : found) {
            const QString once = QString::fromStdString(line);
            if (reported.contains(once))
                continue;
            reported << once;
            report += line + "\n";
        }
        window->setProperty(kReported, reported);
        if (!report.empty())
            ADD_FAILURE() << "the window cuts its texts:\n" << report;
    }
};

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform && std::strcmp(platform, "xcb") == 0) {
            const std::string display = testXvfbDisplay();
            if (display.empty())
                setenv("QT_QPA_PLATFORM", "offscreen", 1);
            else
                setenv("DISPLAY", display.c_str(), 1);
        }
        // The offscreen screen is the screenshot suites' 1280 x 1024, not the platform's 800 x 600,
        // which clips the windows sized for an office screen: a window is judged at its own size.
        platform = std::getenv("QT_QPA_PLATFORM");
        if (platform && std::strcmp(platform, "offscreen") == 0) {
            screenConfig_ = QDir::temp().filePath(QString("qor-offscreen-%1.json").arg(getpid()));
            QFile config(screenConfig_);
            if (config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                config.write(R"({"screens": [{"name": "offscreen", "x": 0, "y": 0, "width": 1280, "height": 1024,
                                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
                config.close();
                setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screenConfig_).toLocal8Bit().constData(), 1);
            }
        }
        static int argc = 1;
        static char* argv[] = {program_invocation_short_name, nullptr};
        app_ = new QApplication(argc, argv);
        app_->installEventFilter(&watch_);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
        if (!screenConfig_.isEmpty())
            QFile::remove(screenConfig_);
    }

private:
    QApplication* app_ = nullptr;
    QString screenConfig_;
    WindowFitWatch watch_;
};

[[maybe_unused]] ::testing::Environment* const qtApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
