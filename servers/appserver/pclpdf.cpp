/*
 * Turns a print stream into a PDF in two stages: the whole stream is first read into pages of
 * operations, and then each operation is drawn, in its order, through the PDF writer. The writer
 * is opened before the stream is read because the reader measures proportional text with it.
 * Positions stay in printer dots until they are drawn, where they are scaled to points. One memory
 * limit covers the input file, the document read from it and the pictures; the first failure
 * leaves its reason in the result and ends the conversion.
 */
#include "pclpdf.h"

#include "filetext.h"
#include "pclreader.h"
#include "pdfwriter.h"

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>

namespace {

// A PDF point is 1/72 inch, so kPclDotsPerInch dots come out as 72 points.
constexpr double kPointsPerDot = 72.0 / kPclDotsPerInch;
// A tall raster is drawn in bands of this many rows, so that no picture of a whole page is held.
constexpr int kRasterBand = 1024;

// The advance is the fixed step from character to character; it stays 0 for proportional text, the
// only kind that is measured.
PdfTextStyle styleOf(const PclFont& font, double advanceDots = 0) {
    PdfTextStyle style;
    style.face = font.face();
    style.size = font.pointSize();
    style.bold = font.bold;
    style.italic = font.italic;
    style.advance = advanceDots * kPointsPerDot;
    return style;
}

// Empty text does not count as hex. The cast is needed because isxdigit is undefined for negative
// char values.
bool isHex(const std::string& text) {
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return !text.empty();
}

} // namespace

// The name is judged by its parts before the disk is touched, then mapped to its JPEG, and only
// then are links resolved. A file that is not there still gives its path, which the conversion
// reports as a missing image.
std::string pcl_imageFile(const std::string& imageFolder, const std::string& reference) {
    std::filesystem::path name(reference);
    if (reference.empty() || name.is_absolute())
        return {};
    for (const auto& part : name)
        if (part == "..")
            return {};
    std::string file = reference;
    // The copy the report engine made is named after the image and its CRC-32.
    std::size_t dot = file.rfind('.');
    // Nine characters are the dot and eight hex digits: "logo.pcl.1a2b3c4d" is cut to "logo.pcl",
    // while a plain "logo.pcl" stays as it is.
    if (dot != std::string::npos && file.size() - dot == 9 && isHex(file.substr(dot + 1)))
        file.resize(dot);
    for (std::size_t at = file.find(".pcl"); at != std::string::npos; at = file.find(".pcl", at + 4))
        file.replace(at, 4, ".jpg");
    std::filesystem::path folder(imageFolder.empty() ? "." : imageFolder);
    std::filesystem::path path = folder / file;
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link counts as present and then fails
    // in canonical() below, which gives an empty result.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        return path.string();
    // A link may lead anywhere: what it leads to must lie inside the folder too.
    std::filesystem::path root = std::filesystem::canonical(folder, ec);
    // A second call would overwrite ec, so it is made only when the folder was resolved.
    std::filesystem::path real = ec ? std::filesystem::path() : std::filesystem::canonical(path, ec);
    if (ec)
        return {};
    // The comparison goes by path components, not characters: /data/img is no prefix of
    // /data/img2/a.jpg.
    auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return r == root.end() ? real.string() : std::string();
}

bool pcl_convertToPdf(const std::string& pclPath, const std::string& pdfPath, const std::string& imageFolder,
                      PclConversion& result, const PclLimits& limits) {
    result = {};
    const std::string tooLarge =
        "the print file needs more than " + std::to_string(limits.memoryBytes >> 20) + " MB to convert";
    struct stat st {};
    // Checked before reading so that an oversized file is never loaded. A failing stat is passed
    // over here, since the read below reports it.
    if (stat(pclPath.c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) > limits.memoryBytes) {
        result.error = tooLarge;
        return false;
    }
    std::string bytes;
    if (!file_readAll(pclPath.c_str(), bytes)) {
        result.error = "cannot read " + pclPath;
        return false;
    }
    CPdfWriter pdf;
    if (pdf.Open(pdfPath.c_str(), 0) != 0) {
        result.error = "cannot write " + pdfPath;
        return false;
    }
    // The writer answers in points and the reader counts in dots, hence the division.
    PclMeasure measure = [&pdf](const PclFont& font, const std::string& text) {
        return pdf.TextWidth(text.c_str(), styleOf(font)) / kPointsPerDot;
    };
    PclDocument document = pcl_read(bytes, measure, limits);
    // Taken over before the error check, so the counts are there for a failed conversion too.
    result.skipped = document.skipped;
    if (!document.error.empty()) {
        result.error = document.error;
        pdf.Close();
        return false;
    }
    // The pictures drawn count against what the document leaves of the budget.
    std::size_t budget = limits.memoryBytes - std::min(limits.memoryBytes, document.memory);
    // Works in double so that the product of a picture's sides cannot overflow an int. A refusal
    // leaves the budget as it was and sets result.error, which the check after the switch acts on.
    auto spend = [&](double bytes) {
        if (bytes > static_cast<double>(budget)) {
            result.error = tooLarge;
            return false;
        }
        budget -= static_cast<std::size_t>(bytes);
        return true;
    };
    for (const PclPage& page : document.pages) {
        pdf.NewPage();
        for (const PclOperation& op : page.operations) {
            switch (op.kind) {
            case PclOperation::Text: {
                const PclText& t = op.text;
                pdf.SetRGBColor(t.colour.red / 255.0, t.colour.green / 255.0, t.colour.blue / 255.0);
                PdfTextStyle style = styleOf(t.font, t.advance);
                style.angle = t.angle;
                pdf.TextRun(t.x * kPointsPerDot, t.y * kPointsPerDot, t.text.c_str(), style);
                break;
            }
            case PclOperation::Area: {
                const PclArea& a = op.area;
                pdf.SetRGBColor(a.colour.red / 255.0, a.colour.green / 255.0, a.colour.blue / 255.0);
                pdf.FillRectangle(a.x * kPointsPerDot, a.y * kPointsPerDot, a.width * kPointsPerDot,
                                  a.height * kPointsPerDot);
                break;
            }
            case PclOperation::Raster: {
                const PclRaster& r = op.raster;
                const int rows = static_cast<int>(r.rows.size());
                // Four bytes per pixel of the whole raster are charged, although only one band is
                // held at a time.
                if (!spend(4.0 * r.width * rows))
                    break;
                // Points per raster pixel: at 75 pixels an inch one pixel is 72 / 75 = 0.96 points
                // wide.
                double scale = kPclDotsPerInch / r.resolution * kPointsPerDot;
                QRgb ink = qRgb(r.colour.red, r.colour.green, r.colour.blue);
                // 2500 rows are drawn as bands of 1024, 1024 and 452, each placed first * scale
                // below the top.
                for (int first = 0; first < rows; first += kRasterBand) {
                    QImage picture(r.width, std::min(kRasterBand, rows - first), QImage::Format_ARGB32);
                    if (picture.isNull()) {
                        result.error = tooLarge;
                        break;
                    }
                    picture.fill(Qt::transparent);
                    for (int row = 0; row < picture.height(); ++row) {
                        const std::string& bits = r.rows[static_cast<std::size_t>(first + row)];
                        // The highest bit is the leftmost pixel: column 10 is bit 0x20 of byte 1.
                        // Columns past the end of a short row stay transparent.
                        for (int column = 0;
                             column < r.width && static_cast<std::size_t>(column / 8) < bits.size(); ++column)
                            if (static_cast<unsigned char>(bits[static_cast<std::size_t>(column / 8)]) &
                                (0x80 >> (column % 8)))
                                picture.setPixel(column, row, ink);
                    }
                    pdf.DrawImage(picture, r.x * kPointsPerDot, r.y * kPointsPerDot + first * scale,
                                  picture.width() * scale, picture.height() * scale);
                }
                break;
            }
            case PclOperation::Image: {
                std::string file = pcl_imageFile(imageFolder, op.image.name);
                std::error_code ec;
                // A missing image is recorded and the page goes on without it.
                if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
                    result.missingImages.push_back(op.image.name);
                    break;
                }
                // The size is had without decoding the picture. An unreadable file gives a
                // negative size, which is charged as nothing and left to DrawJpeg to refuse.
                QSize size = QImageReader(QString::fromStdString(file)).size();
                if (!spend(4.0 * std::max(0, size.width()) * std::max(0, size.height())))
                    break;
                if (!pdf.DrawJpeg(file, op.image.x * kPointsPerDot, op.image.y * kPointsPerDot))
                    result.missingImages.push_back(op.image.name);
                break;
            }
            }
            // The breaks above leave only the switch, so an error set in a case is caught here.
            if (!result.error.empty()) {
                pdf.Close();
                return false;
            }
        }
        ++result.pages;
    }
    if (pdf.Close() != 0) {
        result.error = "cannot write " + pdfPath;
        return false;
    }
    return true;
}
