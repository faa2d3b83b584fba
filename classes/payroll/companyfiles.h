#pragma once
// The company files of the suite's other modules, "glname.", "arname.", "apname.", "invname."
// plus the client, in each module's folder: text lines of up to 60 characters, written by
// those modules' own programs. Line n of the file is line(n) of the record; the typed values
// are the ones the close-outs and the automatic close-out list take from them.

#include <string>
#include <vector>

struct CompanyLines {
    std::vector<std::string> lines; // [0] unused; 1..count
    bool found = false;
    const std::string& line(int n) const;
    void setLine(int n, const std::string& text);
    int count() const { return lines.empty() ? 0 : static_cast<int>(lines.size()) - 1; }
};

struct GlCompanyRecord {
    CompanyLines text; // lines 1 to 6
    std::string name() const { return text.line(1); }
    // Line 6: account numbers at or above it belong to the income statement.
    std::string firstIncomeAccount() const { return text.line(6).substr(0, 8); }
};

struct ArCompanyRecord {
    CompanyLines text; // lines 1 to 57
    std::string name() const { return text.line(1); }
    std::string glClient() const { return text.line(13); }
    std::string glFolder() const { return text.line(14); }
    char option44() const;
    char option45() const; // 'S' when empty
    std::string statementTitle() const; // "Statement of Account" when empty
};

struct ApCompanyRecord {
    CompanyLines text; // lines 1 to 27
    std::string name() const { return text.line(1); }
    std::string glClient() const { return text.line(8); }
    std::string glFolder() const { return text.line(9); }
    bool flagL() const { return text.line(11).size() > 1 && text.line(11)[1] == 'L'; }
    char option12() const { return text.line(12).empty() ? ' ' : text.line(12)[0]; }
};

struct InvCompanyRecord {
    CompanyLines text; // lines 1 to 23, trailing blanks removed
    std::string client;  // from the file name's extension, at most 4 characters
    std::string backupMark; // the 14 characters at byte 510
    std::string text715, text740; // 30 characters each
    std::string formatStamp = "000"; // byte 800: 'V' and three characters, held as "d.dd" less the point
    int decimals[3] = {1, 1, 1};
    std::string name() const { return text.line(1); }
    double rate() const; // line 4 in hundredths
    std::string arClient() const { return text.line(10); }
    std::string arFolder() const { return text.line(11); }
    std::string apClient() const { return text.line(12); }
    std::string apFolder() const { return text.line(13); }
    std::string glClient() const { return text.line(14); }
    std::string glFolder() const { return text.line(15); }
    // The client is a backup copy (its company file begins at 510 with "BACKUP").
    bool isBackup() const { return backupMark.compare(0, 6, "BACKUP") == 0; }
    std::string backupDate() const { return backupMark.size() > 7 ? backupMark.substr(7) : std::string(); }
};

// The lines per module's company file.
inline constexpr int kGlCompanyLines = 6, kArCompanyLines = 57, kApCompanyLines = 27, kInvCompanyLines = 23;

// The record from the file at path; a missing file leaves it cleared (found false).
void glname_read(const char* path, GlCompanyRecord& record);
void arname_read(const char* path, ArCompanyRecord& record);
void apname_read(const char* path, ApCompanyRecord& record);
void invname_read(const char* path, InvCompanyRecord& record);
// The same with the file's name under the procedural data path (db_makeFileName).
void glname_load(GlCompanyRecord& record);
void arname_load(ArCompanyRecord& record);
void apname_load(ApCompanyRecord& record);
void invname_load(InvCompanyRecord& record);
