/*
 * Runs a blocking file request on a worker thread while a modal dialog offers Cancel. A timer
 * starts the worker, which puts its result into the shared request and signals the window, and
 * that signal accepts the dialog. Cancelling and destruction both stop the request and join the
 * thread, so the request's fields are read only after the worker has ended.
 */
#include "remotefileopendlg.h"

#include "exportframe.h"
#include "msgseam.h"
#include "qorcommon.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

namespace {

void showUploadState(const char* text) {
    _messagewindow_settext(text);
}

} // namespace

CRemoteFileOpenDlg::CRemoteFileOpenDlg(QWidget* owner, std::shared_ptr<RemoteFileOpenRequest> request)
    : QDialog(owner), request_(std::move(request)) {
    setWindowTitle("Remote File Open");
    setFont(QFont("Tahoma", 10));
    state_ = new QLineEdit(this);
    state_->setObjectName("state");
    state_->setAlignment(Qt::AlignCenter);
    state_->setEnabled(false);
    state_->setText("Waiting for user...");
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("cancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(state_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel_);
    row->addStretch();
    layout->addLayout(row);
    resize(320, 100);
    connect(cancel_, &QPushButton::clicked, this, &CRemoteFileOpenDlg::reject);
    // The worker's end reaches the window on its own thread, queued.
    connect(this, &CRemoteFileOpenDlg::requestDone, this, &QDialog::accept, Qt::QueuedConnection);
    // Fires only once exec() runs the event loop, so the window gets a chance to appear before the
    // request begins.
    QTimer::singleShot(300, this, &CRemoteFileOpenDlg::startWorker);
}

CRemoteFileOpenDlg::~CRemoteFileOpenDlg() {
    stopWorker();
}

void CRemoteFileOpenDlg::startWorker() {
    // joinable() stays true after the thread's function has returned, until the join, so one
    // dialog never starts two workers.
    if (worker_.joinable() || result() != 0)
        return;
    std::shared_ptr<RemoteFileOpenRequest> request = request_;
    request->wait.status = showUploadState;
    // The lambda holds its own reference to the request. It also uses the dialog itself, which is
    // valid because the destructor joins the thread first.
    worker_ = std::thread([request, this] {
        request->result = localq_requestFileOpen(request->fileName, request->extension.c_str(),
                                                 request->title.c_str(), request->filter.c_str(),
                                                 request->maxSize, &request->wait);
        // A stopped request does not signal, so a cancelled dialog isn't accepted by its worker.
        if (!request->wait.stopped())
            emit requestDone();
    });
}

// The stop has to come before the join, or the join would wait for the user's upload. A second
// call, as when the destructor follows reject(), finds nothing left to join.
void CRemoteFileOpenDlg::stopWorker() {
    request_->wait.stop();
    if (worker_.joinable())
        worker_.join();
}

void CRemoteFileOpenDlg::reject() {
    // Before the worker has started, Cancel closes the window without asking.
    if (running() && !request_->wait.stopped()) {
        if (msg_box("Server has not received file from Remote User\n\nAre you sure you want to cancel ?",
                    "Confirm Cancel", MsgYesNo, AnswerNo) != AnswerYes)
            return;
    }
    stopWorker();
    QDialog::reject();
}

// The returned text stays valid until the next call, which clears it. It is empty after a cancel
// or without an application. fileName is read and, on acceptance, written back, so its buffer must
// have room for up to 256 bytes.
extern "C" const char* qor_remoteFileOpenDlg(char* fileName, const char* extension, const char* title,
                                             const char* filter, int maxSize) {
    static std::string result;
    result.clear();
    common_sessionSetUp(SetUpControlFile | SetUpInstallFacts);
    if (!common_haveApplication())
        return result.c_str();
    auto request = std::make_shared<RemoteFileOpenRequest>();
    if (fileName)
        std::snprintf(request->fileName, sizeof request->fileName, "%s", fileName);
    request->extension = extension ? extension : "";
    request->title = title ? title : "";
    request->filter = filter ? filter : "";
    request->maxSize = maxSize;
    bool accepted = false;
    {
        CRemoteFileOpenDlg dialog(QApplication::activeWindow(), request);
        accepted = dialog.exec() == QDialog::Accepted;
    } // the worker is joined here
    if (!accepted)
        return result.c_str();
    result = request->result;
    if (fileName)
        std::strcpy(fileName, request->fileName);
    return result.c_str();
}
