#pragma once
// The modeless "QOR PDF Viewer" window that shows a PDF file beside a program's window. One
// exists at a time; the library keeps it until it is closed.

#include "pdfviewerhost.h"

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QString>

class QFrame;
class QGroupBox;

// Where flag 1 puts the window beside its owner: right of it over the rest of the work area, or
// 450 pixels wide at the work area's right edge when less than that is left; from the top of
// the work area over its height, or (flag 8) at the owner's top and height.
QRect pdfwindow_placement(const QRect& workArea, const QRect& owner, int flags);

class CPdfViewerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPdfViewerDlg(QWidget* owner = nullptr);
    ~CPdfViewerDlg() override;

    // Shows the file in a new document area, the one shown before ended; false when it did not
    // load (the area stays empty).
    bool LoadFile(const QString& file);
    // Ends the shown document and shows the empty document area; the window stays.
    void Unload();
    // Fits the document area and the viewer to the window again.
    void Refresh();

    CPdfViewerHost& Host() { return host_; }
    QFrame* DocumentWindow() const { return child_; }
    QGroupBox* DocumentArea() const { return area_; }
    const QString& File() const { return file_; }

    // The window the library keeps (null when none).
    static CPdfViewerDlg* Current();
    static void Forget();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QGroupBox* area_ = nullptr;
    QPointer<QFrame> child_;
    CPdfViewerHost host_;
    QString file_;
};
