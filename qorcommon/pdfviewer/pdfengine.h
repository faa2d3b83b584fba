#pragma once
// The calls the viewer makes of Qt's PDF module, in a small library of their own that the viewer
// opens when it first shows a document: Qt's PDF module (and the network module under it) is
// then loaded only by a program that shows a PDF, not by every program at its start. The
// document and the view travel as their Qt base types.

class QImage;
class QObject;
class QString;
class QWidget;

extern "C" {
// A document with parent as its owner.
QObject* qorpdf_newDocument(QObject* parent);
// A view of the document in parent, all pages one under the other, fitted to the width.
QWidget* qorpdf_newView(QWidget* parent, QObject* document);
// Loads the file: 0, else the module's load error.
int qorpdf_load(QObject* document, const QString* file);
// 1 when the document is loaded and shown.
int qorpdf_isReady(QObject* document);
void qorpdf_close(QObject* document);
int qorpdf_pageCount(QObject* document);
void qorpdf_pagePointSize(QObject* document, int page, double* width, double* height);
// The page drawn at the size in pixels into image.
void qorpdf_render(QObject* document, int page, int width, int height, QImage* image);
}
