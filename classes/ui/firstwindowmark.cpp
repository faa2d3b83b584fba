/*
 * Records when the first window appears, as a nanosecond count in the file an environment variable
 * names. An event filter on the application waits for the first Show of a window, queues one write
 * behind the pending events, and is removed after that write.
 */
#include "firstwindowmark.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

class FirstWindowMark : public QObject {
public:
    explicit FirstWindowMark(std::string file) : m_file(std::move(file)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_done && event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            // Set at once, so a second window shown before the timer fires queues no second write.
            m_done = true;
            // After the events already queued, the window's first paint among them.
            QTimer::singleShot(0, this, [this] { write(); });
        }
        return false;
    }

private:
    void write() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Written under another name and then renamed, so a reader waiting for the final name does
        // not find a half-written file.
        const std::string part = m_file + ".part";
        if (FILE* f = std::fopen(part.c_str(), "w")) {
            std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fclose(f);
            std::rename(part.c_str(), m_file.c_str());
        }
        qApp->removeEventFilter(this);
    }

    std::string m_file;
    bool m_done = false;
};

} // namespace

void session_markFirstWindow() {
    const char* file = std::getenv("QOR_BENCH_SHOWN");
    if (!file || !*file || !qApp)
        return;
    static FirstWindowMark* mark = new FirstWindowMark(file);
    qApp->installEventFilter(mark);
}
