/*
 * Prints through the spooler in two ways: raw bytes sent to a named device, or text laid out in
 * pages on a printer chosen in a dialog. A page job needs choosePrinter first, as pageStart draws
 * on the printer made there; then come the writes and pageEnd. Raw jobs need only the device name.
 * Starting and ending calls clear the shared error text before they try.
 */
#include "printerlayer.h"

#include <QApplication>
#include <QPrintDialog>

bool printer_showPrintDialog(QPrinter& printer) {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted;
}

SpoolerPrinterLayer::SpoolerPrinterLayer() : chooser_(printer_showPrintDialog) {}

SpoolerPrinterLayer::~SpoolerPrinterLayer() = default;

bool SpoolerPrinterLayer::choosePrinter(std::string& device, std::string& port) {
    // Both go before the printer they draw on is replaced, the pages before their device.
    pages_.reset();
    device_.reset();
    // A fresh printer carries the default printer's settings into the dialog.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // After a cancel, device and port keep the caller's values.
    if (!chooser_(*printer_))
        return false;
    device = printer_->printerName().toStdString();
    port = printspool_printerPort(device);
    return true;
}

bool SpoolerPrinterLayer::rawStart(const std::string& device) {
    error_.clear();
    if (!raw_.start(device, "QOR Document")) {
        error_ = raw_.error();
        return false;
    }
    return true;
}

void SpoolerPrinterLayer::rawWrite(const char* bytes, std::size_t size) {
    raw_.write(bytes, size);
}

bool SpoolerPrinterLayer::rawEnd() {
    error_.clear();
    if (!raw_.finish()) {
        error_ = raw_.error();
        return false;
    }
    return true;
}

bool SpoolerPrinterLayer::pageStart() {
    error_.clear();
    if (!printer_ || !printer_->isValid()) {
        error_ = "The printer is not available.";
        return false;
    }
    device_ = std::make_unique<PagedTextDevice>(printer_.get());
    pages_ = std::make_unique<CTextPagePrinter>(device_.get());
    pages_->StartDocument();
    return true;
}

void SpoolerPrinterLayer::pageWrite(const char* text) {
    // Outside a page job the text is dropped.
    if (pages_)
        pages_->PrintText(text);
}

void SpoolerPrinterLayer::pageSetColumn(int column) {
    if (pages_)
        pages_->column = column;
}

void SpoolerPrinterLayer::pageSetFontSize(int points) {
    if (!pages_)
        return;
    pages_->SetFontSize(points);
    // Measured again because the text's dimensions change with the font size.
    pages_->Measure();
}

bool SpoolerPrinterLayer::pageEnd() {
    error_.clear();
    // Without a started job the result is false with an empty error text.
    if (!pages_)
        return false;
    pages_->EndDocument();
    // Read after EndDocument, so that a failure while finishing counts, and before the device is
    // released.
    bool ok = !device_->failed();
    if (!ok)
        error_ = "The printer did not take the pages.";
    pages_.reset();
    device_.reset();
    return ok;
}

// The layer is made on the first call; later calls register the same one.
void report_useSpoolerPrinters() {
    // Owned here for the life of the program; the print job only points at it.
    static SpoolerPrinterLayer layer;
    report_setPrinterLayer(&layer);
}
