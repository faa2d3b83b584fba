/*
 * Keeps the work times booked on service orders and turns an ended time into a labour line when
 * its order is found. svc_start writes an entry with a blank end; svc_end fills in the end and the
 * durations, holds the order's header while the line gets its number, and writes entry and line in
 * one group. Each table is a single shared object with one record buffer, so a lookup replaces
 * what an earlier one read, and values needed later are copied out first. svc_open must run before
 * the lookups.
 */
#include "servicefiles.h"

#include "clockemployees.h"
#include "datapath.h"
#include "dberror.h"
#include "fieldlayout.h"
#include "isam.h"
#include "msgseam.h"
#include "otherlayouts.h"
#include "sessionenvironment.h"

#include <QSettings>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

// The order of the adds fixes each field's place in the record: the designation starts at byte 7,
// the start at 12 and the end at 26. Inserting or widening a field moves whatever follows, so new
// fields have to come out of the reserved bytes at the end.
constexpr auto kTimeFields = [] {
    layout::Fields<18> f;
    f.add(7, 'A', "Service Order");
    f.add(5, 'A', "Cost Designation");
    f.add(14, 'G', "Start Date Time");
    f.add(14, 'G', "End Date Time");
    f.add(6, 'G', "Date");
    f.add(5, '@', "User Start Time");
    f.add(5, '@', "User End Time");
    f.add(5, '@', "Duration Time");
    f.add(8, '@', "Duration");
    f.add(5, '@', "User Duration Time");
    f.add(8, '@', "User Duration");
    f.add(128, '@', "User Note");
    f.add(128, '@', "Administrator Note");
    f.add(20, '@', "User Login");
    f.add(30, '@', "Computer");
    f.add(1, '@', "Updated Flag");
    f.add(7, '@', "Event ID");
    f.add(121, '@', "Reserved");
    return f;
}();
// The widths add up to 517. A change that alters the sum stops the build instead of misreading
// existing records.
static_assert(layout::widthOf(kTimeFields.defs.data(), 18) == kServiceTimeLength);
constexpr const FieldDef* T = kTimeFields.defs.data();
// The first real key is 5 bytes of designation, 14 of start and 14 of end, 33 in all. The scans
// below depend on that: the start's day is at key byte 5 and the end at byte 19, where 14 blanks
// mark work still open.
constexpr KeyDef kTimeKeys[] = {
    layout::unusedKeyZero(),
    layout::key(33, KeyUnique, "invsvctime_desigTime",
                {layout::segment(T, SVT_DESIGNATION), layout::segment(T, SVT_START), layout::segment(T, SVT_END)}),
    layout::key(40, KeyUnique, "invsvctime_orderTime",
                {layout::segment(T, SVT_ORDER), layout::segment(T, SVT_START), layout::segment(T, SVT_END)}),
};

// The lines' fields this clock fills, the gaps between them kept blank.
constexpr auto kDetailFields = [] {
    layout::Fields<17> f;
    f.add(7, 'A', "Service Order Number");
    f.add(6, 'G', "Service Order Date");
    f.add(15, '@', "Part Number");
    f.add(10, '@', "Quantity");
    f.add(14, '@', "");
    f.add(2, '@', "Entry Type");
    f.add(21, '@', "");
    f.add(43, '@', "Comments");
    f.add(2, '@', "");
    f.add(4, '@', "Line Number");
    f.add(1, '@', "Line WO Type");
    f.add(5, 'A', "Customer Number");
    f.add(22, '@', "");
    f.add(1, '@', "Invoiced Status");
    f.add(7, '@', "");
    f.add(6, 'G', "Invoiced Date");
    f.add(102, '@', "");
    return f;
}();
static_assert(layout::widthOf(kDetailFields.defs.data(), 17) == kServiceDetailLength);
constexpr const FieldDef* D = kDetailFields.defs.data();
// Both keys are 11 long for different reasons: the first is the 7 byte order number plus the 4
// bytes c-tree adds to keep duplicates apart, the second the order number plus the 4 digit line.
// The unique one refuses a second line with the same number.
constexpr KeyDef kDetailKeys[] = {
    layout::unusedKeyZero(),
    layout::key(11, KeyDuplicates, "invsvcdetail_wonum", {layout::segment(D, SVD_ORDER)}),
    layout::key(11, KeyUnique, "invsvcdetail_woline", {layout::segment(D, SVD_ORDER), layout::segment(D, SVD_LINE)}),
};

constexpr auto kPackageFields = [] {
    layout::Fields<8> f;
    f.add(15, 'A', "Component ID");
    f.add(20, '@', "Product");
    f.add(20, '@', "Make");
    f.add(25, '@', "Model");
    f.add(25, '@', "Serial Number");
    f.add(20, '@', "Warranty");
    f.add(15, '@', "Stock Number");
    f.add(462, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kPackageFields.defs.data(), 8) == kPackageDetailLength);
constexpr const FieldDef* P = kPackageFields.defs.data();
constexpr KeyDef kPackageKeys[] = {
    layout::unusedKeyZero(),
    layout::key(15, KeyUnique, "invpkgdetail_id", {layout::segment(P, PKD_ID)}),
};

// Fields of the other modules' layouts read here.
constexpr int kHeaderPackage = 1, kHeaderCustomer = 4, kHeaderStatus = 9, kHeaderType = 11, kHeaderNumber = 13;
constexpr int kPkgPrimaryComponent = 2;
constexpr int kCdmEmployee = 5;

int fatalTime(const char*, int kind, const char*) {
    db_fatalError("SVCTime Master", kind);
}
int fatalDetail(const char*, int kind, const char*) {
    db_fatalError("Service Order Detail Master", kind);
}

// A table whose keys take the file numbers right after its data file, in the order of the list:
// data file 30 with two keys uses 30, 31 and 32. Numbers given to further tables must leave room
// for that. The list names positions in the field table's key array, where 0 is the unused slot,
// so GetKeyNumber(0) belongs to the array's key 1.
class Table : public CQOR_CtreeDB {
public:
    Table(int number, const char* stem, const FieldTable& table, std::initializer_list<int> keys, bool create) {
        SetFile(number, stem);
        SetFieldTable(&table);
        int k = number;
        for (int key : keys)
            AddKey(++k, &table.keys[key], table.keys[key].indexName);
        SetCreateWhenMissing(create);
    }
};

// Like the tables below, built on first use and kept for the program's life. This one and the
// detail file are created when missing; the other four belong to existing data and are not.
Table& timeFile() {
    static Table t(30, "invsvctime", kServiceTimeRecord, {1, 2}, true);
    return t;
}
Table& detailFile() {
    static Table t(33, "invsvcdetail", kServiceDetailRecord, {1, 2}, true);
    return t;
}
Table& headerFile() {
    static Table t(48, "invsvcheader", kInvSvcHeaderRecord, {1}, false);
    return t;
}
Table& packageHeaderFile() {
    static Table t(50, "invpkgheader", kInvPkgHeaderRecord, {1}, false);
    return t;
}
Table& packageDetailFile() {
    static Table t(52, "invpkgdetail", kPackageDetailRecord, {1}, false);
    return t;
}
Table& designationFile() {
    static Table t(54, "invcdm", kInvCdmRecord, {1}, false);
    return t;
}

ServiceHooks& hooks() {
    static ServiceHooks h;
    return h;
}
int& lockWait() {
    // Below 0 means the settings have not been read yet.
    static int ms = -1;
    return ms;
}

// Makes a key part of exact width, since keys are compared byte by byte: "12" to width 5 gets
// three blanks, and "1234567" is cut to "12345".
std::string padded(const std::string& text, size_t width) {
    std::string t = text.substr(0, std::min(text.size(), width));
    t.resize(width, ' ');
    return t;
}

// The length is checked before the table opens the file, for the file's own message.
void openChecked(Table& t, const char* stem, int expected, const char* format) {
    const std::string name = db_makeFileName(stem);
    struct stat st {};
    // A file that does not exist or cannot be opened here skips the check and is left to
    // OpenFiles, which creates it or reports the error in the table's own way.
    if (stat(name.c_str(), &st) == 0 && OPNFIL(t.GetFileNumber(), name.c_str(), 3) == 0) {
        const long actual = GETFIL(t.GetFileNumber(), 0);
        // Closed again before the comparison, because OpenFiles opens the same file number
        // afterwards.
        CLSFIL(t.GetFileNumber(), 3);
        if (actual != expected) {
            char text[200];
            std::snprintf(text, sizeof text, format, static_cast<int>(actual), expected);
            msg_box(text);
            std::exit(1);
        }
    }
    t.OpenFiles(db_dataDirectory().c_str(), db_client().c_str());
}

void status(const std::string& text) {
    if (hooks().status)
        hooks().status(text);
}

// For messages only: "0001234" becomes "1234", and a number of nothing but zeros, or an empty one,
// becomes "0".
std::string withoutLeadingZeros(const std::string& number) {
    const size_t at = number.find_first_not_of('0');
    return at == std::string::npos ? std::string("0") : number.substr(at);
}

std::string localDateText() {
    ClockNow local;
    clock_takeNow(true, local);
    return clock_dateText(local.date);
}

// Holds the order of the service time being ended (its fields in the time file's buffer) and
// fills the detail file's buffer with the time's labour line; false, holding nothing, when the
// order is not found. The caller writes the line and frees the order's header.
bool prepareLine(ServiceOrder& o) {
    Table& t = timeFile();
    const std::string order = t.GetField(SVT_ORDER);
    if (!svc_findOrder(order, o))
        return false;
    Table& h = headerFile();
    h.SetRecordAddress(o.address);
    char text[160];
    // Waits without limit until the header is free. The entry being ended stays locked by svc_end
    // meanwhile.
    while (!h.LockCurrentRecord()) {
        if (hooks().beep)
            hooks().beep();
        std::snprintf(text, sizeof text, "Another user is editing Service Order %s, Waiting",
                      withoutLeadingZeros(o.number).c_str());
        status(text);
        const int ms = svc_lockWaitMilliseconds();
        if (hooks().wait)
            hooks().wait(ms);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        h.SetRecordAddress(o.address);
    }
    std::snprintf(text, sizeof text, "Updating Service Order %s", withoutLeadingZeros(o.number).c_str());
    status(text);
    // Read again under the lock: the status may have changed meanwhile.
    h.ReadRecord(1);
    o.status = h.GetField(kHeaderStatus);
    o.type = h.GetField(kHeaderType);
    o.customer = h.GetField(kHeaderCustomer);
    // Taken while the header is held, so two programs ending work on one order through this path
    // cannot choose the same number. A last line of 12 gives "0013", and an order without lines
    // starts at "0001".
    const long line = svc_lastLine(o.number) + 1;
    const std::string today = localDateText();
    Table& d = detailFile();
    d.ClearFields();
    d.SetField(SVD_ORDER, o.number.c_str());
    d.SetField(SVD_DATE, today.c_str());
    d.SetField(SVD_PART, t.GetField(SVT_DESIGNATION));
    // The quantity is the hours and hundredths in the time file's buffer, so svc_end has to set
    // the durations there before calling this.
    d.SetField(SVD_QUANTITY, t.GetField(SVT_USER_DURATION));
    d.SetField(SVD_ENTRY_TYPE, "4");
    d.SetField(SVD_COMMENTS, "* Auto track *");
    std::snprintf(text, sizeof text, "%04ld", line);
    d.SetField(SVD_LINE, text);
    d.SetField(SVD_WO_TYPE, o.type.c_str());
    d.SetField(SVD_CUSTOMER, o.customer.c_str());
    // A line added to an order with this status is marked with today's date at once; for other
    // orders both fields stay blank from ClearFields.
    if (o.status == "C") {
        d.SetField(SVD_INVOICED_STATUS, "2");
        d.SetField(SVD_INVOICED_DATE, today.c_str());
    }
    return true;
}

} // namespace

// The key counts here leave out the unused slot at position 0, so 2 stands for an array of three.
const FieldTable kServiceTimeRecord = {18, 2, kServiceTimeLength, T, kTimeKeys};
const FieldTable kServiceDetailRecord = {17, 2, kServiceDetailLength, D, kDetailKeys};
const FieldTable kPackageDetailRecord = {8, 1, kPackageDetailLength, P, kPackageKeys};

void svc_setHooks(const ServiceHooks& h) {
    hooks() = h;
}

// Reads the setting once and keeps it: 2.5 seconds gives 2500. Zero, a negative number or text
// that is no number falls back to 12000.
int svc_lockWaitMilliseconds() {
    if (lockWait() < 0) {
        QSettings reg("TessalyData", "Payroll");
        const double seconds = reg.value("TimeClock/OrderLockWaitSeconds", 12).toDouble();
        lockWait() = seconds > 0 ? static_cast<int>(seconds * 1000) : 12000;
    }
    return lockWait();
}

// A negative value makes the next query read the setting again.
void svc_setLockWaitMilliseconds(int milliseconds) {
    lockWait() = milliseconds;
}

void svc_open() {
    // Set before the files are opened, so an error during the opening already names the right
    // file.
    timeFile().SetErrorCallback(fatalTime);
    detailFile().SetErrorCallback(fatalDetail);
    // File names and directories follow the current setup, so it is switched to the inventory
    // client for these six files. The switch back at the end matters just as much: payroll files
    // opened later would otherwise be looked for in the inventory directory.
    MKN_SETUP(g_session.invPath.c_str(), g_session.invClient.c_str());
    openChecked(timeFile(), "invsvctime", kServiceTimeLength,
                "SVCTime record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data");
    openChecked(detailFile(), "invsvcdetail", kServiceDetailLength,
                "INV Service Detail record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data");
    openChecked(headerFile(), "invsvcheader", kInvSvcHeaderLength,
                "INV Service Header record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data");
    openChecked(packageHeaderFile(), "invpkgheader", kInvPkgHeaderLength,
                "INV Package Header record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data");
    openChecked(designationFile(), "invcdm", kInvCdmLength,
                "Cost Designation record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data");
    openChecked(packageDetailFile(), "invpkgdetail", kPackageDetailLength,
                "INV Package Detail record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data");
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
}

void svc_close() {
    for (Table* t : {&timeFile(), &detailFile(), &headerFile(), &packageHeaderFile(), &packageDetailFile(),
                     &designationFile()})
        t->CloseFiles();
}

// Whether the number has a cost designation record that is also flagged "Y" as an employee; a
// missing record counts as no.
bool svc_isDesignation(const std::string& employee) {
    const std::string number = clockemployees_normalise(employee);
    Table& c = designationFile();
    const long at = EQLKEY(c.GetKeyNumber(0), padded(number, 5).c_str());
    if (at <= 0)
        return false;
    c.SetRecordAddress(at);
    c.ReadRecord(1);
    return std::string(c.GetField(kCdmEmployee)) == "Y";
}

// Brings typed text to the 7 characters of the key: "1234" becomes "0001234", "123456789" keeps
// its last seven as "3456789", and empty text becomes "0000000". Blanks at the end are dropped
// first, or they would take the place of digits.
std::string svc_orderNumber(const std::string& typed) {
    std::string t = typed;
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    if (t.size() > 7)
        t = t.substr(t.size() - 7);
    return std::string(7 - t.size(), '0') + t;
}

// Leaves the output untouched when the order is not found. It takes no lock, so a caller about to
// change something on the strength of the status must lock the header and read again, as
// prepareLine does.
bool svc_findOrder(const std::string& typed, ServiceOrder& out) {
    const std::string number = svc_orderNumber(typed);
    Table& h = headerFile();
    const long at = EQLKEY(h.GetKeyNumber(0), number.c_str());
    if (at <= 0)
        return false;
    h.SetRecordAddress(at);
    h.ReadRecord(1);
    out.address = at;
    out.number = number;
    out.status = h.GetField(kHeaderStatus);
    out.type = h.GetField(kHeaderType);
    out.customer = h.GetField(kHeaderCustomer);
    out.packageId = h.GetField(kHeaderPackage);
    return true;
}

long svc_lastLine(const std::string& order) {
    const std::string target = padded(order, 7) + "9999";
    char found[32] = {};
    const long at = LTEKEY(detailFile().GetKeyNumber(1), target.c_str(), found);
    // A key found there belongs to the order only when it begins with the order's number.
    if (at <= 0 || std::memcmp(found, target.data(), 7) != 0)
        return 0;
    return std::atol(std::string(found + 7, 4).c_str());
}

// Goes from the order's package to the package's primary component and from there to the
// component's details. When a step finds nothing the unit comes back with empty texts, which
// callers can show as they are.
ServiceUnit svc_unit(const ServiceOrder& order) {
    ServiceUnit u;
    Table& ph = packageHeaderFile();
    const long header = EQLKEY(ph.GetKeyNumber(0), padded(order.packageId, 15).c_str());
    // An empty package id would be searched as 15 blanks and could match a record with a blank
    // key, so it counts as no package.
    if (header <= 0 || order.packageId.empty())
        return u;
    ph.SetRecordAddress(header);
    ph.ReadRecord(1);
    const std::string component = ph.GetField(kPkgPrimaryComponent);
    Table& pd = packageDetailFile();
    const long detail = component.empty() ? 0 : EQLKEY(pd.GetKeyNumber(0), padded(component, 15).c_str());
    if (detail <= 0)
        return u;
    pd.SetRecordAddress(detail);
    pd.ReadRecord(1);
    u.product = pd.GetField(PKD_PRODUCT);
    u.make = pd.GetField(PKD_MAKE);
    u.model = pd.GetField(PKD_MODEL);
    u.serial = pd.GetField(PKD_SERIAL);
    u.warranty = pd.GetField(PKD_WARRANTY);
    u.stock = pd.GetField(PKD_STOCK);
    return u;
}

std::string svc_unitText(const ServiceUnit& u) {
    return "Make    : " + u.make + "\n" + "Model   : " + u.model + "\n" + "Serial  : " + u.serial + "\n" +
           "Warranty: " + u.warranty + "\n" + "Stock   : " + u.stock + "\n";
}

// The address of the designation's first open entry from the given day on, 0 when there is none.
// An empty order accepts any. The entry found is left in the time file's buffer.
long svc_findOpen(const std::string& designation, const std::string& order, const std::string& fromDay) {
    Table& t = timeFile();
    const std::string desig = padded(clockemployees_normalise(designation), 5);
    // The 5 byte designation, 8 byte day and 20 blanks make up the 33 bytes of the key. Blanks
    // sort before digits, so the scan begins ahead of that day's first entry, and it ends where
    // the designation changes.
    const std::string target = desig + padded(fromDay, 8) + std::string(20, ' ');
    char found[64] = {};
    const int key = t.GetKeyNumber(0);
    for (long at = GTEKEY(key, target.substr(0, 33).c_str(), found); at > 0 && std::memcmp(found, desig.data(), 5) == 0;
         at = NXTKEY(key, found)) {
        if (std::string(found + 19, 14) != std::string(14, ' '))
            continue;
        t.SetRecordAddress(at);
        t.ReadRecord(1);
        if (order.empty() || svc_orderNumber(order) == t.GetField(SVT_ORDER))
            return at;
    }
    return 0;
}

// The end is not set, and that blank is what marks the entry as open for svc_findOpen and
// svc_autoEnd.
int svc_start(const std::string& designation, const std::string& order, const ClockNow& now,
              const std::string& userTime) {
    Table& t = timeFile();
    t.ClearFields();
    t.SetField(SVT_ORDER, svc_orderNumber(order).c_str());
    t.SetField(SVT_DESIGNATION, clockemployees_normalise(designation).c_str());
    t.SetField(SVT_START, (padded(now.date, 8) + padded(now.time, 6)).c_str());
    t.SetField(SVT_DATE, clock_dateText(now.date).c_str());
    t.SetField(SVT_USER_START, userTime.c_str());
    t.SetField(SVT_LOGIN, g_session.user.c_str());
    // Called first because the name is read from the session on the next line, cut there to the
    // field's 30 characters.
    session_getComputerName();
    t.SetField(SVT_COMPUTER, g_session.computerName.substr(0, 30).c_str());
    return t.WriteRecord(true) ? ClockWritten : ClockNotWritten;
}

int svc_end(long address, const std::string& endDateTime, const std::string& userEnd, const char* adminNote) {
    Table& t = timeFile();
    t.SetRecordAddress(address);
    if (!t.LockCurrentRecord()) {
        clock_showLocked();
        return ClockLocked;
    }
    t.ReadRecord(1);
    // Read again under the lock, because another program may have ended the work since the caller
    // found the address; its end is then kept.
    if (!t.IsFieldEmpty(SVT_END)) {
        t.UnlockRecord();
        return ClockNotWritten;
    }
    t.SetField(SVT_END, endDateTime.c_str());
    t.SetField(SVT_USER_END, userEnd.c_str());
    if (adminNote && *adminNote)
        t.SetField(SVT_ADMIN_NOTE, adminNote);
    // Uses the times that count for the user, not the moments of the punches: 08:00 to 09:30 gives
    // 01:30 and 1.50 hours.
    const ClockDuration d = clock_duration(t.GetField(SVT_USER_START), userEnd.c_str());
    t.SetField(SVT_USER_DURATION_TIME, d.time.c_str());
    t.SetField(SVT_USER_DURATION, d.hours.c_str());
    ServiceOrder o;
    // Done before the group begins, since it may wait a long time for another user's lock. Without
    // a matching order the work is still ended, but with no line and no mark.
    const bool line = prepareLine(o);
    // The end, the labour line and the time's mark go together: a program ended between them
    // would leave the work ended without its line, or post the time again at the next end.
    isam_beginGroup();
    t.SetRecordAddress(address);
    bool written = t.WriteRecord(false);
    if (written && line) {
        written = detailFile().WriteRecord(true);
        t.SetRecordAddress(address);
        t.ReadRecord(1);
        t.SetField(SVT_UPDATED, "Y");
        // The mark is written only after the line went in, so a "Y" stands for a time that has
        // been posted.
        written = written && t.WriteRecord(false);
    }
    if (!written)
        isam_abortGroup();
    else if (isam_commitGroup() != 0)
        db_fatalError("SVCTime Master", 7); // as every other refused write of the file
    // The header is freed after the group has ended. Freed earlier, another program could read the
    // last line before this one is in and pick the same number.
    if (line) {
        headerFile().SetRecordAddress(o.address);
        headerFile().UnlockRecord();
        status("");
    }
    return ClockWritten;
}

void svc_autoEnd(const std::string& designation, const std::string& today, const std::string& yesterday) {
    Table& t = timeFile();
    status("Scanning...");
    // Each pass ends one entry and searches anew, because the end is part of the key and the entry
    // just written has moved within the index.
    for (;;) {
        long found = 0;
        const std::string desig = padded(clockemployees_normalise(designation), 5);
        const std::string target = desig + padded(yesterday, 8) + std::string(20, ' ');
        char key[64] = {};
        const int number = t.GetKeyNumber(0);
        for (long at = GTEKEY(number, target.substr(0, 33).c_str(), key);
             at > 0 && std::memcmp(key, desig.data(), 5) == 0; at = NXTKEY(number, key)) {
            // Days written YYYYMMDD compare correctly as text. The scan begins at yesterday's
            // entries, and this leaves work started today open.
            if (std::string(key + 19, 14) == std::string(14, ' ') && std::string(key + 5, 8) < today) {
                found = at;
                break;
            }
        }
        if (found == 0)
            break;
        t.SetRecordAddress(found);
        t.ReadRecord(1);
        // Copied out before svc_end, which reads the record again into the same buffer.
        const std::string start = t.GetField(SVT_START);
        const std::string order = t.GetField(SVT_ORDER);
        char text[240];
        std::snprintf(text, sizeof text,
                      "Detected outstanding entry from %4.4s-%2.2s-%2.2s for Service Order %s\n\nPlease notify your "
                      "Administrator",
                      start.c_str(), start.c_str() + 4, start.c_str() + 6, withoutLeadingZeros(order).c_str());
        msg_box(text);
        // The later of 23:59 and the work's own start: never a negative duration.
        std::string at = "23:59";
        const std::string userStart = t.GetField(SVT_USER_START);
        // A start that is no time counts as -1 and leaves 23:59 in place.
        if (clock_minutesOf(userStart.c_str()) > clock_minutesOf(at.c_str()))
            at = userStart;
        // The end falls on the day the work started: hours and minutes without the colon and "00"
        // seconds, so 23:59 gives that day followed by 235900.
        const std::string end = start.substr(0, 8) + at.substr(0, 2) + at.substr(3, 2) + "00";
        // An entry that could not be ended, for instance one locked elsewhere, would be found
        // again by the next pass, so the loop stops here.
        if (svc_end(found, end, at, kAutoEndNote) != ClockWritten)
            break;
    }
    status("");
}

std::vector<ServiceRow> svc_todayRows(const std::string& designation, const std::string& today) {
    std::vector<ServiceRow> rows;
    Table& t = timeFile();
    const std::string desig = padded(clockemployees_normalise(designation), 5);
    // Designation and day are the first 13 bytes of the key, so the scan stops at the first key of
    // another day or designation, and the rows come in order of start.
    const std::string prefix = desig + padded(today, 8);
    const std::string target = prefix + std::string(20, ' ');
    char key[64] = {};
    const int number = t.GetKeyNumber(0);
    std::vector<long> found;
    for (long at = GTEKEY(number, target.substr(0, 33).c_str(), key); at > 0 && std::memcmp(key, prefix.data(), 13) == 0;
         at = NXTKEY(number, key))
        found.push_back(at);
    for (long at : found) {
        t.SetRecordAddress(at);
        t.ReadRecord(1);
        ServiceRow r;
        r.address = at;
        r.designation = t.GetField(SVT_DESIGNATION);
        r.order = t.GetField(SVT_ORDER);
        r.start = t.GetField(SVT_USER_START);
        r.end = t.GetField(SVT_USER_END);
        r.total = t.GetField(SVT_USER_DURATION_TIME);
        ServiceOrder o;
        // An order that is no longer found still gets its row, with product, make and model empty.
        if (svc_findOrder(r.order, o)) {
            const ServiceUnit u = svc_unit(o);
            r.product = u.product;
            r.make = u.make;
            r.model = u.model;
        }
        rows.push_back(r);
    }
    return rows;
}

// Lets mktime put the date right after one is taken from the day: 20240301 becomes day 0 of March
// and comes out as 20240229. Text shorter than 8 characters gives an empty result.
std::string svc_dayBefore(const std::string& yyyymmdd) {
    if (yyyymmdd.size() < 8)
        return std::string();
    std::tm t{};
    t.tm_year = std::atoi(yyyymmdd.substr(0, 4).c_str()) - 1900;
    t.tm_mon = std::atoi(yyyymmdd.substr(4, 2).c_str()) - 1;
    t.tm_mday = std::atoi(yyyymmdd.substr(6, 2).c_str()) - 1;
    // Noon, with daylight saving left for mktime to decide, keeps a one hour shift from moving the
    // result to another day.
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::mktime(&t);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}
