/*
 * Answers the receivables name search from the kit's data files and indexes. namesearch_run picks
 * its path by the shape of the text: a health-card look-up where it applies, then either a scan of
 * the phone index or a walk along the name index. The customer records found go through
 * namesearch_rowAt, which drops unlisted customers and builds the row for the sink.
 * namesearch_appointments walks an event index in a similar way. namesearch_run takes the kit lock
 * itself, while the row, number and appointment look-ups expect their caller to hold it.
 */
#include "namesearch.h"

#include "datapath.h"
#include "datetext.h"
#include "isam.h"
#include "otherfiles.h"
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The kit numbers of the name search's files and indexes.
enum { kArMast = 1, kArIdx = 2, kArExtra = 3, kArExtraCust = 4, kArExtraName = 5, kArExtraPhone = 6,
       kArPatientHcn = 32 };
constexpr int kKeyLength = 60;

// One flag serves opening, closing and asking, so a second phone search reuses the open index and
// closing after a session without a phone search does nothing.
bool& phoneIndexOpen() {
    // Owned by the name search: whether it opened arextra_phone as file 6.
    static bool open = false;
    return open;
}

// Strips blanks only, at both ends; a null or all-blank text gives an empty string.
std::string trimmed(const char* text) {
    std::string t = text ? text : "";
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    std::size_t start = t.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : t.substr(start);
}

// Cuts as well as pads, so the key has exactly the asked length: "SMITH" at 60 gets 55 trailing
// blanks.
std::string padded(const std::string& text, std::size_t length) {
    std::string t = text.substr(0, length);
    t.resize(length, ' ');
    return t;
}

} // namespace

// The mutex is not recursive and namesearch_run holds it from start to end, so calling that
// function with the lock already held would deadlock, and anyone else who wants the kit waits
// until the search ends.
std::mutex& namesearch_kitLock() {
    // Owned by the name search: the kit is one per process, and its thread shares it.
    static std::mutex lock;
    return lock;
}

// "555-1234" becomes "5551234" and passes; "1-555-555-1234" becomes 11 characters and is searched
// as a name.
bool namesearch_isPhoneText(const std::string& text) {
    std::string t = text;
    std::erase(t, '-');
    return t.size() >= 7 && t.size() <= 10 && text_findPattern("#######", t.c_str(), 1) != 0;
}

// A search stops at the cap, so a count of 50 cannot tell whether more would have followed.
std::string namesearch_statusText(int hits) {
    if (hits >= kNameSearchHitMax)
        return "Over " + std::to_string(kNameSearchHitMax) + " Results";
    return std::to_string(hits) + (hits == 1 ? " Result" : " Results");
}

bool namesearch_openPhoneIndex() {
    if (phoneIndexOpen())
        return true;
    if (OPNFIL(kArExtraPhone, db_makeFileName("arextra_phone"), ISAM_SHARED) != 0)
        return false;
    phoneIndexOpen() = true;
    return true;
}

void namesearch_closePhoneIndex() {
    if (phoneIndexOpen())
        CLSFIL(kArExtraPhone, ISAM_SHARED);
    phoneIndexOpen() = false;
}

bool namesearch_phoneIndexOpen() {
    return phoneIndexOpen();
}

bool namesearch_rowAt(long address, NameSearchRow& row) {
    // Cleared first, so a row that is refused or only partly filled keeps nothing of the customer
    // before it.
    row = NameSearchRow{};
    otherFile_setAddress(OtherArExtra, address);
    arExtra_loadFields(1);
    const char active = otherFile_field(OtherArExtra, 53)[0];
    if (active == 'D' || active == 'N')
        return false;
    row.number = otherFile_field(OtherArExtra, 1);
    if (row.number.empty())
        return false;
    const long master = EQLKEY(kArIdx, padded(row.number, 5).c_str());
    if (master == 0)
        return true;
    otherFile_setAddress(OtherArMast, master);
    otherFile_read(OtherArMast, true);
    row.last = otherFile_field(OtherArExtra, 35);
    row.first = otherFile_field(OtherArExtra, 34);
    // The split names of arextra win. The single name of armast is split only when both are empty;
    // if just one is present, the other stays empty.
    if (row.last.empty() && row.first.empty()) {
        std::string name = otherFile_field(OtherArMast, 1);
        // text_splitName works on plain character buffers, so the name is copied with a terminator
        // and each part gets room for the whole name.
        std::vector<char> whole(name.begin(), name.end()), last(name.size() + 1, '\0'), first(name.size() + 1, '\0');
        whole.push_back('\0');
        text_splitName(whole.data(), last.data(), first.data());
        row.last = trimmed(last.data());
        row.first = trimmed(first.data());
    }
    row.address = otherFile_field(OtherArMast, 3);
    row.phone = otherFile_field(OtherArMast, 7);
    return true;
}

std::string namesearch_findNumber(const std::string& typed) {
    const std::string t = trimmed(typed.c_str());
    if (t.empty() || t.size() > 5)
        return {};
    // Leading zeros go before the padding, so "12" and "0012" both become "00012", the form the
    // index holds.
    char number[6] = {};
    text_copyBounded(number, text_skipLeadingZeros(t.c_str()), sizeof number);
    text_zeroPad5(number);
    return EQLKEY(kArIdx, number) != 0 ? std::string(number) : std::string();
}

NameSearchOutcome namesearch_run(const std::string& typed, bool optometry, const std::atomic<bool>& cancel,
                                 const std::function<void(const NameSearchRow&)>& sink,
                                 const std::function<void(const std::string&)>& status) {
    NameSearchOutcome outcome;
    std::lock_guard<std::mutex> kit(namesearch_kitLock());
    status("Searching...");
    std::string text = typed.substr(0, 80);
    std::erase(text, '-');
    // Only the customers listed count: a deleted or inactive one found in an index is none.
    auto send = [&](long address) {
        NameSearchRow row;
        if (!namesearch_rowAt(address, row))
            return;
        ++outcome.hits;
        sink(row);
    };
    // This branch does not end the search: ten digits starting with 9 are also a phone text, so
    // the phone index is scanned afterwards and its hits add to the same count.
    if (optometry && text.size() == 10 && text[0] == '9') {
        std::vector<char> found(64, '\0');
        // The index takes duplicates: its key ends with the record's address, the lowest here.
        const std::string target = padded(text, 10) + std::string(4, '\0');
        const long patient = GTEKEY(kArPatientHcn, target.data(), found.data());
        // GTEKEY gives the next higher key when the number is not there, so the ten characters
        // typed are compared before the record is used.
        if (patient != 0 && std::strncmp(found.data(), text.c_str(), text.size()) == 0) {
            otherFile_setAddress(OtherArPatient, patient);
            otherFile_read(OtherArPatient, true);
            const long extra = EQLKEY(kArExtraCust, padded(otherFile_field(OtherArPatient, 1), 5).c_str());
            if (extra != 0)
                send(extra);
        }
    }
    char key[2 * kKeyLength + 8] = {};
    if (namesearch_isPhoneText(text)) {
        outcome.phoneSearch = true;
        status("Searching phone numbers...");
        if (!namesearch_openPhoneIndex()) {
            outcome.cacheError = true;
            return outcome;
        }
        // The digits may sit anywhere in the key, so no starting key can be worked out and the
        // index is read from its first entry.
        for (long address = FRSKEY(kArExtraPhone, key); address != 0 && outcome.hits < kNameSearchHitMax;
             address = NXTKEY(kArExtraPhone, key)) {
            if (cancel) {
                outcome.cancelled = true;
                break;
            }
            if (std::string(key, kKeyLength).find(text) != std::string::npos)
                send(address);
        }
        return outcome;
    }
    // "SMITH/JO" gives the last name "SMITH" and the first name "JO"; without a slash the whole
    // text is the last name.
    const std::size_t slash = text.find('/');
    const std::string last = text.substr(0, slash);
    const std::string first = slash == std::string::npos ? std::string() : text.substr(slash + 1);
    // Index order keeps equal beginnings together, so the walk can end at the first key that no
    // longer starts with the last name. An empty last name compares zero characters, matches each
    // key and so lists from the start of the index up to the cap.
    for (long address = GTEKEY(kArExtraName, padded(last, kKeyLength).c_str(), key);
         address != 0 && outcome.hits < kNameSearchHitMax; address = NXTKEY(kArExtraName, key)) {
        if (cancel) {
            outcome.cancelled = true;
            break;
        }
        if (std::strncmp(key, last.c_str(), last.size()) != 0)
            break;
        if (!first.empty()) {
            const std::string k(key, kKeyLength);
            // The first name is looked for in the whole 60-character key. A miss skips this key
            // only, because later keys with the same last name may still match.
            if (text_findPattern(first.c_str(), k.c_str(), 1) == 0)
                continue;
        }
        send(address);
    }
    return outcome;
}

std::string namesearch_timeText(int hhmm) {
    return trimmed(time_formatHHMM(hhmm, 2));
}

int namesearch_statusIcon(char status) {
    switch (status) {
    case '1': return 1;
    case 'C': return 2;
    case 'X': return 3;
    case '2': return 4;
    case 'N': return 5;
    default: return 0;
    }
}

std::vector<AppointmentRow> namesearch_appointments(const std::string& today, int now, const std::string& doctorId) {
    enum { kEvent = 33, kLabourerDates = 34, kStartDate = 35 };
    std::vector<AppointmentRow> rows;
    const bool byDoctor = !doctorId.empty();
    // A doctor's key is the id, cut or left-padded to five characters, then the date. Otherwise it
    // is the date and the hour before now: at 1015 the walk starts from "09", and at 0030 the hour
    // is held at 0.
    char target[64] = {};
    if (byDoctor)
        std::snprintf(target, sizeof target, "%5.5s%s", doctorId.c_str(), today.c_str());
    else
        std::snprintf(target, sizeof target, "%s%02d", today.c_str(), std::max(0, now / 100 - 1));
    // Only id and date (5 + 8) or the date alone (8) must match, so the walk runs on past the
    // starting hour but not into another day.
    const std::size_t match = byDoctor ? 13 : 8;
    const int index = byDoctor ? kLabourerDates : kStartDate;
    char key[64] = {};
    std::string previousTime;
    for (long address = GTEKEY(index, target, key); address != 0; address = NXTKEY(index, key)) {
        if (std::strncmp(key, target, match) != 0)
            break;
        otherFile_setAddress(OtherInvEvent, address);
        otherFile_read(OtherInvEvent, true);
        const std::string start = otherFile_field(OtherInvEvent, 3);
        // The time is the four characters after the eight of the date; a shorter value counts as
        // 0.
        const int hhmm = start.size() >= 12 ? std::atoi(start.substr(8, 4).c_str()) : 0;
        if (!byDoctor) {
            // Start times rise along this index, so an entry too far back is skipped while the
            // first one too far ahead ends the walk.
            if (time_minutesBetween(hhmm, now) > 61)
                continue;
            if (time_minutesBetween(now, hhmm) > 30)
                break;
        }
        const char status = otherFile_field(OtherInvEvent, 2)[0];
        if (status == 'D')
            continue;
        const std::string customer = padded(trimmed(otherFile_field(OtherInvEvent, 11)), 5);
        otherFile_setAddress(OtherArExtra, EQLKEY(kArExtraCust, customer.c_str()));
        arExtra_loadFields(1);
        AppointmentRow row;
        row.number = trimmed(customer.c_str());
        const std::string time = namesearch_timeText(hhmm);
        // previousTime keeps the real time even when the cell is left blank, so a third
        // appointment at the same time is blank too.
        row.time = rows.empty() || time != previousTime ? time : std::string();
        previousTime = time;
        const std::string last = otherFile_field(OtherArExtra, 35), first = otherFile_field(OtherArExtra, 34);
        row.name = byDoctor ? last + ", " + first
                            : std::string(text_skipLeadingZeros(trimmed(otherFile_field(OtherInvEvent, 12)).c_str())) +
                                  " - " + last + ", " + first;
        row.icon = namesearch_statusIcon(status);
        rows.push_back(row);
    }
    return rows;
}
