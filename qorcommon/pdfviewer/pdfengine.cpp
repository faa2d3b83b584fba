/*
 * Passes plain C calls on to QPdfDocument and QPdfView, so that each can be looked up by an
 * unmangled name. A document comes in as a QObject pointer and is cast back before use.
 */
#include "pdfengine.h"

#include <QImage>
#include <QPdfDocument>
#include <QPdfView>
#include <QSize>
#include <QSizeF>

namespace {

// The cast is unchecked: the pointer must be one that qorpdf_newDocument returned.
QPdfDocument* asDocument(QObject* document) {
    return static_cast<QPdfDocument*>(document);
}

} // namespace

extern "C" {

QObject* qorpdf_newDocument(QObject* parent) {
    return new QPdfDocument(parent);
}

QWidget* qorpdf_newView(QWidget* parent, QObject* document) {
    auto* view = new QPdfView(parent);
    view->setDocument(asDocument(document));
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    return view;
}

// The module's value for no error is 0, which is what the caller tests for.
int qorpdf_load(QObject* document, const QString* file) {
    return static_cast<int>(asDocument(document)->load(*file));
}

// Every status but Ready, such as loading or error, gives 0.
int qorpdf_isReady(QObject* document) {
    return asDocument(document)->status() == QPdfDocument::Status::Ready ? 1 : 0;
}

void qorpdf_close(QObject* document) {
    asDocument(document)->close();
}

int qorpdf_pageCount(QObject* document) {
    return asDocument(document)->pageCount();
}

void qorpdf_pagePointSize(QObject* document, int page, double* width, double* height) {
    const QSizeF size = asDocument(document)->pagePointSize(page);
    *width = size.width();
    *height = size.height();
}

void qorpdf_render(QObject* document, int page, int width, int height, QImage* image) {
    *image = asDocument(document)->render(page, QSize(width, height));
}

} // extern "C"
