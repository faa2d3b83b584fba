/*
 * Carries the progress and the messages of a close-out from the thread that runs it to the window.
 * The constructor installs a progress sink and relaying message handlers for the whole program;
 * the destructor takes them out again. Progress is sent without waiting for the window, while a
 * message blocks its caller until the answer is there. startWorker posts the result of the work
 * back to this object's thread, so that thread must be running its event loop for done to arrive.
 */
#include "closeoutchannel.h"

#include "closeoutprogress.h"
#include "msgseam.h"
#include "qorcommon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <memory>

namespace {

// Owned by the channel in force: the handlers it relays to the GUI thread, restored after.
MessageHandler g_previousMessages;
ChoiceHandler g_previousChoices;
// While this is null, a relayed message goes straight to the previous handler on the calling
// thread.
CloseoutChannel* g_channel = nullptr;

// Runs the call on the target's thread and returns its result. The thread test is needed because a
// blocking queued call to one's own thread would deadlock. The call may refer to the caller's
// locals, since the caller waits until it has run.
template <typename Result, typename Call>
Result onGui(QObject* target, Call call) {
    if (QThread::currentThread() == target->thread())
        return call();
    Result result{};
    QMetaObject::invokeMethod(target, [&] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
}

// Clicks and timers are handled during the wait, so the window's code can be entered again from
// here; 0 ms returns at once.
void waitWithEvents(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

CloseoutChannel::CloseoutChannel(QWidget* window) : QObject(window), window_(window) {
    g_channel = this;
    // Queued delivery copies the arguments, so the worker can go on without waiting for the
    // window.
    connect(this, &CloseoutChannel::statusShown, this, &CloseoutChannel::applyStatus, Qt::QueuedConnection);
    connect(this, &CloseoutChannel::progressShown, this, &CloseoutChannel::applyProgress, Qt::QueuedConnection);
    connect(this, &CloseoutChannel::rangeShown, this, &CloseoutChannel::applyRange, Qt::QueuedConnection);
    connect(this, &CloseoutChannel::scriptTextShown, this, &CloseoutChannel::applyScriptText,
            Qt::QueuedConnection);
    CloseoutProgressSink sink;
    sink.status = [this](int line, const std::string& text, int hold) {
        const QString shown = QString::fromLatin1(text.c_str());
        if (onGuiThread()) {
            applyStatus(line, shown, hold);
            waitWithEvents(closeout_holdMilliseconds(hold));
        } else {
            emit statusShown(line, shown, hold);
            closeout_hold(hold);
        }
    };
    sink.progress = [this](int bar, int position) {
        if (onGuiThread())
            applyProgress(bar, position);
        else
            emit progressShown(bar, position);
    };
    sink.range = [this](int bar, int maximum) {
        if (onGuiThread())
            applyRange(bar, maximum);
        else
            emit rangeShown(bar, maximum);
    };
    sink.scriptText = [this](const std::string& text) {
        const QString shown = QString::fromLatin1(text.c_str());
        if (onGuiThread())
            applyScriptText(shown);
        else
            emit scriptTextShown(shown);
    };
    closeout_setProgressSink(sink);
    // With no previous handler the default answer is returned, so the caller still gets a reply.
    g_previousMessages = msg_setHandler(
        MessageHandler([](const std::string& text, const std::string& caption, int buttons, int defaultAnswer) {
            MessageHandler& shown = g_previousMessages;
            auto call = [&] { return shown ? shown(text, caption, buttons, defaultAnswer) : defaultAnswer; };
            return g_channel ? onGui<int>(g_channel, call) : call();
        }));
    g_previousChoices = msg_setChoiceHandler([](const std::string& text, const std::string& caption,
                                                const std::vector<std::string>& labels, int defaultButton) {
        ChoiceHandler& shown = g_previousChoices;
        auto call = [&] { return shown ? shown(text, caption, labels, defaultButton) : defaultButton; };
        return g_channel ? onGui<int>(g_channel, call) : call();
    });
}

CloseoutChannel::~CloseoutChannel() {
    // The sink's functions hold this object's pointer, so they have to go before the object does.
    closeout_setProgressSink(CloseoutProgressSink{});
    if (g_channel == this) {
        g_channel = nullptr;
        msg_setHandler(g_previousMessages);
        msg_setChoiceHandler(g_previousChoices);
        g_previousMessages = MessageHandler();
        g_previousChoices = ChoiceHandler();
    }
}

bool CloseoutChannel::onGuiThread() const {
    return QThread::currentThread() == thread();
}

// running_ is set before the thread starts and cleared just before done is emitted, so a slot of
// done already sees running() as false. The thread object deletes itself once finished.
void CloseoutChannel::startWorker(std::function<int()> work) {
    running_ = true;
    QThread* worker = QThread::create([this, work] {
        const int result = work();
        // Posted to this object, so running_ changes on its own thread. Status signals the worker
        // emitted earlier were queued first and are shown before done.
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                running_ = false;
                emit done(result);
            },
            Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::NormalPriority);
}

void CloseoutChannel::applyStatus(int line, const QString& text, int) {
    _messagewindow_setProgressText(line, text.toLatin1().constData());
    // Without a worker the caller keeps the GUI thread busy, so the new text needs events
    // processed to be painted.
    if (onGuiThread() && !running_)
        QCoreApplication::processEvents();
}

void CloseoutChannel::applyProgress(int bar, int position) {
    _messagewindow_setProgress(bar, position);
}

void CloseoutChannel::applyRange(int bar, int maximum) {
    _messagewindow_setProgressRange(bar, 0, maximum);
}

void CloseoutChannel::applyScriptText(const QString& text) {
    // An empty text clears the script window; other text is added to what is there.
    if (text.isEmpty())
        _progresswindow_settext("");
    else
        _progresswindow_appendtext(text.toLatin1().constData());
}
