#include "pdfwriter.h"

#include "ansitext.h"
#include "layoutfile.h"
#include "msgseam.h"
#include "pdfdirectdocument.h"
#include "pdffontprogram.h"
#include "textcase.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QHash>
#include <QRawFont>
#include <cmath>
#include <cstdio>

namespace {

void reportUnwritable(const std::string& path) {
    msg_box("Could not write PDF " + path, "PDF");
}

// The printable characters of a line of report text: escape sequences of the printer are
// left out, a carriage return starts the line again (later characters overwrite), a tab goes
// to the next multiple of 8. Without overstriking, carriage returns and tabs are left out too.
std::string printableLine(const std::string& line, bool overstrike = true) {
    std::string out;
    std::size_t column = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == 0x1B) {
            // ESC and one character, or ESC, a group character and parameters up to the
            // upper-case letter that ends them.
            if (i + 1 < line.size() && line[i + 1] >= '!' && line[i + 1] <= '/') {
                i += 2;
                while (i < line.size() && !(line[i] >= '@' && line[i] <= '^'))
                    ++i;
            } else {
                ++i;
            }
            continue;
        }
        if (c == '\r' && overstrike) {
            column = 0;
            continue;
        }
        if (c == '\t' && overstrike) {
            std::size_t next = (column / 8 + 1) * 8;
            while (column < next) {
                if (column >= out.size())
                    out.push_back(' ');
                ++column;
            }
            continue;
        }
        if (c < 0x20 || c == 0x7F)
            continue;
        if (column < out.size())
            out[column] = static_cast<char>(c);
        else
            out.push_back(static_cast<char>(c));
        ++column;
    }
    return out;
}

// A font's raw fonts, made once per font: setting up a size runs the font's own programs in
// FreeType, which per line of text was most of the cost of a page of stubs. Each thread keeps its
// own (raw fonts are not shared across threads); they live to the end of the process, as the
// application's fonts do.
struct RawFonts {
    QRawFont atSize;  // for drawing, one unit of the page being one point
    QRawFont atUnits; // for exact advances, in the font's own units
    double units = 0;
};

const RawFonts& rawFontsOf(const QFont& font) {
    static thread_local auto* cache = new QHash<QString, RawFonts>;
    const QString key = font.key();
    auto it = cache->find(key);
    if (it == cache->end()) {
        RawFonts r;
        QRawFont raw = QRawFont::fromFont(font);
        if (raw.isValid()) {
            r.units = raw.unitsPerEm();
            r.atUnits = raw;
            r.atUnits.setPixelSize(r.units);
            r.atSize = raw;
            r.atSize.setPixelSize(font.pointSizeF());
        }
        it = cache->insert(key, r);
    }
    return *it;
}

// The design advances of a text in a font, in points (the advances the painter would use are
// rounded to 1/64 of a unit of the page, and the columns of fixed-pitch text would drift); raw
// comes back at the text's size. Empty when the font has no raw form.
QList<double> designAdvances(const QFont& font, const QString& text, QRawFont& raw, QList<quint32>& glyphs) {
    QList<double> out;
    const RawFonts& fonts = rawFontsOf(font);
    if (!fonts.atUnits.isValid())
        return out;
    const double size = font.pointSizeF();
    glyphs = fonts.atUnits.glyphIndexesForString(text);
    for (const QPointF& advance : fonts.atUnits.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics))
        out.append(advance.x() * size / fonts.units);
    raw = fonts.atSize;
    return out;
}

// Draws a line of text with its baseline at (x, y), each glyph placed by the font's design
// advance: the advances the painter would use are rounded to 1/64 of a unit of the page,
// and the columns of fixed-pitch text would drift.
void drawTextLine(QPainter& painter, double x, double y, const QString& text) {
    QRawFont raw;
    QList<quint32> glyphs;
    QList<double> advances = designAdvances(painter.font(), text, raw, glyphs);
    if (advances.isEmpty()) {
        painter.drawText(QPointF(x, y), text);
        return;
    }
    QList<QPointF> positions;
    double at = 0;
    for (double advance : advances) {
        positions.append(QPointF(at, 0));
        at += advance;
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(x, y), run);
}

QFont styledFont(const PdfTextStyle& style) {
    QFont font(pdf_fontFamily(style.face));
    font.setPointSizeF(style.size > 0 ? style.size : 10);
    font.setStyleHint(pdf_fontFamily(style.face) == "Liberation Mono" ? QFont::TypeWriter : QFont::SansSerif);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setKerning(false);
    return font;
}

// A device of 72 dots an inch, for the metrics of a font as the PDF draws it when no painter
// stands between (one unit of the page is one point).
const QImage& pointDevice() {
    static thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

} // namespace

PdfPoint print_toPdfPoints(int y, int x) {
    return {std::trunc(x / 4.2) + 20, std::trunc(y / 4.1) + 20};
}

double print_toPdfLength(int dots, int direction) {
    return std::trunc(dots / (direction == 0 ? 4.2 : 4.1));
}

QString pdf_fontFamily(const std::string& face) {
    QString name = QString::fromStdString(face).trimmed();
    QString lower = text_lowerQt(name);
    if (lower == "courier" || lower == "courier new")
        return "Liberation Mono";
    if (lower == "arial")
        return "Liberation Sans";
    return name;
}

CPdfWriter::CPdfWriter() = default;

CPdfWriter::~CPdfWriter() {
    if (open_)
        Close();
}

int CPdfWriter::Open(const char* pdfPath, int option) {
    (void)option;
    if (open_)
        Close();
    file_ = pdfPath ? pdfPath : "";
    failed_ = false;
    pageCount_ = 0;
    scalePercent_ = 100;
    colour_ = Qt::black;
    lineWidth_ = 1;
    path_ = QPainterPath();
    directUnsupported_ = false;
    if (directWanted_) {
        direct_ = std::make_unique<CPdfDirectDocument>();
        if (!direct_->Open(file_,
                           QFileInfo(QString::fromStdString(file_)).completeBaseName().toStdString())) {
            direct_.reset();
            reportUnwritable(file_);
            return 1;
        }
        open_ = true;
        return 0;
    }
    // The file is made now, so that a folder that cannot take it is reported before anything
    // is drawn.
    QFile probe(QString::fromStdString(file_));
    if (file_.empty() || !probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        reportUnwritable(file_);
        return 1;
    }
    probe.close();
    writer_ = std::make_unique<QPdfWriter>(QString::fromStdString(file_));
    writer_->setResolution(72); // one unit of the painter is one point
    writer_->setPageLayout(QPageLayout(QPageSize(QSizeF(kPdfPageWidth, kPdfPageHeight), QPageSize::Point),
                                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    writer_->setTitle(QFileInfo(QString::fromStdString(file_)).completeBaseName());
    writer_->setCreator("Tessaly Data");
    open_ = true;
    return 0;
}

bool CPdfWriter::ensurePage() {
    if (!open_ || failed_)
        return false;
    if (direct_) {
        if (direct_->PageCount() == 0) {
            direct_->NewPage();
            applyScale();
            ApplyFont();
        }
        return true;
    }
    if (painter_)
        return true;
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get())) {
        painter_.reset();
        failed_ = true;
        return false;
    }
    applyScale();
    ApplyFont();
    return true;
}

void CPdfWriter::applyScale() {
    if (direct_) {
        direct_->SetScale(scalePercent_ / 100.0);
        return;
    }
    painter_->resetTransform();
    if (scalePercent_ != 100)
        painter_->scale(scalePercent_ / 100.0, scalePercent_ / 100.0);
}

void CPdfWriter::NewPage() {
    if (!ensurePage())
        return;
    if (pageCount_ > 0) {
        Stroke();
        if (direct_)
            direct_->NewPage();
        else
            writer_->newPage();
        applyScale();
    }
    ++pageCount_;
    ApplyFont();
}

void CPdfWriter::SetFont(const char* name, int size) {
    fontName_ = std::string(name ? name : "").substr(0, 31);
    fontSize_ = size;
    ApplyFont();
}

void CPdfWriter::SetFontSize(int size) {
    fontSize_ = size;
    ApplyFont();
}

void CPdfWriter::ApplyFont() {
    useFont(fontName_, fontSize_);
}

void CPdfWriter::useFont(const std::string& face, double size, bool bold, bool italic) {
    if (!painter_ && !direct_)
        return;
    QFont font(pdf_fontFamily(face));
    font.setPointSizeF(size > 0 ? size : 10);
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleHint(pdf_fontFamily(face) == "Liberation Mono" ? QFont::TypeWriter : QFont::SansSerif);
    font.setKerning(false);
    font_ = font;
    if (painter_)
        painter_->setFont(font);
}

double CPdfWriter::ascent() const {
    return painter_ ? QFontMetricsF(painter_->font()).ascent()
                    : QFontMetricsF(font_, &pointDevice()).ascent();
}

bool CPdfWriter::unsupportedDirect() {
    if (direct_)
        directUnsupported_ = true;
    return directUnsupported_;
}

void CPdfWriter::drawText(double x, double y, const QString& text) {
    if (!direct_) {
        drawTextLine(*painter_, x, y, text);
        return;
    }
    const PdfFontProgram* program = PdfFontProgram::of(font_);
    if (!program) {
        directUnsupported_ = true;
        return;
    }
    direct_->Text(*program, font_.pointSizeF(), x, y, text, colour_);
}

void CPdfWriter::TextOut(double x, double y, const char* text) {
    if (!text || !ensurePage())
        return;
    if (painter_)
        painter_->setPen(colour_);
    drawText(x, y, ui_fromAnsi(text));
}

void CPdfWriter::SetPageScale(int percent) {
    scalePercent_ = percent > 0 ? percent : 100;
    if (painter_)
        applyScale();
}

void CPdfWriter::TextBlock(double left, double top, double lineHeight, double width, double height,
                           const char* text) {
    if (!text || !ensurePage())
        return;
    const double lineAscent = ascent();
    if (direct_) {
        direct_->Clip(QRectF(left, top, width, height));
    } else {
        painter_->save();
        painter_->setClipRect(QRectF(left, top, width, height));
        painter_->setPen(colour_);
    }
    std::string all = text;
    std::size_t start = 0;
    for (double lineTop = top; start <= all.size() && lineTop + lineHeight <= top + height;
         lineTop += lineHeight) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = printableLine(all.substr(start, end - start));
        if (!line.empty())
            drawText(left, lineTop + lineAscent, ui_fromAnsi(line));
        start = end + 1;
    }
    if (direct_)
        direct_->EndClip();
    else
        painter_->restore();
}

void CPdfWriter::TextRun(double x, double y, const char* text, const PdfTextStyle& style) {
    if (!text || !*text || !ensurePage() || unsupportedDirect())
        return;
    QFont font = styledFont(style);
    QString line = ui_fromAnsi(text);
    QRawFont raw;
    QList<quint32> glyphs;
    QList<double> advances = designAdvances(font, line, raw, glyphs);
    painter_->save();
    painter_->setPen(colour_);
    painter_->setFont(font);
    painter_->translate(x, y);
    if (style.angle != 0)
        painter_->rotate(-style.angle);
    if (advances.isEmpty()) {
        painter_->drawText(QPointF(0, 0), line);
    } else {
        QList<QPointF> positions;
        double at = 0;
        for (double advance : advances) {
            positions.append(QPointF(at, 0));
            at += style.advance > 0 ? style.advance : advance;
        }
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter_->drawGlyphRun(QPointF(0, 0), run);
    }
    painter_->restore();
}

double CPdfWriter::TextWidth(const char* text, const PdfTextStyle& style) {
    if (!text)
        return 0;
    QString line = ui_fromAnsi(text);
    if (style.advance > 0)
        return style.advance * line.size();
    QFont font = styledFont(style);
    QRawFont raw;
    QList<quint32> glyphs;
    QList<double> advances = designAdvances(font, line, raw, glyphs);
    if (advances.isEmpty())
        return QFontMetricsF(font).horizontalAdvance(line);
    double total = 0;
    for (double advance : advances)
        total += advance;
    return total;
}

int CPdfWriter::Close() {
    if (!open_)
        return 1;
    bool ok = !failed_;
    if (direct_) {
        Stroke();
        if (directUnsupported_) {
            direct_.reset();
            open_ = false;
            return 2;
        }
        ok = direct_->Close() && ok;
        direct_.reset();
        open_ = false;
        if (!ok) {
            reportUnwritable(file_);
            return 1;
        }
        return 0;
    }
    if (painter_) {
        Stroke();
        ok = painter_->end() && ok;
        painter_.reset();
        writer_.reset();
    } else {
        writer_.reset();
        ok = ok && writeEmptyDocument();
    }
    open_ = false;
    ok = ok && QFileInfo(QString::fromStdString(file_)).size() > 0;
    if (!ok) {
        reportUnwritable(file_);
        return 1;
    }
    return 0;
}

// A document in which no page was ever begun has no pages at all.
bool CPdfWriter::writeEmptyDocument() {
    std::string body = "%PDF-1.4\n";
    std::size_t catalog = body.size();
    body += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    std::size_t pages = body.size();
    body += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    std::size_t xref = body.size();
    char entries[128];
    std::snprintf(entries, sizeof entries, "0000000000 65535 f \n%010zu 00000 n \n%010zu 00000 n \n", catalog,
                  pages);
    body += "xref\n0 3\n";
    body += entries;
    body += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    QFile file(QString::fromStdString(file_));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(body.data(), static_cast<qint64>(body.size())) == static_cast<qint64>(body.size()) &&
           file.flush();
}

void CPdfWriter::PrintLayout(const char* layoutName, const char* extension) {
    PrintPdfTarget* previous = g_print.pdf;
    g_print.pdf = this;
    layout_print(layoutName, 1, extension);
    g_print.pdf = previous;
}

void CPdfWriter::SetLineWidth(double width) {
    Stroke();
    lineWidth_ = width;
}

void CPdfWriter::MoveTo(double x, double y) {
    path_.moveTo(x, y);
}

void CPdfWriter::LineTo(double x, double y) {
    path_.lineTo(x, y);
}

void CPdfWriter::Stroke() {
    if (path_.isEmpty() || !ensurePage()) {
        path_ = QPainterPath();
        return;
    }
    if (direct_) {
        direct_->Stroke(path_, lineWidth_, colour_);
        path_ = QPainterPath();
        return;
    }
    QPen pen(colour_);
    pen.setWidthF(lineWidth_);
    pen.setCapStyle(Qt::FlatCap);
    painter_->strokePath(path_, pen);
    path_ = QPainterPath();
}

void CPdfWriter::FillRectangle(double x, double y, double width, double height) {
    if (!ensurePage())
        return;
    if (direct_)
        direct_->Fill(QRectF(x, y, width, height), colour_);
    else
        painter_->fillRect(QRectF(x, y, width, height), colour_);
}

void CPdfWriter::SetRGBColor(double red, double green, double blue) {
    Stroke();
    colour_ = QColor::fromRgbF(static_cast<float>(std::clamp(red, 0.0, 1.0)),
                               static_cast<float>(std::clamp(green, 0.0, 1.0)),
                               static_cast<float>(std::clamp(blue, 0.0, 1.0)));
}

bool CPdfWriter::DrawJpeg(const std::string& path, double x, double y) {
    if (!ensurePage() || unsupportedDirect())
        return false;
    QImageReader reader(QString::fromStdString(path));
    QImage picture = reader.read();
    if (picture.isNull()) {
        msg_box("Could not read image " + path, "PDF");
        return false;
    }
    DrawImage(picture, x, y, picture.width() * kPdfPointsPerPixel, picture.height() * kPdfPointsPerPixel);
    return true;
}

void CPdfWriter::DrawImage(const QImage& picture, double x, double y, double width, double height) {
    if (picture.isNull() || !ensurePage() || unsupportedDirect())
        return;
    painter_->drawImage(QRectF(x, y, width, height), picture);
}

void CPdfWriter::moveTo(int y, int x) {
    position_ = print_toPdfPoints(y, x);
    MoveTo(position_.x, position_.y);
}

void CPdfWriter::drawLine(int y, int x, int length, int direction, int thickness) {
    if (direction != 0 && direction != 1)
        return;
    PdfPoint at = print_toPdfPoints(y, x);
    position_ = at;
    double run = print_toPdfLength(length, direction);
    SetLineWidth(thickness * 0.25);
    MoveTo(at.x, at.y + kPdfShapeDrop);
    if (direction == 0)
        LineTo(at.x + run, at.y + kPdfShapeDrop);
    else
        LineTo(at.x, at.y + kPdfShapeDrop + run);
    Stroke();
}

void CPdfWriter::fillRect(int y, int x, int height, int width, int shading) {
    (void)shading;
    PdfPoint at = print_toPdfPoints(y, x);
    position_ = at;
    FillRectangle(at.x, at.y + kPdfShapeDrop, print_toPdfLength(width, 0), print_toPdfLength(height, 1));
}

void CPdfWriter::setFont(double size, int bold, int italic, const char* face) {
    std::string name = face ? face : "";
    QString lower = text_lowerQt(QString::fromStdString(name));
    if (lower == "times")
        name = "arial";
    // A layout's captions keep their size and weight, as on the printed form: one size for
    // every text set them over one another. Courier's size is a pitch, the others' points.
    double points = 10;
    if (size > 0)
        points = lower == "courier" ? 120.0 / size : size;
    if (ensurePage())
        useFont(name, points, bold != 0, italic != 0);
}

void CPdfWriter::resetFont() {
    if (ensurePage())
        useFont("Courier", 10);
}

void CPdfWriter::text(const char* text) {
    // A print position is where the text's top stands, as the shapes' are their top edges.
    if (text && ensurePage())
        TextOut(position_.x, position_.y + kPdfTextDrop + ascent(), printableLine(text, false).c_str());
}

void CPdfWriter::setColour(int red, int green, int blue) {
    SetRGBColor(red / 255.0, green / 255.0, blue / 255.0);
}

void CPdfWriter::image(const std::string& path) {
    DrawJpeg(path, position_.x, position_.y);
}

void CPdfWriter::endLayout() {
    Stroke();
    colour_ = Qt::black;
    lineWidth_ = 1;
    if (painter_ || direct_)
        ApplyFont();
}
