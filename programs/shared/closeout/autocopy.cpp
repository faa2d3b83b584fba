/*
 * Makes a copy of the current module's company file that describes the backup instead of the live
 * data. autocopy_make reads the file twice, once as raw bytes and once as lines through the
 * module's reader; markedBytes changes the lines and lays them over the bytes. The links to other
 * modules come from g_closeout.config and the label from g_closeout.glPeriod, so both must be
 * filled for the close before the call. The company file itself is only read.
 */
#include "autocopy.h"

#include "closeoutstate.h"
#include "datetext.h"
#include "filetext.h"
#include "msgseam.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr size_t kMarkOffset = 510;

struct Link {
    int module;     // the linked module
    int clientLine; // then its folder on the next line
};

const CloseConfig& config(int module) {
    return g_closeout.config[static_cast<size_t>(module)];
}

// The linked module's backup client and folder for the close mode.
void pointAtBackup(CompanyLines& lines, const Link& link) {
    // The configuration is that of the linked module, not of the one being copied, because its own
    // close decides where its backup lies.
    const CloseConfig& c = config(link.module);
    const bool year = g_closeout.closeMode == CLOSE_YEAR;
    const char style = year ? c.yeStyle : c.meStyle;
    lines.setLine(link.clientLine, year ? c.yeClient : c.meClient);
    // Style 'B' adds "/BAK" to the folder already on the line and 'C' puts the configured path in
    // its place. With another style the folder stays and only the client changes.
    std::string folder = lines.line(link.clientLine + 1);
    if (style == 'B')
        folder += "/BAK";
    else if (style == 'C')
        folder = year ? c.yePath : c.mePath;
    lines.setLine(link.clientLine + 1, folder);
}

// The name is cut or padded to 20 characters, so the period starts at the same column: "Y2024" for
// a year end, "ME-03" for a month end in March.
std::string label(const std::string& name) {
    const GlPeriod& p = g_closeout.glPeriod;
    char text[64];
    if (g_closeout.closeMode == CLOSE_YEAR)
        std::snprintf(text, sizeof text, "%-20.20sY%04d", name.c_str(), p.yearEndYear);
    else
        std::snprintf(text, sizeof text, "%-20.20sME-%02d", name.c_str(), p.calendarMonth);
    return text;
}

// The company file's lines as the module's reader takes them.
CompanyLines readLines(int module, const std::string& path) {
    switch (module) {
    case MODULE_GL: {
        GlCompanyRecord r;
        glname_read(path.c_str(), r);
        return r.text;
    }
    case MODULE_AR: {
        ArCompanyRecord r;
        arname_read(path.c_str(), r);
        return r.text;
    }
    case MODULE_AP: {
        ApCompanyRecord r;
        apname_read(path.c_str(), r);
        return r.text;
    }
    // Inventory is what arrives here, since autocopy_make leaves payroll out before the lines are
    // read.
    default: {
        InvCompanyRecord r;
        invname_read(path.c_str(), r);
        return r.text;
    }
    }
}

std::string companyPath(int module) {
    return g_closeout.folder[static_cast<size_t>(module)] + "/" + closeout_moduleCode(module) + "name." +
           g_closeout.client[static_cast<size_t>(module)];
}

std::string markedBytes(int module, const std::string& original, const std::string& today, CompanyLines lines) {
    std::string bytes = original;
    const std::string mark = "BACKUP-" + today;
    // The mark takes 13 bytes, so a file shorter than 523 bytes is first filled up with zero
    // bytes.
    if (bytes.size() < kMarkOffset + mark.size())
        bytes.resize(kMarkOffset + mark.size(), '\0');
    bytes.replace(kMarkOffset, mark.size(), mark);
    // The line numbers differ because each module's company file has its own layout. GL has no
    // links to redirect.
    switch (module) {
    case MODULE_AR:
        pointAtBackup(lines, {MODULE_GL, 13});
        break;
    case MODULE_AP:
        pointAtBackup(lines, {MODULE_GL, 8});
        break;
    case MODULE_INV:
        pointAtBackup(lines, {MODULE_GL, 14});
        pointAtBackup(lines, {MODULE_AR, 10});
        pointAtBackup(lines, {MODULE_AP, 12});
        break;
    default:
        break;
    }
    // The label is built from the first line as read, so the company's name stays at its front.
    lines.setLine(1, label(lines.line(1)));
    const int count = module == MODULE_GL    ? kGlCompanyLines
                      : module == MODULE_AR ? kArCompanyLines
                      : module == MODULE_AP ? kApCompanyLines
                                            : kInvCompanyLines;
    std::string text;
    for (int n = 1; n <= count; ++n)
        text += lines.line(n) + "\n";
    text += module == MODULE_AR ? "\n" : module == MODULE_AP ? "\n\n\n" : module == MODULE_INV ? "\n\n" : "";
    // Written over the start of the file, which is never shortened.
    if (bytes.size() < text.size())
        bytes.resize(text.size(), '\0');
    bytes.replace(0, text.size(), text);
    return bytes;
}

} // namespace

int autocopy_make() {
    const int module = g_closeout.currentModule;
    if (module < 1 || module > 5)
        return 0;
    const std::string path = companyPath(module);
    const std::string copy = path + ".AUTO";
    std::string original;
    if (!file_readAll(path.c_str(), original)) {
        msg_box("Could not open " + path);
        return 0;
    }
    std::string bytes = original;
    // Payroll gets a plain copy of its bytes, with no mark, label or changed links.
    if (module != MODULE_PAY) {
        char today[8];
        std::time_t now = date_now();
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(today, sizeof today, "%m%d%y", &local);
        bytes = markedBytes(module, original, today, readLines(module, path));
    }
    // Written after all the bytes are ready, so a company file that cannot be read leaves an
    // earlier copy as it was.
    if (!file_replaceContents(copy.c_str(), bytes)) {
        msg_box("Could not write " + copy);
        return 0;
    }
    return 1;
}
