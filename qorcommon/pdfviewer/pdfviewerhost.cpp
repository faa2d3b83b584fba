/*
 * Builds a widget with a button bar above a PDF view, loads one file into it and serves its save
 * and print buttons. The PDF calls go through functions of a library opened at run time, so Start
 * has that library loaded before it makes the first of them. Start fills the viewer members only
 * once the file has loaded, and the other methods work from these. They are QPointers and turn
 * null when Qt deletes the widgets, so a window the user closed counts as not running.
 */
#include "pdfviewerhost.h"

#include "dynamiclibrary.h"
#include "msgseam.h"
#include "pdfengine.h"
#include "pdfviewerpolicy.h"
#include "sessionenvironment.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

#define QOR_PDF_FUNCTIONS(X)                                                                                 \
    X(qorpdf_newDocument)                                                                                    \
    X(qorpdf_newView)                                                                                        \
    X(qorpdf_load)                                                                                           \
    X(qorpdf_isReady)                                                                                        \
    X(qorpdf_close)                                                                                          \
    X(qorpdf_pageCount)                                                                                      \
    X(qorpdf_pagePointSize)                                                                                  \
    X(qorpdf_render)

QOR_DYNAMIC_LIBRARY(engine, "libqorpdfengine.so", DynamicLibrary::Place::Ours, QOR_PDF_FUNCTIONS)

} // namespace

// Takes lines of the form key=number, with the key at the very start of the line. A key that does
// not occur keeps its fallback, and of a repeated key the last line counts. "PrinterAccess=0"
// denies printing; text that is no number reads as 0 and denies too.
PdfViewerAccess pdfviewer_readPolicy(const char* path, PdfViewerAccess fallback) {
    std::ifstream in(path);
    if (!in)
        return fallback;
    PdfViewerAccess access = fallback;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto value = [&](const char* key, bool& out) {
            const std::string prefix = std::string(key) + "=";
            // A search limited to position 0 is a test for the prefix.
            if (line.rfind(prefix, 0) == 0)
                out = std::atoi(line.c_str() + prefix.size()) != 0;
        };
        value("DiskAccess", access.disk);
        value("PrinterAccess", access.printer);
    }
    return access;
}

CPdfViewerHost::CPdfViewerHost() = default;

// The button handlers hold this object's pointer, so the viewer must not outlive it.
CPdfViewerHost::~CPdfViewerHost() {
    Stop(1);
}

bool CPdfViewerHost::Start(QWidget* host, const char* file, const QRect* place) {
    if (viewer_)
        Stop(1);
    if (!engine().Load()) {
        msg_box("The PDF viewer cannot be loaded: " + engine().Error());
        return false;
    }
    // Bit 0x2 takes away both rights: state 3 denies, state 1 allows. The result is only the
    // fallback for what the policy file leaves open.
    const bool sessionAccess = (g_session.sessionState & 0x2) == 0;
    pdfviewer_writePolicyFile();
    const PdfViewerAccess access = pdfviewer_readPolicy(kPdfViewerPolicyFile, {sessionAccess, sessionAccess});

    host_ = host;
    file_ = QString::fromLocal8Bit(file ? file : "");

    auto* viewer = new QWidget(host);
    viewer->setObjectName("pdfViewer");
    // Without a host no parent deletes the viewer, so closing the window has to.
    if (!host) {
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->setWindowTitle(QFileInfo(file_).fileName());
    }
    auto* column = new QVBoxLayout(viewer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    auto* save = new QToolButton(viewer);
    save->setText(QObject::tr("Save a Copy..."));
    save->setObjectName("pdfSave");
    auto* print = new QToolButton(viewer);
    print->setText(QObject::tr("Print..."));
    print->setObjectName("pdfPrint");
    bar->addWidget(save);
    bar->addWidget(print);
    bar->addStretch(1);
    column->addLayout(bar);
    // The viewer is the parent of document and view, so deleting it frees both.
    QObject* document = QOR_DYNAMIC_FUNCTION(engine, qorpdf_newDocument)(viewer);
    QWidget* view = QOR_DYNAMIC_FUNCTION(engine, qorpdf_newView)(viewer, document);
    view->setObjectName("pdfView");
    column->addWidget(view, 1);
    save->setVisible(access.disk);
    print->setVisible(access.printer);
    // With the viewer as context, the connections end when it is deleted.
    QObject::connect(save, &QToolButton::clicked, viewer, [this] { saveCopy(); });
    QObject::connect(print, &QToolButton::clicked, viewer, [this] { printDocument(); });

    // The viewer members are still unset here, so on failure deleting the local viewer undoes
    // everything built above.
    const int error = QOR_DYNAMIC_FUNCTION(engine, qorpdf_load)(document, &file_);
    if (error != 0) {
        delete viewer;
        file_.clear();
        host_.clear();
        char text[1200];
        std::snprintf(text, sizeof text, "Error :%ld trying to load %s", static_cast<long>(error), file ? file : "");
        msg_box(text);
        if (host)
            host->update();
        return false;
    }
    viewer_ = viewer;
    view_ = static_cast<QPdfView*>(view);
    document_ = static_cast<QPdfDocument*>(document);
    save_ = save;
    print_ = print;
    if (host) {
        // This has to follow the assignments above, since FitToWindow does nothing until IsRunning
        // finds viewer and document.
        FitToWindow();
        viewer->show();
    } else {
        if (place)
            viewer->setGeometry(*place);
        else
            viewer->resize(640, 800);
        viewer->show();
    }
    return true;
}

// The pointers are tested first, so the engine is called only for a live document and not before a
// Start has loaded it.
bool CPdfViewerHost::IsRunning() const {
    return viewer_ && document_ && QOR_DYNAMIC_FUNCTION(engine, qorpdf_isReady)(document_) != 0;
}

// May be called again or after the user closed the window: the null viewer is then skipped and
// only the members are cleared.
void CPdfViewerHost::Stop(int /*wait*/) {
    if (viewer_) {
        if (document_)
            QOR_DYNAMIC_FUNCTION(engine, qorpdf_close)(document_);
        delete viewer_.data();
    }
    viewer_.clear();
    view_.clear();
    document_.clear();
    save_.clear();
    print_.clear();
    file_.clear();
}

// Gives 0 without a ready document. A viewer in its own window keeps its size and still gives 1.
int CPdfViewerHost::FitToWindow() {
    if (!IsRunning())
        return 0;
    if (!host_) {
        return 1;
    }
    viewer_->setGeometry(host_->contentsRect());
    return 1;
}

void CPdfViewerHost::saveCopy() {
    const QString target = QFileDialog::getSaveFileName(viewer_, QObject::tr("Save a Copy"),
                                                        QFileInfo(file_).fileName(), QObject::tr("PDF files (*.pdf)"));
    if (target.isEmpty() || target == file_)
        return;
    // QFile::copy does not overwrite, so a leftover part file must go first. Copying to
    // "a.pdf.part" leaves an existing a.pdf untouched if the copy fails.
    QFile::remove(target + ".part");
    if (!QFile::copy(file_, target + ".part")) {
        msg_box("Could not save " + target.toStdString());
        return;
    }
    // The rename does not overwrite either, so the old target is removed, but only once the copy
    // is complete.
    QFile::remove(target);
    if (!QFile::rename(target + ".part", target))
        msg_box("Could not save " + target.toStdString());
}

void CPdfViewerHost::printDocument() {
    if (!document_)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, viewer_);
    const int pages = QOR_DYNAMIC_FUNCTION(engine, qorpdf_pageCount)(document_);
    dialog.setMinMax(1, pages);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int first = 0;
    int last = pages - 1;
    // The dialog counts pages from 1, the engine from 0: pages 3 to 5 become 2 to 4. Without a
    // chosen range all pages are printed; a document with no pages gives last = -1 and the loop
    // does not run.
    if (printer.printRange() == QPrinter::PageRange) {
        first = std::max(printer.fromPage() - 1, 0);
        last = std::min(printer.toPage() - 1, last);
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        msg_box("Could not print " + file_.toStdString());
        return;
    }
    for (int page = first; page <= last; ++page) {
        // Beginning the painter has already opened the first sheet, so a new one is needed only
        // between pages.
        if (page > first)
            printer.newPage();
        const QRect area = painter.viewport();
        double width = 0, height = 0;
        QOR_DYNAMIC_FUNCTION(engine, qorpdf_pagePointSize)(document_, page, &width, &height);
        // Scales the page to the largest size that fits the sheet in printer pixels: 612 x 792
        // points on an area of 4800 x 6400 become 4800 x 6212. The page sits at the top left, and
        // the rest stays empty.
        const QSize size = QSizeF(width, height).scaled(area.size(), Qt::KeepAspectRatio).toSize();
        QImage image;
        QOR_DYNAMIC_FUNCTION(engine, qorpdf_render)(document_, page, size.width(), size.height(), &image);
        painter.drawImage(QRect(area.topLeft(), size), image);
    }
    painter.end();
}
