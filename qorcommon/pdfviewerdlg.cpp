/*
 * Keeps one modeless window that shows a PDF through a viewer host. The C functions at the end
 * find or create the window through g_window, load a file into it and report whether the host is
 * running. A load with a file name stops the host, replaces the child frame and starts the host on
 * the new frame. Closing clears g_window before the deferred delete, so the next open call builds
 * a fresh window.
 */
#include "pdfviewerdlg.h"

#include "exportframe.h"
#include "qorcommon.h"
#include "resolutiontestdlg.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>

namespace {

QPointer<CPdfViewerDlg> g_window;

constexpr int kAreaInset = 10;
constexpr int kNarrowest = 450;

} // namespace

// With a work area 1920 wide and an owner 1000 wide at x 0, 920 pixels remain, so the window
// starts at x 1000 and is 920 wide. With an owner 1600 wide only 320 remain, so it starts at 1470
// and is 450 wide. setLeft keeps the right edge and thereby changes the width, so setWidth has to
// come after it.
QRect pdfwindow_placement(const QRect& workArea, const QRect& owner, int flags) {
    QRect place;
    if (workArea.width() - owner.width() >= kNarrowest) {
        place.setLeft(owner.x() + owner.width());
        place.setWidth(workArea.width() - owner.width());
    } else {
        place.setLeft(workArea.x() + workArea.width() - kNarrowest);
        place.setWidth(kNarrowest);
    }
    if (flags & 8) {
        place.setTop(owner.top());
        place.setHeight(owner.height());
    } else {
        place.setTop(workArea.top());
        place.setHeight(workArea.height());
    }
    return place;
}

CPdfViewerDlg::CPdfViewerDlg(QWidget* owner) : QDialog(owner) {
    setWindowTitle("QOR PDF Viewer");
    setObjectName("pdfViewerWindow");
    setModal(false);
    setSizeGripEnabled(true);
    QFont face("Tahoma");
    face.setPointSize(10);
    setFont(face);
    resize(640, 800);
    area_ = new QGroupBox(this);
    area_->setObjectName("documentArea");
    area_->hide();
}

CPdfViewerDlg::~CPdfViewerDlg() {
    host_.Stop(1);
    if (g_window == this)
        g_window.clear();
}

CPdfViewerDlg* CPdfViewerDlg::Current() {
    return g_window;
}

void CPdfViewerDlg::Forget() {
    g_window.clear();
}

bool CPdfViewerDlg::LoadFile(const QString& file) {
    file_ = file;
    if (file.isEmpty())
        return false;
    Unload();
    const QRect inside = rect().adjusted(kAreaInset, kAreaInset, -kAreaInset, -kAreaInset);
    area_->setGeometry(inside);
    // Unload has just shown the empty area, which would cover the document frame stacked under it.
    area_->hide();
    child_ = new QFrame(this);
    child_->setObjectName("documentWindow");
    child_->setFrameShape(QFrame::Box);
    child_->setGeometry(inside.adjusted(1, 1, -1, -1));
    child_->stackUnder(area_);
    child_->show();
    const QByteArray path = file.toLocal8Bit();
    return host_.Start(child_, path.constData(), nullptr);
}

void CPdfViewerDlg::Unload() {
    // The host is stopped before the frame it was started on is deleted.
    host_.Stop(1);
    delete child_.data();
    child_.clear();
    area_->setGeometry(rect().adjusted(kAreaInset, kAreaInset, -kAreaInset, -kAreaInset));
    area_->show();
}

void CPdfViewerDlg::Refresh() {
    if (file_.isEmpty() || !child_)
        return;
    child_->setGeometry(rect().adjusted(kAreaInset, kAreaInset, -kAreaInset, -kAreaInset));
    if (!host_.FitToWindow())
        child_->update();
}

void CPdfViewerDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isVisible())
        Refresh();
}

void CPdfViewerDlg::closeEvent(QCloseEvent* event) {
    Unload();
    if (g_window == this)
        g_window.clear();
    // Deletion waits for the event loop, because this window is still handling its close event.
    deleteLater();
    event->accept();
}

// QDialog's own reject, which Escape triggers, would only hide the window; going through close
// lets closeEvent unload the document.
void CPdfViewerDlg::reject() {
    close();
}

extern "C" {

char qor_pdfWindow(QWidget* owner, const char* file, int flags) {
    if (!common_haveApplication())
        return 0;
    common_sessionSetUp(SetUpControlFile);
    CPdfViewerDlg* window = g_window;
    if (!window) {
        // Owned by the desktop, so that it stays when its caller's window goes.
        window = new CPdfViewerDlg(nullptr);
        g_window = window;
        window->show();
        // Only a new window is placed; one that is already open stays where the user put it.
        if ((flags & 1) && owner) {
            QWidget* top = owner->window();
            window->setGeometry(pdfwindow_placement(resolution_workArea(top), top->frameGeometry(), flags));
        }
    }
    window->LoadFile(QString::fromLocal8Bit(file ? file : ""));
    window->Refresh();
    return window->Host().IsRunning() ? 1 : 0;
}

void qor_pdfWindowClose() {
    if (CPdfViewerDlg* window = g_window)
        window->close();
}

void qor_pdfWindowUnload() {
    if (CPdfViewerDlg* window = g_window)
        window->Unload();
}

void qor_pdfWindowRefresh() {
    if (CPdfViewerDlg* window = g_window)
        window->Refresh();
}

int qor_pdfWindowIsOpen() {
    return g_window ? 1 : 0;
}

} // extern "C"
