/*
 * Reads and writes the close settings of modules 1 to 5, held in g_closeout.config and in one
 * small text file per module. closecnf_read resets a module's settings and fills them from its
 * file, with the markers in paths and scripts replaced on request; closecnf_text and
 * closecnf_write turn them back into a file. Settings that are to be written should be read
 * without substitutions, or the file would get the replaced text in place of its markers. Folder,
 * client and period must be in g_closeout before a read with substitutions.
 */
#include "closecnf.h"

#include "closeoutstate.h"
#include "datetext.h"
#include "filetext.h"
#include "msgseam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Replaces one occurrence: in "%Y/%Y" the second marker stays as it is.
void replaceFirst(std::string& text, const std::string& marker, const std::string& by) {
    size_t at = text.find(marker);
    if (at != std::string::npos)
        text.replace(at, marker.size(), by);
}

bool plainValue(const std::string& value) {
    return value.find_first_of("=\r\n") == std::string::npos;
}

} // namespace

// The index is the module number, so slot 0 is a filler and the order must follow the module
// numbers.
const char* closecnf_fileStem(int module) {
    static const char* const stems[] = {"", "glclose.cnf", "arclose.cnf", "apclose.cnf", "shelfseal.cnf",
                                        "payclose.cnf"};
    return module >= 1 && module <= 5 ? stems[module] : "";
}

// Folder "/gl", client "01" and module 1 give "/gl/glclose.cnf.01".
std::string closecnf_path(int module, const std::string& folder, const std::string& client) {
    return folder + "/" + closecnf_fileStem(module) + "." + client;
}

std::string closecnf_substitute(int module, const std::string& value) {
    const CloseoutState& s = g_closeout;
    const GlPeriod& p = s.glPeriod;
    std::string text = value;
    // Payroll takes the fiscal year and the other modules the year of the year end. With 2024 and
    // client "01", "/old/%Y/%CL" becomes "/old/2024/01".
    replaceFirst(text, "%Y", std::to_string(module == MODULE_PAY ? p.fiscalYear4 : p.yearEndYear));
    replaceFirst(text, "%FISPER", std::to_string(p.period));
    replaceFirst(text, "%PROG", closeout_moduleCode(module));
    replaceFirst(text, "%CL", module >= 1 && module <= 5 ? s.client[static_cast<size_t>(module)] : "");
    char date[16];
    // A close date of six characters is turned into the long form inside the buffer; with another
    // length, such as an empty date, today's date is used.
    if (s.closeDate.size() == 6) {
        std::snprintf(date, sizeof date, "%s", s.closeDate.c_str());
        date_toLongForm(date, 0);
    } else {
        std::snprintf(date, sizeof date, "%s", date_todayLong());
    }
    replaceFirst(text, "%UDATE", date);
    return text;
}

void closecnf_read(int module, const std::string& folder, const std::string& client, bool withSubstitutions) {
    if (module < 1 || module > 5)
        return;
    CloseConfig& c = g_closeout.config[static_cast<size_t>(module)];
    // Reset before the file is opened, so neither a missing file nor a missing key leaves settings
    // of an earlier read behind.
    c = CloseConfig{};
    const std::string path = closecnf_path(module, folder, client);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return;
    std::string line;
    bool more = true;
    while (more) {
        // The line is still handled when the end of the file is reported, so a last line without a
        // line feed counts.
        more = file_readLine(line, file) == 0;
        if (line.empty() || line[0] == ';')
            continue;
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        size_t second = value.find('=');
        // Cut before the markers are replaced, so an equals sign brought in by a replacement would
        // not shorten the value.
        if (second != std::string::npos)
            value.resize(second);
        // MEPATH is not among these keys, so a marker in it stays as written.
        if (withSubstitutions && (key == "YEPATH" || key.rfind("SCRIPT_", 0) == 0))
            value = closecnf_substitute(module, value);
        // An empty value gives 0, which closecnf_text writes as an empty value again.
        const char first = value.empty() ? 0 : value[0];
        // The lengths are cut after the replacement, so the limit of 127 applies to the finished
        // path or script.
        auto cut = [&value](size_t n) { return value.substr(0, n); };
        if (key == "MESTYLE")
            c.meStyle = first;
        else if (key == "MECLIENT")
            c.meClient = cut(4);
        else if (key == "MEPATH")
            c.mePath = cut(127);
        else if (key == "YESTYLE")
            c.yeStyle = first;
        else if (key == "YECLIENT")
            c.yeClient = cut(4);
        else if (key == "YEPATH")
            c.yePath = cut(127);
        else if (key == "YEINCREMENT")
            c.yeIncrement = std::atoi(value.c_str());
        else if (key == "REMOVEPAIDINV")
            c.removePaidInv = first;
        else if (key == "REMOVEINVOICEFLAG")
            c.removeInvoiceFlag = first;
        else if (key == "REMOVEPAIDPRIOR")
            c.removePaidPrior = std::atoi(value.c_str());
        else if (key == "SCRIPT_MEPRE")
            c.scriptMePre = cut(127);
        else if (key == "SCRIPT_MEPOST")
            c.scriptMePost = cut(127);
        else if (key == "SCRIPT_YEPRE")
            c.scriptYePre = cut(127);
        else if (key == "SCRIPT_YEPOST")
            c.scriptYePost = cut(127);
        else if (key == "GLRETAINED")
            c.glRetained = cut(7);
    }
    std::fclose(file);
}

// The folders and clients of all five modules must be set in g_closeout first, as they make up the
// file names.
void closecnf_readAll(bool withSubstitutions) {
    for (int m = 1; m <= 5; ++m)
        closecnf_read(m, g_closeout.folder[static_cast<size_t>(m)], g_closeout.client[static_cast<size_t>(m)],
                      withSubstitutions);
}

// The text is built from the settings alone, so comment lines and unknown keys of an earlier file
// are not carried over when it is written.
std::string closecnf_text(int module, const CloseConfig& c) {
    std::string text;
    auto put = [&text](const char* key, const std::string& value) { text += std::string(key) + "=" + value + "\n"; };
    auto letter = [](char c) { return c ? std::string(1, c) : std::string(); };
    put("MESTYLE", letter(c.meStyle));
    put("MECLIENT", c.meClient);
    put("MEPATH", c.mePath);
    put("YESTYLE", letter(c.yeStyle));
    put("YECLIENT", c.yeClient);
    put("YEPATH", c.yePath);
    put("YEINCREMENT", std::to_string(c.yeIncrement));
    // Left out for the other modules, where a later read gives these three their defaults again.
    if (module == MODULE_AR || module == MODULE_AP) {
        put("REMOVEPAIDINV", letter(c.removePaidInv));
        put("REMOVEINVOICEFLAG", letter(c.removeInvoiceFlag));
        put("REMOVEPAIDPRIOR", std::to_string(c.removePaidPrior));
    }
    const std::pair<const char*, const std::string*> scripts[] = {{"SCRIPT_MEPRE", &c.scriptMePre},
                                                                  {"SCRIPT_MEPOST", &c.scriptMePost},
                                                                  {"SCRIPT_YEPRE", &c.scriptYePre},
                                                                  {"SCRIPT_YEPOST", &c.scriptYePost}};
    // An empty script has no line at all, which reads back as empty too.
    for (const auto& [key, value] : scripts)
        if (!value->empty())
            put(key, *value);
    if (module == MODULE_GL)
        put("GLRETAINED", c.glRetained);
    return text;
}

int closecnf_write(int module, const std::string& folder, const std::string& client) {
    if (module < 1 || module > 5)
        return 0;
    const CloseConfig& c = g_closeout.config[static_cast<size_t>(module)];
    const std::string path = closecnf_path(module, folder, client);
    // All the text values are checked, including glRetained for modules whose file has no such
    // key. An equals sign would cut a value at the next read and a line break would split it.
    const std::string* values[] = {&c.meClient,    &c.mePath,       &c.yeClient,     &c.yePath,       &c.scriptMePre,
                                   &c.scriptMePost, &c.scriptYePre, &c.scriptYePost, &c.glRetained};
    bool plain = true;
    for (const std::string* v : values)
        plain = plain && plainValue(*v);
    for (char letter : {c.meStyle, c.yeStyle, c.removePaidInv, c.removeInvoiceFlag})
        plain = plain && letter != '=' && letter != '\r' && letter != '\n';
    // The check comes first, so an unfit value leaves the old file in place and is reported with
    // the same message as a failed write.
    if (!plain || !file_replaceContents(path.c_str(), closecnf_text(module, c))) {
        msg_box("Could not write " + path);
        return 0;
    }
    return 1;
}

int closecnf_writeAll() {
    int ok = 1;
    // A failure does not stop the loop: the remaining modules are still written, and the result is
    // 1 only if all five succeeded.
    for (int m = 1; m <= 5; ++m)
        ok &= closecnf_write(m, g_closeout.folder[static_cast<size_t>(m)], g_closeout.client[static_cast<size_t>(m)]);
    return ok;
}

int closecnf_raiseYearEndClient(int module) {
    if (module < 1 || module > 5)
        return 0;
    const std::string& folder = g_closeout.folder[static_cast<size_t>(module)];
    const std::string& client = g_closeout.client[static_cast<size_t>(module)];
    // Read without substitutions because the settings go straight back to the file; otherwise "%Y"
    // in YEPATH would be fixed at this year's number for good.
    closecnf_read(module, folder, client, false);
    CloseConfig& c = g_closeout.config[static_cast<size_t>(module)];
    // "12" becomes "13"; an empty client counts as 0 and becomes "1".
    c.yeClient = std::to_string(std::atoi(c.yeClient.c_str()) + 1);
    int ok = closecnf_write(module, folder, client);
    // Puts the replaced paths and scripts back in memory for the rest of the close. After a failed
    // write it also brings back what the file holds, so the raised number does not stay in memory
    // alone.
    closecnf_read(module, folder, client, true);
    return ok;
}
