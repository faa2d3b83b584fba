#pragma once
// The printers of a print job: the platform's print dialog, raw documents on the spooler and
// the text page printer on the chosen printer.

#include "printspool.h"
#include "report.h"
#include "textpageprinter.h"

#include <QPrinter>
#include <functional>
#include <memory>

class SpoolerPrinterLayer : public ReportPrinterLayer {
public:
    // Shows the dialog for the printer, loaded with the default printer's settings; false when
    // the user cancelled. Tests put a scripted one in place of the print dialog.
    using Chooser = std::function<bool(QPrinter& printer)>;

    SpoolerPrinterLayer();
    ~SpoolerPrinterLayer() override;
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    bool choosePrinter(std::string& device, std::string& port) override;
    bool rawStart(const std::string& device) override;
    void rawWrite(const char* bytes, std::size_t size) override;
    bool rawEnd() override;
    bool pageStart() override;
    void pageWrite(const char* text) override;
    void pageSetColumn(int column) override;
    void pageSetFontSize(int points) override;
    bool pageEnd() override;
    std::string lastError() const override { return error_; }

private:
    Chooser chooser_;
    std::unique_ptr<QPrinter> printer_;
    RawPrintJob raw_;
    std::unique_ptr<PagedTextDevice> device_;
    std::unique_ptr<CTextPagePrinter> pages_;
    std::string error_;
};

// The platform's print dialog: no selection, no page numbers, no print to file; the printer's
// own copies and collation.
bool printer_showPrintDialog(QPrinter& printer);

// Makes this program's print jobs print through the spooler (once, at program start).
void report_useSpoolerPrinters();
