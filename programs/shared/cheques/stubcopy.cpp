#include "stubcopy.h"

#include "chequeprint.h"
#include "datapath.h"
#include "datetext.h"
#include "filetext.h"
#include "msgseam.h"
#include "pdfwriter.h"
#include "report.h"
#include "reportdelivery.h"
#include "text.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writableFolder(const std::string& folder) {
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK) == 0;
}

// Made when not writable; shared by every clerk of the office, so 0777 less the umask.
bool ensureFolder(const std::string& folder) {
    if (writableFolder(folder))
        return true;
    ::mkdir(folder.c_str(), 0777);
    return writableFolder(folder);
}

// The employee number names a folder: only a plain name, never a way out of the stub folder.
bool plainName(const char* name) {
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const char* c = name; *c; ++c)
        if (*c == '/' || *c == '\\')
            return false;
    return true;
}

std::string employeeFolder(const WorkRecord& w) {
    return stubcopy_folder() + "/" + w.employee;
}

// The stub text the report output writes, with the job that was running kept aside.
bool writeStubText(const WorkRecord& w, const char* message, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    ReportOutputState saved = g_reportOutput;
    report_attachFile(file);
    char number[24];
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(w.chequeNumber));
    stub_printForm(number, w, message, StubTextOnly | StubAfterPosting);
    report_closeFile();
    g_reportOutput = saved;
    return true;
}

void drawPage(CPdfWriter& pdf, const char* client, const std::string& text) {
    pdf.NewPage();
    pdf.SetFontSize(7);
    pdf.PrintLayout("paystubs.pcl", client);
    pdf.SetFont("Courier", 7);
    // The text's lines stand where the printed stub's stand on the form (text line n at form
    // row 0.815 n, 40.75 dots): 32 points down and 40.75 dots a line, as the form is drawn.
    pdf.TextBlock(20, 32, 40.75 / 4.1, 592, 764, text.c_str());
}

// 0 when the PDF was written. The suite's own PDF code writes it first: Qt's made the fonts' subsets
// again for every copy, most of a pay run's time off the disk. A layout that draws what only Qt
// draws (a picture) is drawn again through Qt.
template <class Draw> int writePdf(const std::string& path, Draw draw) {
    // A form that needs Qt once needs it for every copy of the run: drawn once, not twice.
    static thread_local bool onlyQt = false;
    for (bool direct : {true, false}) {
        if (direct && onlyQt)
            continue;
        CPdfWriter pdf;
        pdf.SetDirect(direct);
        if (pdf.Open(path.c_str()) != 0)
            return 1;
        pdf.SetPageScale(100);
        draw(pdf);
        int result = pdf.Close();
        if (result != 2)
            return result;
        onlyQt = true;
    }
    return 1;
}

} // namespace

std::string stubcopy_folder() {
    return stub_dataFolder() + "/PAYSTUBS." + db_client();
}

std::string stubcopy_pdfPath(const WorkRecord& w) {
    char date[16];
    text_copyBounded(date, w.chequeDate, sizeof date);
    date_toLongForm(date, 0);
    char name[64];
    std::snprintf(name, sizeof name, "%s-%ld.pdf", date, static_cast<long>(w.chequeNumber));
    return employeeFolder(w) + "/" + name;
}

std::string stubcopy_textPath(const WorkRecord& w) {
    char name[64];
    std::snprintf(name, sizeof name, "%.6s-%ld.txt", w.chequeDate, static_cast<long>(w.chequeNumber));
    return employeeFolder(w) + "/" + name;
}

void stubcopy_writeAll(const std::vector<const WorkRecord*>& payments, const char* message) {
    const std::string folder = stubcopy_folder();
    if (!ensureFolder(folder)) {
        msg_box("Could not write to path for Historical Copies", folder);
        return;
    }
    for (const WorkRecord* w : payments)
        if (w)
            stubcopy_writeOne(*w, message);
}

void stubcopy_writeOne(const WorkRecord& w, const char* message) {
    stub_refreshTemplate();
    if (!plainName(w.employee) || !ensureFolder(stubcopy_folder()) || !ensureFolder(employeeFolder(w)))
        return;
    const std::string textPath = stubcopy_textPath(w);
    if (!writeStubText(w, message, textPath))
        return;
    std::string text;
    if (!file_readAll(textPath.c_str(), text))
        return;
    const std::string client = db_client();
    if (writePdf(stubcopy_pdfPath(w), [&](CPdfWriter& pdf) { drawPage(pdf, client.c_str(), text); }) == 0)
        std::remove(textPath.c_str());
}

void stubpreview_show(const char* printFilePath) {
    stub_refreshTemplate();
    const std::string printFile = printFilePath ? printFilePath : "";
    std::string bytes;
    if (printFile.empty() || !file_readAll(printFile.c_str(), bytes))
        return;
    const std::string pdfPath = printFile + ".pdf";
    // A page is the text up to its form feed; what follows the last one is not a page.
    auto pages = [&](CPdfWriter& pdf) {
        std::size_t start = 0;
        for (std::size_t end = bytes.find('\f'); end != std::string::npos; end = bytes.find('\f', start)) {
            drawPage(pdf, "", bytes.substr(start, end - start));
            start = end + 1;
        }
    };
    if (writePdf(pdfPath, pages) != 0)
        return;
    const std::string title = std::filesystem::path(pdfPath).filename().string();
    pdfview_open(pdfPath.c_str(), title.c_str(), 0, 1, 1);
}
