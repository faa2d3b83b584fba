#pragma once
// The one way a close-out run reaches the window that started it. Status lines and bars of a
// worker travel as queued signals to this object on the GUI thread, which shows them in the
// message window; a hold then pauses the worker, never the window. On the GUI thread itself
// (a close run by its dialog) they are shown at once and repainted, and a hold waits with
// events processed. A message or question of the worker is shown by the GUI thread while the
// worker waits for its answer.

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

class CloseoutChannel : public QObject {
    Q_OBJECT
public:
    // Installs the close-outs' progress sink and the message relay for the window's runs.
    explicit CloseoutChannel(QWidget* window);
    ~CloseoutChannel() override;

    // Runs the work on a worker thread; done(result) follows on the GUI thread.
    void startWorker(std::function<int()> work);
    bool running() const { return running_; }

signals:
    void statusShown(int line, const QString& text, int holdSeconds);
    void progressShown(int bar, int position);
    void rangeShown(int bar, int maximum);
    void scriptTextShown(const QString& text);
    void done(int result);

private slots:
    void applyStatus(int line, const QString& text, int holdSeconds);
    void applyProgress(int bar, int position);
    void applyRange(int bar, int maximum);
    void applyScriptText(const QString& text);

private:
    bool onGuiThread() const;
    QWidget* window_;
    bool running_ = false;
};
