#pragma once
// The receivables name search's file work: the name, phone and health-card look-ups over the
// customer files and the rows they give. The search runs on a thread of its own; every kit call
// of it, and of its dialog, is made under the one lock of the library's kit
// (namesearch_kitLock), because the kit is one per process. The files must be open: armast 1,
// aridx 2, arextra 3, arextra_cust 4, arextra_name 5; arextra_phone 6 is opened at the first
// phone search; arpatient 31 and arpatient_hcn 32 in the optometry edition.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

std::mutex& namesearch_kitLock();

// At most this many hits are listed.
inline constexpr int kNameSearchHitMax = 50;

struct NameSearchRow {
    std::string number; // the customer number as stored ("00123")
    std::string last, first, address, phone;
};

// The text, '-' removed, is a phone search: 7 to 10 characters with seven digits in a row.
bool namesearch_isPhoneText(const std::string& text);
// "1 Result", "7 Results", "Over 50 Results".
std::string namesearch_statusText(int hits);

// Opens arextra_phone as file 6 unless it is open; false when it cannot be opened.
bool namesearch_openPhoneIndex();
void namesearch_closePhoneIndex();
bool namesearch_phoneIndexOpen();

// The row of the arextra record at the address; false when the customer is deleted or inactive
// ('D' or 'N'). Without its armast record the row holds the number alone. Caller holds the lock.
bool namesearch_rowAt(long address, NameSearchRow& row);
// The customer number (5 characters, zero-padded) when it is in aridx; empty otherwise. Caller
// holds the lock.
std::string namesearch_findNumber(const std::string& typed);

struct NameSearchOutcome {
    int hits = 0;
    bool cancelled = false;
    bool phoneSearch = false;
    bool cacheError = false; // the phone index cannot be opened
};

// One search for the text: the thread's whole file work, under the kit lock; each listed row goes
// to the sink as it is found. Stops after 50 hits, or between keys once cancel is set.
// The status texts on the way ("Searching...", "Searching phone numbers...") go to status.
NameSearchOutcome namesearch_run(const std::string& typed, bool optometry, const std::atomic<bool>& cancel,
                                 const std::function<void(const NameSearchRow&)>& sink,
                                 const std::function<void(const std::string&)>& status);

// One row of today's appointment list.
struct AppointmentRow {
    std::string number; // the customer
    std::string time;   // "1:30pm"; empty when the same as the row before
    std::string name;
    int icon = 0; // 0 none, 1 in progress, 2 completed, 3 cancelled, 4 confirmed, 5 cancelled by the customer
};
// An appointment's time of day (HHMM) as the list shows it: "1:30pm".
std::string namesearch_timeText(int hhmm);
// The icon of an event's Status letter.
int namesearch_statusIcon(char status);
// Today's appointments from the event files (invevent 33 with 34 and 35, open): without a doctor
// id those from 61 minutes before now to 30 minutes after, with one that doctor's whole day.
// today is YYYYMMDD, now HHMM. Caller holds the lock.
std::vector<AppointmentRow> namesearch_appointments(const std::string& today, int now, const std::string& doctorId);
