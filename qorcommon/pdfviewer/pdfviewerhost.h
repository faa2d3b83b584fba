#pragma once
// Shows a PDF file inside a window of ours (the host) or, without a host, as a window of its own.
// The viewer keeps to the restriction policy file written before every start: in a remote-desktop
// session it neither saves nor prints.

#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QToolButton>
#include <QWidget>

// What the policy file allows the viewer; a file that cannot be read allows what the session does.
struct PdfViewerAccess {
    bool disk = true;
    bool printer = true;
};
PdfViewerAccess pdfviewer_readPolicy(const char* path, PdfViewerAccess fallback);

class CPdfViewerHost {
public:
    CPdfViewerHost();
    virtual ~CPdfViewerHost();
    CPdfViewerHost(const CPdfViewerHost&) = delete;
    CPdfViewerHost& operator=(const CPdfViewerHost&) = delete;

    // Shows the file, a shown one ended first. With a host the viewer fills it; without one it is
    // a window of its own at place (when given). A file that does not load: "Error :%ld trying to
    // load %s" with the load error and the file, and false.
    bool Start(QWidget* host, const char* file, const QRect* place);
    // A document is shown.
    bool IsRunning() const;
    // Ends the viewer; it ends at once, so wait changes nothing.
    void Stop(int wait);
    // Fills the host with the viewer; the host is repainted when nothing is shown. 1 when the
    // viewer was fitted.
    int FitToWindow();

    // What a test or a caller looks at.
    QWidget* ViewerWindow() const { return viewer_; }
    QPdfView* View() const { return view_; }
    QPdfDocument* Document() const { return document_; }
    QToolButton* SaveButton() const { return save_; }
    QToolButton* PrintButton() const { return print_; }
    const QString& File() const { return file_; }

private:
    void saveCopy();
    void printDocument();

    QPointer<QWidget> host_;
    QPointer<QWidget> viewer_;
    QPointer<QPdfView> view_;
    QPointer<QPdfDocument> document_;
    QPointer<QToolButton> save_;
    QPointer<QToolButton> print_;
    QString file_;
};
