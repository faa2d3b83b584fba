/*
 * Prints plain text on a paged Qt device, one character at a time on a grid of columns and lines.
 * CTextPagePrinter keeps the column, the line position and the page state, and sends positions to
 * a TextPageDevice; PagedTextDevice turns them into QPainter calls. StartDocument has to come
 * first, since it selects the font and takes the measures that PrintText works with. A page opens
 * only when a character needs it, and the painter begins with the first page.
 */
#include "textpageprinter.h"

#include "ansitext.h"
#include "pdfwriter.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

struct PagedTextDevice::Painting {
    QPainter painter;
    QFont font;
    int ascent = 0;
};

PagedTextDevice::PagedTextDevice(QPagedPaintDevice* device)
    : device_(device), painting_(std::make_unique<Painting>()) {}

PagedTextDevice::~PagedTextDevice() {
    if (painting_->painter.isActive())
        painting_->painter.end();
}

int PagedTextDevice::dpiY() const {
    return device_->logicalDpiY();
}

int PagedTextDevice::pageWidth() const {
    return device_->width();
}

int PagedTextDevice::pageHeight() const {
    return device_->height();
}

TextPageDevice::FontMetrics PagedTextDevice::selectFont(const std::string& face, int height, bool bold,
                                                        bool fixedPitch) {
    QFont font(pdf_fontFamily(face));
    font.setPixelSize(height > 0 ? height : 1);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setFixedPitch(fixedPitch);
    font.setStyleHint(QFont::TypeWriter);
    // Kept as well as set on the painter, because StartDocument selects the font before any page
    // has begun the painter; startPage applies it then.
    painting_->font = font;
    if (painting_->painter.isActive())
        painting_->painter.setFont(font);
    // Measured for the device, so that heights and widths come in its units and not the screen's.
    QFontMetrics metrics(font, device_);
    painting_->ascent = metrics.ascent();
    FontMetrics m;
    m.height = metrics.height();
    m.externalLeading = metrics.leading() > 0 ? metrics.leading() : 0;
    m.averageWidth = metrics.averageCharWidth();
    return m;
}

void PagedTextDevice::startDocument(const std::string& name) {
    if (auto* printer = dynamic_cast<QPrinter*>(device_))
        printer->setDocName(QString::fromStdString(name));
    else if (auto* writer = dynamic_cast<QPdfWriter*>(device_))
        writer->setTitle(QString::fromStdString(name));
}

void PagedTextDevice::startPage() {
    if (failed_)
        return;
    QPainter& painter = painting_->painter;
    if (!painter.isActive()) {
        // The first page comes with the painting.
        if (!painter.begin(device_)) {
            failed_ = true;
            return;
        }
        // begin resets the painter to its defaults, so font and pen can only be set after it.
        painter.setFont(painting_->font);
        painter.setPen(Qt::black);
        return;
    }
    if (!device_->newPage())
        failed_ = true;
}

void PagedTextDevice::drawChar(int x, int y, char c) {
    if (!painting_->painter.isActive())
        return;
    // drawText takes the baseline, not the top of the cell: with y 150 and an ascent of 70 it is
    // 220.
    painting_->painter.drawText(QPoint(x, y + painting_->ascent), ui_fromAnsi(std::string(1, c)));
}

// Nothing to do here: newPage in startPage finishes one page and opens the next, so no blank page
// follows the last one.
void PagedTextDevice::endPage() {}

void PagedTextDevice::endDocument() {
    if (painting_->painter.isActive() && !painting_->painter.end())
        failed_ = true;
}

CTextPagePrinter::CTextPagePrinter(TextPageDevice* device) : device_(device) {}

CTextPagePrinter::~CTextPagePrinter() {
    if (documentOpen_)
        EndDocument();
}

// 11 points at 600 dpi give (6600 + 36) / 72 = 92, where a plain division would give 91. Line
// height and character width stay as they were until Measure runs.
void CTextPagePrinter::SetFontSize(int points) {
    // The character height of the size at the device's resolution, rounded as a multiply-divide.
    int height = static_cast<int>((static_cast<long long>(points) * device_->dpiY() + 36) / 72);
    metrics_ = device_->selectFont("Courier New", height, bold_ != 0, true);
    fontSize_ = points;
}

int CTextPagePrinter::StartDocument() {
    SetFontSize(11);
    std::string name = QCoreApplication::applicationName().toStdString();
    device_->startDocument(name);
    documentOpen_ = 1;
    Measure();
    y_ = topMargin_;
    return 1;
}

void CTextPagePrinter::Measure() {
    lineHeight_ = metrics_.height + metrics_.externalLeading;
    characterWidth_ = static_cast<int>(metrics_.averageWidth * 1.1);
    topMargin_ = static_cast<int>(lineHeight_ * 1.5);
    // Puts column 1 at x 0: with a character width of 60 it is 60 * 1 - 60.
    leftOrigin_ = -characterWidth_;
    pageHeight_ = device_->pageHeight();
    pageWidth_ = device_->pageWidth();
}

void CTextPagePrinter::endPage() {
    if (pageOpen_)
        device_->endPage();
    y_ = topMargin_;
    pageOpen_ = 0;
}

void CTextPagePrinter::PrintText(const char* text) {
    if (!text)
        return;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        // Only closes the page. The next one opens with the next other character, so form feeds in
        // a row make a single break.
        if (c == '\f') {
            endPage();
            continue;
        }
        // Tested when a character arrives and not after the newline, so text that ends at the foot
        // of a page opens no further page. With a page height of 1000 and a margin of 150 the last
        // line may start at 850.
        if (y_ > pageHeight_ - topMargin_)
            endPage();
        if (!pageOpen_) {
            device_->startPage();
            ++pageCount_;
            y_ = topMargin_;
            column = 1;
            pageOpen_ = 1;
        }
        if (c == '\t') {
            column += 9;
        } else if (c == '\n') {
            y_ += lineHeight_;
            column = 1;
        } else if (c == '\r') {
            column = 1;
        } else {
            device_->drawChar(characterWidth_ * column + leftOrigin_, y_, c);
            ++column;
        }
    }
}

void CTextPagePrinter::EndDocument() {
    if (pageOpen_)
        endPage();
    device_->endDocument();
    documentOpen_ = 0;
}
