// One QApplication for a whole test suite. A screenshot suite (QT_QPA_PLATFORM=xcb, the xvfb
// fixture) is put on the fixture's X server, or offscreen when there is none, where its
// screenshot tests skip; every other suite runs as its environment says (offscreen).
// Every window of ours that a test shows is checked once for texts it cuts (windowfit.h).
#include "screenshot.h"
#include "windowfit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A window is checked as it first stands shown: once the events after its showing ran, or when
// it is hidden before they could (a test that shows and closes a dialog in one breath).
class WindowFitWatch : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto* window = qobject_cast<QWidget*>(object);
        if (!window || !window->isWindow() || !ours(window) || window->property(kChecked).toBool())
            return false;
        if (event->type() == QEvent::Hide)
            check(window);
        else
            QTimer::singleShot(0, window, [this, shown = QPointer<QWidget>(window)] {
                if (shown && shown->isVisible())
                    check(shown);
            });
        return false;
    }

private:
    static constexpr const char* kChecked = "qorWindowFitChecked";

    // Qt's own windows (menus, tool tips, its standard dialogs, a test's bare frame) are not ours
    // to mend. A program whose window is a bare dialog is checked by its screenshot test.
    static bool ours(const QWidget* window) {
        const Qt::WindowType type = window->windowType();
        return window->metaObject()->className()[0] != 'Q' && type != Qt::Popup && type != Qt::ToolTip &&
               type != Qt::SplashScreen;
    }
    static void check(QWidget* window) {
        if (window->property(kChecked).toBool() || !::testing::UnitTest::GetInstance()->current_test_info())
            return;
        window->setProperty(kChecked, true);
        const std::string report = windowFit_report(window);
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
        static int argc = 1;
        static char* argv[] = {program_invocation_short_name, nullptr};
        app_ = new QApplication(argc, argv);
        app_->installEventFilter(&watch_);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
    WindowFitWatch watch_;
};

[[maybe_unused]] ::testing::Environment* const qtApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
