/*
 * Moves the cheque-face settings between one global struct and a text file in which a line's
 * position alone says what it holds. Reading and writing must therefore walk the slots in the same
 * order. Reading clears the struct first, so a failed read leaves empty settings and not the old
 * ones.
 */
#include "paymicr.h"

#include "datapath.h"
#include "filetext.h"
#include "text.h"

#include <cstdio>
#include <cstring>

MicrSettings g_micrSettings;

namespace {

constexpr char kNameSeparator = '|';

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

int paymicr_read() {
    MicrSettings& s = g_micrSettings;
    std::memset(&s, 0, sizeof s);
    FILE* f = std::fopen(db_makeFileName("paymicr"), "rb");
    if (!f)
        return 0;
    auto next = [f] {
        std::string line;
        file_readLine(line, f);
        return trimmed(line);
    };
    std::string first = next();
    if (first.empty()) {
        std::fclose(f);
        return 0;
    }
    // Both names share the first line: "Name |Second" gives company[1] "Name" and company[2]
    // "Second". Without a separator, substr(0, npos) takes the whole line as the first name.
    size_t bar = first.find(kNameSeparator);
    paymicr_setText(s.company[1], trimmed(first.substr(0, bar)));
    paymicr_setText(s.company[2], bar == std::string::npos ? "" : first.substr(bar + 1));
    for (int slot = 3; slot <= 6; ++slot)
        paymicr_setText(s.company[slot], next());
    for (int slot = 1; slot <= 5; ++slot)
        paymicr_setText(s.bank[slot], next());
    paymicr_setText(s.transit, next());
    paymicr_setText(s.onUs, next());
    // Only a capital Y switches an option on; an empty line or other text counts as no.
    s.printBorders = next().starts_with('Y') ? 1 : 0;
    s.twoSignatureLines = next().starts_with('Y') ? 1 : 0;
    std::fclose(f);
    return 1;
}

int paymicr_write(std::string* error) {
    const MicrSettings& s = g_micrSettings;
    std::string bytes = s.company[1];
    if (s.company[2][0])
        bytes += kNameSeparator + std::string(s.company[2]);
    bytes += "\n";
    for (int slot = 3; slot <= 6; ++slot)
        bytes += std::string(s.company[slot]) + "\n";
    for (int slot = 1; slot <= 5; ++slot)
        bytes += std::string(s.bank[slot]) + "\n";
    bytes += std::string(s.transit) + "\n" + s.onUs + "\n";
    bytes += s.printBorders ? "Y\n" : "N\n";
    bytes += s.twoSignatureLines ? "Y\n" : "N\n";
    bytes += "\n\n\n";
    return file_replaceContents(db_makeFileName("paymicr"), bytes, error) ? 0 : -1;
}
