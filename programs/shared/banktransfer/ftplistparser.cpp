/*
 * Reads one line of an FTP folder listing and finds the name, size, time and kind of entry in it.
 * Parse clears the fields and picks the format by the first character, then by a ';', then by a
 * leading digit: EPLF, UNIX, VMS or MS-DOS. The name is kept as an offset and length into the
 * caller's line, and ToEntry uses them on that same line to fill an entry. Times are seconds since
 * 1970, and dates written out in a line are counted as if they were UTC. For UNIX lines without a
 * year the parser infers one from the time it was constructed with.
 */
#include "ftplistparser.h"
#include "textcase.h"

#include <algorithm>
#include <cctype>

namespace {

// Digits only, at most 18 of them: a listing is outside input.
long long number(std::string_view s) {
    // Reading stops at the first character that is no digit: "12ab" gives 12, while "" and "staff"
    // give 0. Eighteen digits always fit a long long, and later ones are ignored.
    long long value = 0;
    int digits = 0;
    for (char c : s) {
        if (c < '0' || c > '9' || ++digits > 18)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A day, year, hour or minute: taken no larger than a billion, so that the second counts made
// of it stay far inside a long long whatever a line says.
long long datePart(std::string_view s) {
    return std::min(number(s), 1000000000LL);
}

// Takes the English three-letter names in either case and counts from 0, so "SEP" gives 8. The -1
// for other words is how Parse tells a size from a month.
int monthOf(std::string_view s) {
    static const char* kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                      "jul", "aug", "sep", "oct", "nov", "dec"};
    if (s.size() != 3)
        return -1;
    for (int m = 0; m < 12; ++m) {
        bool same = true;
        for (int i = 0; i < 3; ++i)
            same = same && text_lowerAscii(s[i]) == kMonths[m][i];
        if (same)
            return m;
    }
    return -1;
}

} // namespace

FtpListParser::FtpListParser(std::time_t now) : now_(static_cast<long long>(now)) {
    // The year of now, by walking the day count forward from 1970.
    long long year = 1970;
    while (DaySeconds(year + 1, 0, 1) <= now_)
        ++year;
    // For a time before 1970 the first loop does not move, and this one walks back instead.
    while (year > 1 && DaySeconds(year, 0, 1) > now_)
        --year;
    currentYear_ = year;
}

long long FtpListParser::DaySeconds(long long year, int month, int day) {
    // Days from 1 March of year 0, then moved to 1970 (Howard Hinnant's civil day count).
    long long m = month + 1;
    // Far beyond any listing's year: the day count cannot overflow.
    year = std::clamp(year, -1000000000LL, 1000000000LL);
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    long long y = year - (m <= 2 ? 1 : 0);
    // Rounds down for negative years too, where plain division would round towards zero.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1 January 1970 y is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
    // 719468 is 0. A day past the month's end is not refused but runs on into the next month.
    return (era * 146097 + doe - 719468) * 86400;
}

// Tries last year first and takes the first year that puts the date less than 350 days before now.
// On 10 January 2024 "Dec 20" becomes 2023 and "Jan 5" becomes 2024. On 20 December 2024 "Jan 2"
// would be 353 days old, so it becomes 2025.
long long FtpListParser::GuessYearSeconds(int month, int day) const {
    for (long long year = currentYear_ - 1; year < currentYear_ + 100; ++year) {
        long long t = DaySeconds(year, month, day);
        if (now_ - t < 350LL * 86400)
            return t;
    }
    return 0;
}

// One parser serves many lines, so nothing from the line before may remain.
void FtpListParser::Clear() {
    nameOffset = nameLength = 0;
    tryCwd = tryRetr = false;
    sizeKind = SizeUnknown;
    size = 0;
    timeKind = TimeUnknown;
    modified = 0;
    id.clear();
    unixType = '\0';
}

// The fields count only when this returns true; a refused line may have filled some of them
// already.
bool FtpListParser::Parse(std::string_view buf) {
    Clear();
    const size_t len = buf.size();
    // The UNIX branch reads buf[1], which this makes valid.
    if (len < 2)
        return false;
    switch (buf[0]) {
    case '+': { // EPLF: facts up to a TAB, then the name
        size_t i = 1;
        for (size_t j = 1; j < len; ++j) {
            if (buf[j] == '\t') {
                nameOffset = j + 1;
                nameLength = len - j - 1;
                return true;
            }
            if (buf[j] == ',') {
                // Each fact is a letter with its value, closed by a comma. In
                // "+r,s280,\tnotes.txt" the 's' fact is "280", and the TAB at 8 puts the name at
                // offset 9. A fact without its comma before the TAB is not read.
                std::string_view fact = buf.substr(i + 1, j - i - 1);
                switch (buf[i]) {
                case '/':
                    tryCwd = true;
                    break;
                case 'r':
                    tryRetr = true;
                    break;
                case 's':
                    sizeKind = SizeBinary;
                    size = number(fact);
                    break;
                case 'm':
                    timeKind = TimeLocal;
                    modified = number(fact);
                    break;
                case 'i':
                    id = std::string(fact);
                    break;
                default:
                    break;
                }
                i = j + 1;
            }
        }
        return false;
    }
    case 'b':
    case 'c':
    case 'd':
    case 'l':
    case 'p':
    case 's':
    case '-': { // UNIX long listing
        unixType = buf[0];
        // A link may lead to a folder or a file, so both flags are set.
        tryCwd = buf[0] == 'd' || buf[0] == 'l';
        tryRetr = buf[0] == '-' || buf[0] == 'l';
        int state = 1;
        int month = 0;
        long long day = 0;
        size_t i = 0;
        for (size_t j = 1; j < len; ++j) {
            // A word ends at the first blank after it. The last word of the line has none, so a
            // line that stops at its time never reaches state 8.
            if (buf[j] != ' ' || buf[j - 1] == ' ')
                continue;
            std::string_view word = buf.substr(i, j - i);
            switch (state) {
            case 1: // permissions
                state = 2;
                break;
            case 2: // link count
                // Such a line has no owner column, so the next word is already the tentative size.
                state = 3;
                if (word.size() == 6 && word[0] == 'f') // NetPresenz
                    state = 4;
                break;
            case 3: // owner
                state = 4;
                break;
            // The word here may be a group or the size. With "ann staff 531 Jan" the size is first
            // 0 from "staff", then 531 in state 5, until "Jan" ends the search; without a group
            // 531 is read here and "Jan" follows at once.
            case 4: // a tentative size
                size = number(word);
                sizeKind = SizeBinary;
                state = 5;
                break;
            case 5: // the month, or else the size once more
                month = monthOf(word);
                if (month >= 0) {
                    state = 6;
                } else {
                    size = number(word);
                    sizeKind = SizeBinary;
                }
                break;
            case 6:
                day = datePart(word);
                state = 7;
                break;
            case 7:
                // An hour of one digit, as in "9:05"; the next case takes "09:05". Both lack a
                // year, which GuessYearSeconds supplies.
                if (word.size() == 4 && word[1] == ':') {
                    timeKind = TimeRemoteMinute;
                    modified = GuessYearSeconds(month, static_cast<int>(day)) + datePart(word.substr(0, 1)) * 3600 +
                               datePart(word.substr(2, 2)) * 60;
                } else if (word.size() == 5 && word[2] == ':') {
                    timeKind = TimeRemoteMinute;
                    modified = GuessYearSeconds(month, static_cast<int>(day)) + datePart(word.substr(0, 2)) * 3600 +
                               datePart(word.substr(3, 2)) * 60;
                } else if (word.size() >= 4) {
                    timeKind = TimeRemoteDay;
                    modified = DaySeconds(datePart(word), month, static_cast<int>(day));
                } else {
                    // Too short for a time or a year: the state stays 7 and the next word is
                    // tried.
                    break;
                }
                // The name is everything after the one blank that ends the time, with any blanks
                // inside it.
                nameOffset = j + 1;
                nameLength = len - j - 1;
                state = 8;
                break;
            default:
                break;
            }
            i = j + 1;
            while (i < len && buf[i] == ' ')
                ++i;
        }
        if (state != 8)
            return false;
        if (buf[0] == 'l') {
            std::string_view name = buf.substr(nameOffset, nameLength);
            size_t arrow = name.find(" -> ");
            // For "a -> b" the name is just "a"; ToEntry puts the target back.
            if (arrow != std::string_view::npos)
                nameLength = arrow;
        }
        // NetWare pads the name with three blanks.
        if ((buf[1] == ' ' || buf[1] == '[') && nameLength > 3 && buf.substr(nameOffset, 3) == "   ") {
            nameOffset += 3;
            nameLength -= 3;
        }
        return true;
    }
    default:
        break;
    }

    // MultiNet and VMS: "CORE.DIR;1          1  8-SEP-1996 16:09 [SYSTEM] (RWE,RWE,RE,RE)"
    size_t i = buf.find(';');
    if (i != std::string_view::npos) {
        nameOffset = 0;
        nameLength = i;
        // "CORE.DIR;1" has its ';' at 8, so the name shrinks to the four letters "CORE". The test
        // for more than 4 keeps a name that is nothing but ".DIR".
        if (i > 4 && buf.substr(i - 4, 4) == ".DIR") {
            nameLength -= 4;
            tryCwd = true;
        }
        tryRetr = !tryCwd;
        // Moves k on to the first character that stop accepts, or returns false at the end of the
        // line, so after each success buf[k] is valid.
        auto skip = [&](size_t& k, auto stop) {
            while (!stop(buf[k]))
                if (++k == len)
                    return false;
            return true;
        };
        auto blank = [](char c) { return c == ' '; };
        auto other = [](char c) { return c != ' '; };
        // Passes the version and the column after it to reach the date. That column is not read,
        // so the size stays unknown.
        if (!skip(i, blank) || !skip(i, other) || !skip(i, blank) || !skip(i, other))
            return false;
        size_t j = i;
        if (!skip(j, [](char c) { return c == '-'; }))
            return false;
        long long day = datePart(buf.substr(i, j - i));
        if (!skip(j, [](char c) { return c != '-'; }))
            return false;
        i = j;
        if (!skip(j, [](char c) { return c == '-'; }))
            return false;
        int month = monthOf(buf.substr(i, j - i));
        if (month < 0)
            return false;
        if (!skip(j, [](char c) { return c != '-'; }))
            return false;
        i = j;
        if (!skip(j, blank))
            return false;
        long long year = datePart(buf.substr(i, j - i));
        if (!skip(j, other))
            return false;
        i = j;
        if (!skip(j, [](char c) { return c == ':'; }))
            return false;
        long long hour = datePart(buf.substr(i, j - i));
        if (!skip(j, [](char c) { return c != ':'; }))
            return false;
        i = j;
        // A second colon ends the minutes as well, so seconds are ignored.
        if (!skip(j, [](char c) { return c == ':' || c == ' '; }))
            return false;
        long long minute = datePart(buf.substr(i, j - i));
        timeKind = TimeRemoteMinute;
        modified = DaySeconds(year, month, static_cast<int>(day)) + hour * 3600 + minute * 60;
        return true;
    }

    // MS-DOS: "04-27-00  09:09PM       <DIR>          licensed"
    if (buf[0] >= '0' && buf[0] <= '9') {
        size_t j = 0;
        // Works like the helper above, but always moves the shared j, while i marks where the
        // current field began.
        auto skipTo = [&](auto stop) {
            while (!stop(buf[j]))
                if (++j == len)
                    return false;
            return true;
        };
        i = 0;
        if (!skipTo([](char c) { return c == '-'; }))
            return false;
        int month = static_cast<int>(datePart(buf.substr(i, j - i))) - 1;
        if (!skipTo([](char c) { return c != '-'; }))
            return false;
        i = j;
        if (!skipTo([](char c) { return c == '-'; }))
            return false;
        long long day = datePart(buf.substr(i, j - i));
        if (!skipTo([](char c) { return c != '-'; }))
            return false;
        i = j;
        if (!skipTo([](char c) { return c == ' '; }))
            return false;
        long long year = datePart(buf.substr(i, j - i));
        // Two-digit years split at 50: 49 becomes 2049 and 50 becomes 1950. A count from 1900 such
        // as 105 gives 2005, and four digits stay as they are.
        if (year < 50)
            year += 2000;
        if (year < 1000)
            year += 1900;
        if (!skipTo([](char c) { return c != ' '; }))
            return false;
        i = j;
        if (!skipTo([](char c) { return c == ':'; }))
            return false;
        long long hour = datePart(buf.substr(i, j - i));
        if (!skipTo([](char c) { return c != ':'; }))
            return false;
        i = j;
        if (!skipTo([](char c) { return c == 'A' || c == 'P'; }))
            return false;
        long long minute = datePart(buf.substr(i, j - i));
        // Twelve counts as 0 before PM adds 12: 12:15AM is 0:15, 12:15PM is 12:15 and 09:09PM is
        // 21:09.
        if (hour == 12)
            hour = 0;
        if (buf[j] == 'A' && ++j == len)
            return false;
        if (buf[j] == 'P') {
            hour += 12;
            if (++j == len)
                return false;
        }
        if (buf[j] == 'M' && ++j == len)
            return false;
        if (!skipTo([](char c) { return c != ' '; }))
            return false;
        // "<DIR>" stands where a file has its size, so a folder gets no size.
        if (buf[j] == '<') {
            tryCwd = true;
            if (!skipTo([](char c) { return c == ' '; }))
                return false;
        } else {
            i = j;
            if (!skipTo([](char c) { return c == ' '; }))
                return false;
            size = number(buf.substr(i, j - i));
            sizeKind = SizeBinary;
            tryRetr = true;
        }
        if (!skipTo([](char c) { return c != ' '; }))
            return false;
        nameOffset = j;
        nameLength = len - j;
        // A month outside 1 to 12 is taken as January rather than refusing the line, and it keeps
        // the value within monthOf's range.
        if (month < 0 || month > 11)
            month = 0;
        timeKind = TimeRemoteMinute;
        modified = DaySeconds(year, month, static_cast<int>(day)) + hour * 3600 + minute * 60;
        return true;
    }
    return false;
}

bool FtpListParser::ToEntry(std::string_view line, FtpListEntry& entry) {
    // On a refused line or an empty name the caller's entry is left untouched.
    if (!Parse(line) || nameLength == 0)
        return false;
    // A link keeps its target: the rest of the line from the name on.
    size_t length = unixType == 'l' ? line.size() - nameOffset : nameLength;
    // The name is cut to kNameLength, and for a link that limit covers the name, the arrow and the
    // target together.
    entry.name = std::string(line.substr(nameOffset, std::min(length, FtpListEntry::kNameLength)));
    entry.modified = timeKind == TimeUnknown ? 0 : modified;
    entry.size = static_cast<double>(size);
    entry.folder = unixType == 'd' ? 1 : 0;
    return true;
}
