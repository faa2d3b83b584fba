/*
 * Loads the GL period file into g_closeout.glPeriod, works out its calendar values and writes it
 * back. gldate_write depends on an earlier gldate_read, since it takes the path from the loaded
 * period. After a change to the stored values glperiod_derive must be called again, as writing
 * does not refresh the derived ones.
 */
#include "gldate.h"

#include "closeoutstate.h"
#include "filetext.h"
#include "groupfile.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

std::string fileName(const std::string& folder, const std::string& client) {
    return folder + "/gldate." + client;
}

} // namespace

void glperiod_derive(GlPeriod& p) {
    p.fiscalYear4 = p.fiscalYear >= 80 ? 1900 + p.fiscalYear : 2000 + p.fiscalYear;
    p.yearEndYear = p.fiscalYear4 + (p.firstMonth >= 2 ? 1 : 0);
    // With first month 4 and fiscal year 24, period 9 is month 12 of 2024; period 10 gives 13 and
    // so month 1 of 2025.
    int month = p.period + p.firstMonth - 1;
    if (month > 12) {
        p.calendarMonth = month - 12;
        p.calendarYear = p.yearEndYear;
    } else {
        p.calendarMonth = month;
        p.calendarYear = p.fiscalYear4;
    }
}

bool gldate_read(const std::string& folder, const std::string& client) {
    const std::string path = fileName(folder, client);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    long values[5] = {};
    for (long& v : values) {
        std::string line;
        int end = file_readLine(line, file);
        // Converted before the end is tested, so what the last read delivered still counts; values
        // not reached stay 0.
        v = std::strtol(line.c_str(), nullptr, 10);
        if (end != 0)
            break;
    }
    std::fclose(file);
    GlPeriod& p = g_closeout.glPeriod;
    p.loaded = true;
    p.folder = folder;
    p.client = client;
    p.stored1 = values[0];
    p.stored2 = values[1];
    p.firstMonth = static_cast<int>(values[2]);
    p.period = static_cast<int>(values[3]);
    p.fiscalYear = static_cast<int>(values[4]);
    glperiod_derive(p);
    return true;
}

std::string gldate_text(const GlPeriod& p) {
    // The order must stay that of values[] in gldate_read.
    char text[128];
    std::snprintf(text, sizeof text, "%ld\n%ld\n%d\n%d\n%d\n", p.stored1, p.stored2, p.firstMonth, p.period,
                  p.fiscalYear);
    return text;
}

bool gldate_write() {
    const GlPeriod& p = g_closeout.glPeriod;
    if (!p.loaded)
        return false;
    const std::string path = fileName(p.folder, p.client);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    return groupfile_replace(path, gldate_text(p));
}
