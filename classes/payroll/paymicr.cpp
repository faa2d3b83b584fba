#include "paymicr.h"

#include "datapath.h"
#include "filetext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

MicrSettings g_micrSettings;

namespace {

std::string trimmedRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    return s;
}

template <std::size_t N> void put(char (&slot)[N], const std::string& text) {
    std::string t = trimmedRight(text.substr(0, N - 1));
    std::memcpy(slot, t.c_str(), t.size() + 1);
}

} // namespace

int paymicr_read() {
    std::memset(&g_micrSettings, 0, sizeof g_micrSettings);
    FILE* file = std::fopen(db_makeFileName("paymicr"), "rb");
    if (!file)
        return 0;
    std::string line;
    int atEnd = file_readLine(line, file);
    if (line.empty()) {
        std::fclose(file);
        return 0;
    }
    MicrSettings& m = g_micrSettings;
    for (int n = 1; n <= 14; ++n) {
        if (n > 1) {
            if (atEnd)
                break;
            atEnd = file_readLine(line, file);
        }
        line = trimmedRight(line);
        if (n == 1) {
            std::size_t bar = line.find('|');
            put(m.faceLine[1], line.substr(0, bar));
            if (bar != std::string::npos)
                put(m.faceLine[2], line.substr(bar + 1));
        } else if (n <= 5) {
            put(m.faceLine[n + 1], line);
        } else if (n <= 10) {
            put(m.bankLine[n - 5], line);
        } else if (n == 11) {
            put(m.transit, line);
        } else if (n == 12) {
            put(m.onUs, line);
        } else if (n == 13) {
            m.printBorders = line[0] == 'Y' ? 1 : 0;
        } else {
            m.twoSignatureLines = line[0] == 'Y' ? 1 : 0;
        }
    }
    std::fclose(file);
    return 1;
}

bool paymicr_write() {
    const MicrSettings& m = g_micrSettings;
    std::string text = m.faceLine[1];
    if (m.faceLine[2][0])
        text += std::string("|") + m.faceLine[2];
    text += "\n";
    for (int n = 3; n <= kMicrFaceLines; ++n)
        text += std::string(m.faceLine[n]) + "\n";
    for (int n = 1; n <= kMicrBankLines; ++n)
        text += std::string(m.bankLine[n]) + "\n";
    text += std::string(m.transit) + "\n" + m.onUs + "\n";
    text += m.printBorders ? "Y\n" : "N\n";
    text += m.twoSignatureLines ? "Y\n" : "N\n";
    text += "\n\n\n";

    const std::string path = db_makeFileName("paymicr");
    std::string work = path + ".XXXXXX";
    int fd = mkstemp(work.data());
    if (fd < 0)
        return false;
    // Shared by every clerk of the office: 0666 less the umask, as the data files are.
    mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    ok = ok && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || std::rename(work.c_str(), path.c_str()) != 0) {
        unlink(work.c_str());
        return false;
    }
    return true;
}
