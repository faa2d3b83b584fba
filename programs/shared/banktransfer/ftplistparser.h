#pragma once
// The lines of an FTP server's directory listing, read by the rules of the public-domain
// ftpparse routine: EPLF, UNIX long listings, MultiNet/VMS and MS-DOS lines.

#include <ctime>
#include <string>
#include <string_view>

// One file or folder of a listing.
struct FtpListEntry {
    static constexpr size_t kNameLength = 263;
    std::string name;          // at most 263 characters; a link keeps " -> " and its target
    long long modified = 0;    // seconds since 1 January 1970 UTC, 0 when the line gives none
    double size = 0.0;         // bytes
    int folder = 0;            // 1 only for a UNIX listing line of type 'd'
};

class FtpListParser {
public:
    enum SizeKind { SizeUnknown = 0, SizeBinary = 1 };
    enum TimeKind { TimeUnknown = 0, TimeLocal = 1, TimeRemoteMinute = 2, TimeRemoteDay = 3 };

    // The clock fixes the year of a UNIX line that shows a time and no year.
    explicit FtpListParser(std::time_t now = std::time(nullptr));

    // Parses one line (without its line end); false when it is of no known form.
    bool Parse(std::string_view line);
    // The line as an entry; false when it is not recognised or names nothing.
    bool ToEntry(std::string_view line, FtpListEntry& entry);

    // The result of the last Parse.
    size_t nameOffset = 0;
    size_t nameLength = 0;
    bool tryCwd = false;  // may be a folder
    bool tryRetr = false; // may be a file
    int sizeKind = SizeUnknown;
    long long size = 0;
    int timeKind = TimeUnknown;
    long long modified = 0;
    std::string id;
    char unixType = '\0'; // the type letter of a UNIX line, else '\0'

    // Seconds since 1970 of a date of the proleptic Gregorian calendar (month 0 to 11).
    static long long DaySeconds(long long year, int month, int day);

private:
    long long GuessYearSeconds(int month, int day) const;
    void Clear();

    long long now_;
    long long currentYear_;
};
