/*
 * Gives the module close-outs their common way to open, walk and rewrite ISAM tables and to reset
 * flat files. A table object is built with its layout and keys first, then opened for a client,
 * and only then walked by the flag roll or the product code roll. Both rolls change fields of the
 * current record and save them through Rewrite. A failed write does not return to the caller: it
 * shows a message and ends the program, so a close cannot go on past a record it could not save.
 */
#include "subledgerframe.h"

#include "closeoutprogress.h"
#include "glrecords.h"
#include "groupfile.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <vector>

namespace {

// Key failures of a close's tables end the program with the key's name.
int fatalReport(const char*, int, const char*) {
    return 1;
}

bool present(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

} // namespace

CSubledgerTable::CSubledgerTable(int firstNumber, const char* stem, const FieldTable& layout,
                                 std::initializer_list<const char*> keyDescriptions, const char* writeName)
    : m_first(firstNumber), m_length(layout.recordLength), m_stem(stem), m_writeName(writeName) {
    SetFile(firstNumber, stem);
    SetFieldTable(&layout);
    int k = 1;
    for (const char* description : keyDescriptions) {
        // The layout numbers its keys from 1, and key k gets the kit number firstNumber + k, which
        // KeyNumber relies on. Descriptions beyond the layout's key count are ignored.
        if (k > layout.keyCount)
            break;
        AddKey(firstNumber + k, &layout.keys[k], description);
        ++k;
    }
    SetErrorCallback(fatalReport);
}

bool CSubledgerTable::Open(const std::string& folder, const std::string& client, bool create,
                           const char* sizeMessage) {
    const std::string data = folder + "/" + m_stem + "." + client;
    const bool exists = present(data);
    if (!exists && !create) {
        msg_box("Could not open file " + data);
        return false;
    }
    // The record length is checked on the data file before its indexes are looked for.
    if (exists && sizeMessage && OPNFIL(GetFileNumber(), data.c_str(), ISAM_SHARED) == 0) {
        // This first open serves the length check alone and is closed again before OpenFiles opens
        // the data file with its indexes. A file that is about to be created has no length to
        // check.
        closeout_checkSize(GetFileNumber(), m_length, sizeMessage);
        CLSFIL(GetFileNumber(), 0);
    }
    SetCreateWhenMissing(create);
    if (!OpenFiles((folder + "/").c_str(), client.c_str())) {
        msg_box("Could not open file " + data);
        return false;
    }
    return true;
}

void CSubledgerTable::Rewrite() {
    if (!WriteRecord(false))
        subledger_writeFailed(m_writeName);
}

bool CSubledgerTable::IsNonZero(int field) {
    return std::fabs(num_parse(GetField(field))) >= 0.00001;
}

// Two closes retire a record: 'Y' becomes 'L' at the first and 'L' becomes 'N' at the second. The
// 'N' then stops later walks. A null pointer is treated like an empty flag, which turns into 'L'
// under FLAGS_BLANK_IS_OPEN and into 'N' under FLAGS_Y_ONLY.
char subledger_nextFlag(const char* current, FlagRule rule) {
    const char c = current ? current[0] : '\0';
    if (c == 'N')
        return 0;
    if (c == 'Y' || (rule == FLAGS_BLANK_IS_OPEN && (c == '\0' || c == ' ')))
        return 'L';
    return 'N';
}

// Relies on the key running in time order, so everything behind the first 'N' is already retired.
// Flags of Y, Y, L, N, N from the newest back become L, L, N, N, N, and the result is 3.
long subledger_rollFlags(CSubledgerTable& table, int key, int flagField, FlagRule rule,
                         const std::function<void(long)>& step) {
    char found[CQOR_CtreeDB::kKeyPart + 8];
    const int number = table.KeyNumber(key);
    long n = 0;
    // The addresses first: a rewrite keeps the walked key, but the walk must not see its own writes.
    std::vector<long> addresses;
    for (long address = LSTKEY(number, found); address != 0; address = PRVKEY(number, found))
        addresses.push_back(address);
    for (long address : addresses) {
        table.SetRecordAddress(address);
        table.ReadRecord();
        const char next = subledger_nextFlag(table.GetField(flagField), rule);
        // The record that ends the walk is neither rewritten nor counted.
        if (next == 0)
            break;
        const char text[2] = {next, '\0'};
        table.SetField(flagField, text);
        table.Rewrite();
        ++n;
        if (step)
            step(n);
    }
    return n;
}

void subledger_resetFlat(const std::string& folder, const char* stem, const std::string& client, const char* text) {
    const std::string path = folder + "/" + stem + "." + client;
    if (!groupfile_replace(path, text))
        subledger_writeFailed(path);
}

void subledger_resetGlDetail(const std::string& path, bool yearEnd) {
    if (yearEnd) {
        if (!groupfile_replace(path, "0\n0\n"))
            subledger_writeFailed(path);
        return;
    }
    // A month end has nothing to reset when the file is missing, so it returns without creating
    // one.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // With no line end in the file, the whole content counts as the first line.
    const std::string first = bytes.substr(0, bytes.find('\n'));
    const std::string header = first + "\n" + first + "\n";
    // Padded with blanks so that the replacement below has a full header's length to cover. A file
    // holding just "12\n" grows from 3 to 6 bytes.
    if (bytes.size() < header.size())
        bytes.resize(header.size(), ' ');
    // Overwrites in place and keeps the rest at its offset: "12\n07\n" at the start becomes
    // "12\n12\n" and the bytes after it do not move.
    bytes.replace(0, header.size(), header);
    if (!groupfile_replace(path, bytes))
        subledger_writeFailed(path);
}

void subledger_writeFailed(const std::string& name) {
    msg_box("Could not write " + name);
    std::exit(1);
}

std::string subledger_field(CQOR_CtreeDB& table, int field) {
    std::string s = table.GetField(field);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

// Walks the whole file by its first key and saves each code it changes. The previous content of
// the prior year, or of the oldest month, is dropped.
void closeout_rollProductCodes(CSubledgerTable& t, bool year, bool sevenCharactersOnly) {
    enum { CURRENT_MONTH = 3, CURRENT_YEAR = 4, PRIOR_YEAR = 5, PRIOR_MONTH_1 = 6 };
    // At least 1, so the progress total is not zero for an empty file.
    closeout_postProgress(1, 0, static_cast<int>(std::max<long>(DATENT(t.GetFileNumber()), 1)));
    closeout_postStatus(1, "Scanning Product Codes", 4, 0);
    char key[CQOR_CtreeDB::kKeyPart + 8];
    const int number = t.KeyNumber(1);
    for (long address = FRSKEY(number, key); address != 0; address = NXTKEY(number, key)) {
        t.SetRecordAddress(address);
        t.ReadRecord();
        closeout_postProgress(1, -1, 0);
        // The code is taken from the layout's last field, so a field appended to that layout would
        // change what is tested here.
        if (sevenCharactersOnly && subledger_field(t, t.FieldCount()).size() != 7)
            continue;
        if (year) {
            // The prior year takes its value before the current year is emptied; the other order
            // would lose the year.
            t.SetField(PRIOR_YEAR, t.GetField(CURRENT_YEAR));
            t.SetField(CURRENT_YEAR, "");
        } else {
            // Starts at the oldest month: field 17 takes 16, then 16 takes 15, down to 7 taking 6.
            // Going upward would copy the newest month into all of them.
            for (int k = 11; k >= 1; --k)
                t.SetField(PRIOR_MONTH_1 + k, t.GetField(PRIOR_MONTH_1 + k - 1));
            // Done after the shift, when the old value of this field is already saved one place
            // back.
            t.SetField(PRIOR_MONTH_1, t.GetField(CURRENT_MONTH));
            t.SetField(CURRENT_MONTH, "");
        }
        t.Rewrite();
    }
}
