#pragma once
// What the receivables, payables and inventory close-outs share: a table of one of the
// module's files on its layout, the walk that rolls a live file's current-month or current-year
// flags from the newest record back, and the flat counter and GL detail files a close resets.
// Every write goes to the kit's current group, so a close and its log entry land together.

#include "ctreedb.h"

#include <functional>
#include <initializer_list>
#include <string>

class CSubledgerTable : public CQOR_CtreeDB {
public:
    // Data file kit number first, then one per key in the layout's order with its description.
    CSubledgerTable(int firstNumber, const char* stem, const FieldTable& layout,
                    std::initializer_list<const char*> keyDescriptions, const char* writeName);
    // Opens "<folder>/<stem>.<client>" and its indexes. create: made when missing. A size message
    // is checked against the data file's record length (another length shows it and ends the
    // program, exit code 1). A missing file that is not made here: "Could not open file <path>",
    // false.
    bool Open(const std::string& folder, const std::string& client, bool create, const char* sizeMessage);
    int KeyNumber(int key) const { return m_first + key; }
    // Writes the current record back with its keys; a refusal ends the program with the write name.
    void Rewrite();
    // Whether the field's text, read as a number, is at least 0.00001 in size.
    bool IsNonZero(int field);

private:
    int m_first;
    int m_length;
    std::string m_stem;
    const char* m_writeName;
};

// How a walk treats the flag of a record: which values make "L", which end the walk.
enum FlagRule {
    // Empty, blank or 'Y' becomes "L", 'N' ends the walk, anything else becomes "N".
    FLAGS_BLANK_IS_OPEN,
    // 'Y' becomes "L", 'N' ends the walk, anything else becomes "N".
    FLAGS_Y_ONLY,
};
// Walks the key from its newest entry back and rewrites every record visited with its new flag;
// each calls step with the count so far. The count of records rewritten.
long subledger_rollFlags(CSubledgerTable& table, int key, int flagField, FlagRule rule,
                         const std::function<void(long)>& step);
// The flag's next value under the rule; 0 when the walk ends at it.
char subledger_nextFlag(const char* current, FlagRule rule);

// "<folder>/<stem>.<client>" := text (in the group); a refusal ends the program.
void subledger_resetFlat(const std::string& folder, const char* stem, const std::string& client, const char* text);
// The GL interface detail file of a module: at year end emptied to the header "0\n0\n"; at month
// end, when it exists, its first line written back as both header lines over its start.
void subledger_resetGlDetail(const std::string& path, bool yearEnd);
// "Could not write <name>" and the end of the program (exit code 1).
[[noreturn]] void subledger_writeFailed(const std::string& name);
// Blank-filled text of the field without trailing blanks.
std::string subledger_field(CQOR_CtreeDB& table, int field);

// The product codes by their key: month end Current Month into Prior Month 1 and the older months
// one place back; year end Current Year into Prior Year (the layout shared by receivables and
// payables). sevenCharactersOnly: only codes of exactly seven characters, right-trimmed.
void closeout_rollProductCodes(CSubledgerTable& codes, bool yearEnd, bool sevenCharactersOnly);
