#include "pdfviewerhost.h"

#include "msgseam.h"
#include "pdfviewerpolicy.h"
#include "sessionenvironment.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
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
            if (line.rfind(prefix, 0) == 0)
                out = std::atoi(line.c_str() + prefix.size()) != 0;
        };
        value("DiskAccess", access.disk);
        value("PrinterAccess", access.printer);
    }
    return access;
}

CPdfViewerHost::CPdfViewerHost() = default;

CPdfViewerHost::~CPdfViewerHost() {
    Stop(1);
}

bool CPdfViewerHost::Start(QWidget* host, const char* file, const QRect* place) {
    if (viewer_)
        Stop(1);
    const bool sessionAccess = (g_session.sessionState & 0x2) == 0;
    pdfviewer_writePolicyFile();
    const PdfViewerAccess access = pdfviewer_readPolicy(kPdfViewerPolicyFile, {sessionAccess, sessionAccess});

    host_ = host;
    file_ = QString::fromLocal8Bit(file ? file : "");

    auto* viewer = new QWidget(host);
    viewer->setObjectName("pdfViewer");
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
    auto* view = new QPdfView(viewer);
    view->setObjectName("pdfView");
    auto* document = new QPdfDocument(viewer);
    view->setDocument(document);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    column->addWidget(view, 1);
    save->setVisible(access.disk);
    print->setVisible(access.printer);
    QObject::connect(save, &QToolButton::clicked, viewer, [this] { saveCopy(); });
    QObject::connect(print, &QToolButton::clicked, viewer, [this] { printDocument(); });

    const QPdfDocument::Error error = document->load(file_);
    if (error != QPdfDocument::Error::None) {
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
    view_ = view;
    document_ = document;
    save_ = save;
    print_ = print;
    if (host) {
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

bool CPdfViewerHost::IsRunning() const {
    return viewer_ && document_ && document_->status() == QPdfDocument::Status::Ready;
}

void CPdfViewerHost::Stop(int /*wait*/) {
    if (viewer_) {
        if (document_)
            document_->close();
        delete viewer_.data();
    }
    viewer_.clear();
    view_.clear();
    document_.clear();
    save_.clear();
    print_.clear();
    file_.clear();
}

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
    QFile::remove(target + ".part");
    if (!QFile::copy(file_, target + ".part")) {
        msg_box("Could not save " + target.toStdString());
        return;
    }
    QFile::remove(target);
    if (!QFile::rename(target + ".part", target))
        msg_box("Could not save " + target.toStdString());
}

void CPdfViewerHost::printDocument() {
    if (!document_)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, viewer_);
    dialog.setMinMax(1, document_->pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    int first = 0;
    int last = document_->pageCount() - 1;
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
        if (page > first)
            printer.newPage();
        const QRect area = painter.viewport();
        const QSizeF points = document_->pagePointSize(page);
        QSize size = points.scaled(area.size(), Qt::KeepAspectRatio).toSize();
        painter.drawImage(QRect(area.topLeft(), size), document_->render(page, size));
    }
    painter.end();
}
