/*
 * Builds the whole CSV text in memory, then puts it in place through a temporary file and a
 * rename, so a failure before the rename leaves an earlier export as it was. In full mode the
 * first cell of each row names the employee, whose slip is built and whose master fields are added
 * to the same line. The deposit file must be open while those cells are gathered.
 */
#include "t4csv.h"

#include "datetext.h"
#include "isam.h"
#include "paydepos.h"
#include "paymast.h"
#include "text.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Blanks and zeros both count as no date, so "000000" and "" give false.
bool isNonZeroDate(const std::string& date) {
    return date.find_first_not_of("0 ") != std::string::npos;
}

std::string isoDate(const std::string& date, int mode) {
    if (date.empty())
        return std::string();
    char text[16] = {};
    text_copyBounded(text, date.c_str(), 7);
    date_toLongForm(text, mode);
    // A value that does not come out as eight characters is exported as it was stored. Otherwise
    // 20240315 becomes 2024-03-15.
    if (std::strlen(text) != 8)
        return date;
    char out[16];
    std::snprintf(out, sizeof out, "%4.4s-%2.2s-%2.2s", text, text + 4, text + 6);
    return out;
}

// The master fields of the employee as the full export writes them.
std::vector<std::string> masterCells(const T4SlipData& slip) {
    std::string institution, transit, account;
    // Without a deposit record the three texts stay empty, and so do the bank columns, whatever
    // the master holds there.
    if (EQLKEY(PAYDEPOS_KEY, slip.employee.c_str()) != 0) {
        paydepos_record().address = EQLKEY(PAYDEPOS_KEY, slip.employee.c_str());
        paydepos_unpackFields(1);
        institution = paydepos_field(DEP_INSTITUTION);
        transit = paydepos_field(DEP_TRANSIT);
        account = paydepos_field(DEP_ACCOUNT);
    }
    std::vector<std::string> cells;
    // Runs from 1 in the same order as the title loop in t4csv_write, with the two names last
    // there too. A change to one must be made in the other, or the columns shift against their
    // titles.
    for (int f = 1; f <= kEmployeeMasterFields; ++f) {
        std::string value = slip.master[static_cast<size_t>(f)];
        if (f == T4M_BANK_NUMBER)
            value = institution;
        else if (f == T4M_BRANCH_NUMBER)
            value = transit;
        else if (f == T4M_ACCOUNT_NUMBER)
            value = account;
        else if (kEmployeeMasterRecord.fields[f].type == 'G')
            value = isoDate(value, f == EMP_DATE_OF_BIRTH ? 1 : 0);
        cells.push_back(value);
    }
    cells.push_back(slip.firstName);
    cells.push_back(slip.lastName);
    return cells;
}

// The flag says whether the line already holds cells: false at its start, true when master cells
// follow a row.
void appendLine(std::string& out, const std::vector<std::string>& cells, bool comma) {
    for (const std::string& c : cells) {
        if (comma)
            out += ',';
        out += t4csv_cell(c);
        comma = true;
    }
}

} // namespace

std::string t4csv_cell(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // A quote inside the text is doubled, so 5" pipe is written as "5"" pipe".
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

bool t4csv_write(const std::string& path, const T4CsvTable& table, bool full, const T4Run& run,
                 std::string* error) {
    std::string text;
    appendLine(text, table.titles, false);
    if (full) {
        paydepos_open();
        std::vector<std::string> names;
        for (int f = 1; f <= kEmployeeMasterFields; ++f)
            names.push_back(kEmployeeMasterRecord.fields[f].name);
        names.push_back("First Name");
        names.push_back("Last Name");
        appendLine(text, names, true);
    }
    text += "\n";
    T4SlipData slip;
    for (const std::vector<std::string>& row : table.rows) {
        if (full) {
            char number[16] = {};
            text_copyBounded(number, row.empty() ? "" : row[0].c_str(), 6);
            text_zeroPadUpper(number, 5);
            t4_buildSlip(run, number, &slip);
            // Employees with a termination date are left out of the full export only; the list
            // alone keeps every row.
            if (isNonZeroDate(slip.master[EMP_TERM_DATE]))
                continue;
        }
        appendLine(text, row, false);
        if (full)
            appendLine(text, masterCells(slip), true);
        text += "\n";
    }
    if (full)
        paydepos_close();

    // A new file beside the target, renamed over it once whole.
    const std::string dir = path.substr(0, path.find_last_of('/') + 1);
    // The temporary file shares the target's folder because rename cannot move a file between file
    // systems. A bare file name has no folder part and uses the current one.
    std::string temp = (dir.empty() ? std::string("./") : dir) + ".t4export.XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    bool ok = fd >= 0;
    if (ok) {
        // The full export holds SINs and bank numbers: the user's alone. The list alone is an
        // ordinary file.
        if (!full) {
            // The mask can only be read by setting it, so it is put back at once. mkstemp gives
            // the file to its owner alone; with a mask of 022 this widens it to 0644.
            const mode_t mask = umask(0);
            umask(mask);
            fchmod(fd, 0666 & ~mask);
        }
        size_t done = 0;
        while (ok && done < text.size()) {
            // A write may take fewer bytes than asked, so the loop goes on from the count done.
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            ok = n > 0;
            done += n > 0 ? static_cast<size_t>(n) : 0;
        }
        // The call stands before ok so that it runs even after a failed write, and likewise the
        // close below. Flushing comes before the rename, so the target's name is not given to data
        // still unwritten.
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        if (ok)
            ok = std::rename(name.data(), path.c_str()) == 0;
        if (!ok)
            ::unlink(name.data());
    }
    if (!ok && error)
        *error = "Could not open export file";
    return ok;
}
