#pragma once
// "Remote File Open": waits, cancellably, while the user's PC picks a file and uploads it through
// the local queue. The request runs on a worker so that the window stays responsive.

#include "localqueue.h"

#include <QDialog>

#include <memory>
#include <string>
#include <thread>

class QLineEdit;
class QPushButton;

// What the worker and the window share: the request's arguments, its result and its stop. The
// worker holds its own reference, so a window that is gone never leaves it a dangling state.
struct RemoteFileOpenRequest {
    char fileName[256] = {};
    std::string extension, title, filter;
    int maxSize = 0;
    std::string result;
    LocalQueueWait wait;
};

class CRemoteFileOpenDlg : public QDialog {
    Q_OBJECT
public:
    CRemoteFileOpenDlg(QWidget* owner, std::shared_ptr<RemoteFileOpenRequest> request);
    ~CRemoteFileOpenDlg() override;

    bool running() const { return worker_.joinable(); }
    QLineEdit* stateEdit() const { return state_; }
    QPushButton* cancelButton() const { return cancel_; }

public slots:
    void reject() override;

signals:
    void requestDone();

private:
    void startWorker();
    void stopWorker();

    std::shared_ptr<RemoteFileOpenRequest> request_;
    std::thread worker_;
    QLineEdit* state_;
    QPushButton* cancel_;
};
