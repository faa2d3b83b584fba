#pragma once
// The company file payname.<client>: 22 text lines of up to 60 characters with the company's
// name, address, identification and payroll options, and the data-format stamp 'V' with three
// digits at byte 800. The text stays before the stamp; readers stop a line at a NUL.

#include <string>
#include <vector>

inline constexpr int kCompanyLines = 22;
inline constexpr int kCompanyLineWidth = 60;
inline constexpr long kCompanyStampOffset = 800;

struct CompanyHeader {
    char companyName[61];
    char address[61];
    char city[61];
    char postalCode[10];
    char contactName[61];
    char phone[13];
    char businessNumber[16];
    char password[61]; // line 9 as stored: a marked hash, or a clear text of older files
    char line10[10];
    int line12Number;
    int laserOption;
    int line2Number;
    int line13Number;
    int line17First;
    int line17Second;
    int dateFormatNumber; // line 20 in the payroll package proper or after "HPHP", else line 16
    int line18Option;
    int line19Option;
    char line14[4];
    char line15[31];
    char line21[8];
    char client[10];
    char line22[61];
};

// Owned here: the current client's company data, filled by payname_loadHeader.
extern CompanyHeader g_companyHeader;

// Reads the current client's payname. into g_companyHeader.
void payname_loadHeader();
// Fills the header from the file; nothing changes when the file cannot be read.
void payname_readHeader(const char* path, CompanyHeader* out, const char* client);
// Reads the 22 lines into the shared line slots (each emptied first); 0 when the file cannot
// be opened, else 1. The file is only read.
int payname_readLines(const char* path);
// Line n (1 to 22) as last read.
const char* payname_line(int n);

// Writes the 22 lines, the four empty lines and the stamp "V" and the format number; a clear
// password on line 9 is stored as payname_storedPassword gives it. Each line is cut to 60 characters; a text that would run
// into byte 800 is refused (false) and the file is left as it was.
bool payname_writeFile(const char* path, const std::vector<std::string>& lines, int formatNumber);
// The stamp at byte 800, "V000" for files that predate it.
std::string payname_readStamp(const char* path);
// Sets the stamp of an existing file, keeping its text; false when the text runs to byte 800.
bool payname_writeStamp(const char* path, int formatNumber);

// Rewrites the company file (the current client's when the path is empty) from the header; 0
// when the file cannot be opened for update, or when the text would reach the stamp at byte
// 800 (the file is then left as it was). Lines the header does not hold keep what they held,
// and so does everything from byte 800 on. In payroll-alone mode, or when line 16 of the file
// reads "HPHP", the date-format code goes on line 20 with the flags on lines 17 to 19;
// otherwise the code goes on line 16. A clear password is stored hashed. In a kit group the file
// is replaced when the group commits.
int payname_writeHeader(const char* path, const CompanyHeader* header);
enum class PaynameLayout { FromFile, DateOnLine16, DateOnLine20 };
// The same with the layout chosen by the caller (a new client is written with lines 17 to 20).
int payname_writeHeaderAs(const char* path, const CompanyHeader* header, PaynameLayout layout);

// The stored form of a company password: a marker, a random salt and a slow salted hash.
std::string payname_hashPassword(const char* clear);
bool payname_isHashedPassword(const char* stored);
// Line 9 for a typed password: empty stays empty, a hash stays as it is, a clear text becomes
// the hash of its lower-cased form, since letter case never counts in a client password.
std::string payname_storedPassword(const char* typed);
// The one check of every password prompt: whether the typed password opens a client whose
// password line is stored. Letter case never counts: a hash is tried with the typed text
// lower-cased and, for hashes of older files, as typed; a clear line of an older file is
// compared case-blind. An empty line means no password: the prompts do not ask.
bool payname_checkPassword(const char* typed, const char* stored);
// The stored form of a password just typed: always its hash (of the lower-cased text), even of
// a text that looks like a hash; empty stays empty.
std::string payname_newPassword(const char* typed);
// After a right log-in: when line 9 of the company file still holds an older release's clear
// text and the typed password opens it, line 9 becomes its hash and every other byte stays.
// True when the file now holds a hash or no password; false when the password does not open it
// or the file cannot be rewritten.
bool payname_hashOldPassword(const char* path, const char* typed);
