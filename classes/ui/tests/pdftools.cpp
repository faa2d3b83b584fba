/*
 * Runs command-line PDF tools as child processes and turns what they print into small structures
 * that tests can compare. The readers all go through pdftools_run and then pick values out of the
 * text, or load the image that the tool wrote. A tool that fails leads to an empty or default
 * result, not an exception, so a test has to check for that before it relies on a value.
 */
#include "pdftools.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <sstream>

// The arguments go to the program as a list without a shell, so paths with spaces need no quoting.
// A program that does not start within ten seconds, or that crashes, gives -1; other results are
// its own exit code. Only standard output is handed back.
int pdftools_run(const std::string& program, const std::vector<std::string>& args, std::string* output) {
    QProcess process;
    QStringList list;
    for (const std::string& arg : args)
        list << QString::fromStdString(arg);
    process.start(QString::fromStdString(program), list);
    if (!process.waitForStarted(10000))
        return -1;
    process.waitForFinished(30000);
    if (output)
        *output = process.readAllStandardOutput().toStdString();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool pdftools_available() {
    // Only a negative result counts as missing. A tool that runs but rejects "-v" with an error
    // code is still installed, so "--version" is tried only when the first run gave -1.
    for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm", "pdfimages", "qpdf"})
        if (pdftools_run(tool, {"-v"}, nullptr) < 0 && pdftools_run(tool, {"--version"}, nullptr) < 0)
            return false;
    return true;
}

PdfInfo pdftools_info(const std::string& path) {
    PdfInfo info;
    std::string out;
    if (pdftools_run("pdfinfo", {path}, &out) != 0)
        return info;
    QString text = QString::fromStdString(out);
    // Without a match the field keeps its default, so -1 pages means that the count could not be
    // read.
    QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(text);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(text);
    if (size.hasMatch()) {
        info.width = size.captured(1).toDouble();
        info.height = size.captured(2).toDouble();
    }
    return info;
}

bool pdftools_check(const std::string& path) {
    return pdftools_run("qpdf", {"--check", path}, nullptr) == 0;
}

std::string pdftools_text(const std::string& path, int page) {
    std::string out;
    std::string p = std::to_string(page);
    // The same number as first and last page limits the output to one page, and the closing "-"
    // sends it to standard output, where pdftools_run collects it.
    pdftools_run("pdftotext", {"-layout", "-f", p, "-l", p, path, "-"}, &out);
    return out;
}

std::vector<PdfWord> pdftools_words(const std::string& path, int page) {
    std::string out;
    std::string p = std::to_string(page);
    pdftools_run("pdftotext", {"-bbox", "-f", p, "-l", p, path, "-"}, &out);
    std::vector<PdfWord> words;
    // With -bbox, pdftotext writes one word element for each word. Groups 1 to 4 are the edges and
    // group 5 the text, which is taken as it stands in the markup: an ampersand stays "&amp;".
    QRegularExpression word(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)"
        "</word>");
    auto it = word.globalMatch(QString::fromStdString(out));
    while (it.hasNext()) {
        QRegularExpressionMatch m = it.next();
        words.push_back({m.captured(5).toStdString(), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

PdfWord pdftools_word(const std::vector<PdfWord>& words, const std::string& text) {
    for (const PdfWord& w : words)
        if (w.text == text)
            return w;
    return {"", 0, 0, 0, 0};
}

QImage pdftools_raster(const std::string& path, int page) {
    QTemporaryDir dir;
    std::string stem = dir.filePath("page").toStdString();
    std::string p = std::to_string(page);
    // -singlefile keeps pdftoppm from adding a page number to the name, so the result is exactly
    // the stem plus ".png".
    if (pdftools_run("pdftoppm", {"-r", "72", "-gray", "-png", "-singlefile", "-f", p, "-l", p, path, stem},
                     nullptr) != 0)
        return {};
    // The image has to be loaded here, because the temporary folder and the file in it are deleted
    // on return.
    return QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_Grayscale8);
}

bool pdftools_dark(const QImage& raster, int x, int y) {
    // A point outside the raster counts as not dark. A null raster therefore answers false
    // everywhere, so a test should check isNull before it expects light pixels.
    if (x < 0 || y < 0 || x >= raster.width() || y >= raster.height())
        return false;
    return qGray(raster.pixel(x, y)) < 128;
}

std::vector<PdfImage> pdftools_images(const std::string& path) {
    std::string out;
    pdftools_run("pdfimages", {"-list", path}, &out);
    std::vector<PdfImage> images;
    std::istringstream lines(out);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        if (++n <= 2)
            continue; // the heading and its rule
        std::istringstream fields(line);
        std::string page, num, type, width, height, color, comp, bpc, enc;
        // The type is checked before the numbers are converted, which leaves out masks and other
        // rows. A row starting "1 0 image 300 150 rgb 3 8 jpeg" gives 300, 150 and "jpeg".
        if (fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc)
            if (type == "image")
                images.push_back({std::stoi(width), std::stoi(height), enc});
    }
    return images;
}
