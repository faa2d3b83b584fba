/*
 * Brings a client's data files from an older format stamp up to the current one before the client
 * is used. upgrade_checkStamp drives it: it reads the stamp from the company file, takes an
 * exclusive lock, runs the steps the stamp calls for and writes the new stamp last. The employee
 * master goes through a conversion queue that builds new files beside the old ones, sets a marker
 * once they are complete and then swaps them in, so a broken run can be resumed. The year-to-date
 * step rewrites records in place, and the code table step fills the settings, deduction and pay
 * code tables from text files in grouped commits.
 */
#include "dataupgrade.h"

#include "clientcreate.h"
#include "clientlock.h"
#include "datapath.h"
#include "dberror.h"
#include "deductionfile.h"
#include "filetext.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "paycodefile.h"
#include "paymast.h"
#include "payname.h"
#include "payytd.h"
#include "settingsstore.h"
#include "syswait.h"
#include "text.h"
#include "textcase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kPayrollModule = 5;
// Stamps below this are refused; an unreadable stamp counts as 0 and so is refused too.
constexpr int kFirstUpgradeStamp = 210;
// The last stamp for which the user is asked first, and also the last one whose employee master is
// converted.
constexpr int kLastAskedStamp = 224;
// Stamps above the current one up to this are accepted as they are, with no conversion.
constexpr int kLastSupportedStamp = 280;
// Clients stamped below this get their code tables filled; the code table step also writes this
// stamp itself.
constexpr int kCodeTableStamp = 229;
// In dollars, so the cents in the year-to-date fields are divided by 100 before they are compared
// with it.
constexpr double kCppEarningsCap = 74600.0;
// Kit numbers of the old employee master while it is converted; the new one is written on the
// procedural path's own numbers.
constexpr int kOldData = 60, kOldIndex = 61;
constexpr int kPayCodeData = 62, kPayCodeKey = 63, kDeductionData = 64, kDeductionKey = 65;

UpgradeHooks& hooks() {
    // Owned here: how the upgrade shows its progress; the menu installs its own.
    static UpgradeHooks h;
    return h;
}

// Without an installed hook the text is dropped, so the steps also run where there is no screen to
// show it.
void show(const std::string& text) {
    if (hooks().showMessage)
        hooks().showMessage(text);
}

// An installed hook replaces the wait completely; otherwise the program really sleeps for the
// given seconds.
void pause(int seconds) {
    if (hooks().pause)
        hooks().pause(seconds);
    else
        sys_waitSeconds(seconds);
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// A folder that is there already counts as success, but mkdir gives the same EEXIST for a plain
// file of that name. The stat and access checks therefore decide whether it is a folder that can
// be read, written and entered.
bool makeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           access(path.c_str(), R_OK | W_OK | X_OK) == 0;
}

// Drops everything but letters, so "New Brunswick" becomes "NEWBRUNSWICK" and spacing or
// punctuation can't spoil a pattern match. Null gives an empty string.
std::string upperLetters(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p)
        if (std::isalpha(static_cast<unsigned char>(*p)))
            out += text_upperLetter(*p);
    return out;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string trimmedNumber(double value) {
    char buffer[64];
    num_formatTrimmed(buffer, value);
    return buffer;
}

// Lines of a text file of the current client, without their line ends; empty when missing.
std::vector<std::string> readLines(const char* stem) {
    std::vector<std::string> lines;
    FILE* file = std::fopen(db_makeFileName(stem), "rb");
    if (!file)
        return lines;
    std::string line;
    int end = 0;
    while (end == 0) {
        // A nonzero result marks the last read. Text found on it is a final line without a line
        // end and is kept, while an empty one is only the end of the file and adds no line.
        end = file_readLine(line, file);
        if (end == 0 || !line.empty())
            lines.push_back(line);
    }
    std::fclose(file);
    return lines;
}

// Counts from 1, as the text files' line numbers do. A line past the end gives an empty string,
// which is how a short or absent file turns into blank fields and zero counts.
std::string lineOf(const std::vector<std::string>& lines, size_t n) {
    return n >= 1 && n <= lines.size() ? lines[n - 1] : std::string();
}

// One file layout to convert: what the old file looks like and how a new record is written.
struct Conversion {
    std::string title;
    // Points to a layout the conversion doesn't own, so the layout must live until the queue has
    // run.
    const FieldTable* oldLayout;
    int oldLength;
    std::string dataStem;                         // "paymast."
    std::vector<std::string> indexStems;          // the first is archived with the data, the rest deleted
    std::vector<std::pair<int, bool>> newIndexes; // key length and duplicates, in the stems' order
    int newLength;
    int newDataNumber;
    // Runs parallel to indexStems and newIndexes: entry i of all three describes the same index.
    std::vector<int> newIndexNumbers;
    std::function<void(std::vector<std::string>& slots)> convert; // slots 1..n, 0 unused
    std::function<void(const std::vector<std::string>& slots)> write;
};

std::vector<Conversion>& conversions() {
    // Owned here: the conversions upgrade_runConversions runs.
    static std::vector<Conversion> list;
    return list;
}

// The new file stands in the same folder as the old one, so the swap can be done by renaming.
std::string workName(const std::string& path) {
    return path + ".new";
}

// While this file exists the new files are complete and only the swap remains; the old files may
// already be gone from their places.
std::string markerName(const std::string& dataPath) {
    return dataPath + ".converted";
}

// A free name for the file in the archive folder: its own, else with ".1", ".2" ... after it.
std::string archiveTarget(const std::string& folder, const std::string& name) {
    std::string target = folder + "/" + name;
    for (int n = 1; exists(target); ++n)
        target = folder + "/" + name + "." + std::to_string(n);
    return target;
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Puts the completed new files in the old ones' places. Each move is checked before the next,
// and every step can be run again, so a swap broken off is finished by the next opening.
bool finishSwap(const Conversion& c) {
    std::string data = db_makeFileName(c.dataStem.c_str());
    std::vector<std::string> indexes;
    for (const std::string& stem : c.indexStems)
        indexes.push_back(db_makeFileName(stem.c_str()));
    std::string archive = upgrade_archiveFolder();
    // Position 0 is the data file and positions 1 and up are the indexes, so the bound includes
    // indexes.size().
    for (size_t i = 0; i <= indexes.size(); ++i) {
        const std::string& path = i == 0 ? data : indexes[i - 1];
        // An old file is taken away only while its replacement waits beside it. In a repeated run
        // a missing new file means the path already holds the converted file, which must not be
        // archived, and a missing old file means it was moved before.
        if (!exists(workName(path)) || !exists(path))
            continue;
        // Positions 0 and 1, the data and its first index, are kept in the archive folder; the
        // other indexes are deleted.
        if (i <= 1) {
            std::string target = archiveTarget(archive, baseName(path));
            if (std::rename(path.c_str(), target.c_str()) != 0) {
                msg_box("Could not move " + path + " to " + target);
                return false;
            }
        } else if (::unlink(path.c_str()) != 0) {
            msg_box("Could not delete " + path);
            return false;
        }
        ::unlink((path + ".lck").c_str());
    }
    // Starts only after every old file is out of the way. Files renamed by an earlier run have no
    // work file left and are passed over. The marker goes last, because it is what sends the next
    // run back here.
    for (size_t i = 0; i <= indexes.size(); ++i) {
        const std::string& path = i == 0 ? data : indexes[i - 1];
        if (exists(workName(path)) && std::rename(workName(path).c_str(), path.c_str()) != 0) {
            msg_box("Could not move " + workName(path) + " to " + path);
            return false;
        }
        ::unlink((workName(path) + ".lck").c_str());
    }
    ::unlink(markerName(data).c_str());
    return true;
}

// Clears the new files, their lock files and their journals, so that a fresh conversion doesn't
// start on top of leftovers from a broken one.
void removeWorkFiles(const Conversion& c) {
    std::vector<std::string> paths = {db_makeFileName(c.dataStem.c_str())};
    for (const std::string& stem : c.indexStems)
        paths.push_back(db_makeFileName(stem.c_str()));
    for (const std::string& path : paths) {
        ::unlink(workName(path).c_str());
        ::unlink((workName(path) + ".lck").c_str());
        ::unlink((workName(path) + "-journal").c_str());
    }
}

// Converts into new files beside the old ones; the old files stay untouched until the new ones
// are complete, so a conversion killed at any record starts again from them.
bool runConversion(const Conversion& c) {
    std::string data = db_makeFileName(c.dataStem.c_str());
    // With the marker present the old data file may be archived already, so converting again would
    // have nothing to read; only the swap is completed.
    if (exists(markerName(data)))
        return finishSwap(c);
    removeWorkFiles(c);
    // A data file that can't be opened is taken as nothing to convert, not as a failure.
    if (OPNFIL(kOldData, data.c_str(), 3) != 0)
        return true;
    long length = GETFIL(kOldData, 0);
    // The record length tells the old layout from others. Cutting a record of another length by
    // the old field widths would put the values in the wrong slots, so such a file is left alone.
    if (length != c.oldLength) {
        CLSFIL(kOldData, 3);
        std::printf("\r%-40.40s [ Skipping, record size Expected:%d Actual:%ld  ]\n", c.title.c_str(),
                    c.oldLength, length);
        std::fflush(stdout);
        return true;
    }
    std::string oldIndex = db_makeFileName(c.indexStems[0].c_str());
    if (OPNFIL(kOldIndex, oldIndex.c_str(), 3) != 0) {
        CLSFIL(kOldData, 3);
        db_fatalError(oldIndex.c_str(), 2);
    }
    long total = DATENT(kOldData);

    // The new files are created on the numbers in the conversion, so a write callback that saves
    // through those numbers fills the work files and not the old ones.
    if (CREDAT(c.newDataNumber, workName(data).c_str(), c.newLength, 8192, 3) != 0)
        db_fatalError(workName(data).c_str(), 2);
    for (size_t i = 0; i < c.indexStems.size(); ++i) {
        std::string name = workName(db_makeFileName(c.indexStems[i].c_str()));
        if (CREIDX(c.newIndexNumbers[i], name.c_str(), c.newIndexes[i].first, 0,
                   c.newIndexes[i].second ? 1 : 0, 0, 8192, 3) != 0)
            db_fatalError(name.c_str(), 2);
    }

    const FieldTable& layout = *c.oldLayout;
    // One byte longer than a record, so a zero always follows the last field.
    std::vector<char> image(static_cast<size_t>(c.oldLength) + 1, '\0');
    std::vector<char> key(256, '\0');
    long count = 0, written = 0;
    // Walks the old first index in key order until address 0, so a record that this index doesn't
    // hold is not carried over.
    for (long address = FRSKEY(kOldIndex, key.data()); address != 0;
         address = NXTKEY(kOldIndex, key.data())) {
        ++count;
        if (count % 100 == 0) {
            std::printf("\r%-40.40s [%ld / %ld]", c.title.c_str(), count, total);
            std::fflush(stdout);
        }
        // Keeps bytes of the previous record from showing through in this one.
        std::fill(image.begin(), image.end(), '\0');
        if (READREC(kOldData, address, image.data()) != 0)
            db_fatalError(data.c_str(), 3);
        // A first byte of 0xFF marks a deleted record that the index still reaches; it is counted
        // for the progress line but not written.
        if (static_cast<unsigned char>(image[0]) == 0xFF) {
            std::fprintf(stderr, "%s - Detected deleted record, skipping\n", c.title.c_str());
            continue;
        }
        // Sized for the new layout, so convert can fill fields the old record never had. Every
        // slot starts empty.
        std::vector<std::string> slots(static_cast<size_t>(kEmployeeMasterFields) + 1);
        int at = 0;
        for (int f = 1; f <= layout.fieldCount; ++f) {
            // The old record has no separators: each field starts where the widths before it end.
            // Fields of 30 and 20 bytes, for example, are read from offsets 0 and 30.
            int width = layout.fields[f].length;
            std::string text(image.data() + at, static_cast<size_t>(width));
            // Anything after the first zero byte in a field is ignored, then blanks at its end are
            // trimmed.
            text = text.substr(0, text.find('\0'));
            slots[static_cast<size_t>(f)] = text_trimmedRight(text);
            at += width;
        }
        c.convert(slots);
        c.write(slots);
        ++written;
        if (hooks().recordConverted)
            hooks().recordConverted(written);
    }
    std::printf("\r%-40.40s [%8ld Records]\n", c.title.c_str(), total);
    std::fflush(stdout);
    // All files are closed before the marker is created, since the marker declares them complete.
    CLSFIL(c.newDataNumber, 3);
    for (int number : c.newIndexNumbers)
        CLSFIL(number, 3);
    CLSFIL(kOldIndex, 3);
    CLSFIL(kOldData, 3);

    // The new files are complete: from here on the next opening finishes the swap.
    int fd = ::open(markerName(data).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        msg_box("Could not create " + markerName(data));
        removeWorkFiles(c);
        return false;
    }
    bool synced = fsync(fd) == 0;
    ::close(fd);
    // If the marker can't be synced, it and the work files are removed. The old files haven't been
    // touched yet, so the next run converts from them again.
    if (!synced) {
        ::unlink(markerName(data).c_str());
        removeWorkFiles(c);
        return false;
    }
    return finishSwap(c);
}

// Changes the slots in place from the old meaning to the new one. Slot 1 keeps the whole name
// beside its parts in 104 to 106.
void convertEmployee(std::vector<std::string>& s) {
    std::string last, first, initial;
    upgrade_splitName(s[1].c_str(), last, first, initial);
    s[105] = last;
    s[104] = first;
    s[106] = initial;
    // Slot 3 may carry a province after a comma: "Toronto, Ontario" leaves "Toronto" in slot 3 and
    // puts "ON" in slot 109. Without a comma slot 109 stays blank.
    size_t comma = s[3].find(',');
    if (comma != std::string::npos) {
        s[109] = upgrade_provinceCode(s[3].substr(comma + 1).c_str());
        s[3] = s[3].substr(0, comma);
    } else {
        s[109].clear();
    }
    size_t slash = s[9].find('/');
    // "12/5" leaves "12" in slot 9 and "5" in slot 110. A slash in first place is not split,
    // because it would leave slot 9 empty.
    if (slash != std::string::npos && slash >= 1) {
        s[110] = s[9].substr(slash + 1);
        s[9] = s[9].substr(0, slash);
    } else {
        s[110].clear();
    }
    // All three parts are taken from slot 12 before it is overwritten with the plain number.
    HolidayPaySplit holiday = upgrade_splitHolidayPay(s[12].c_str());
    s[111] = holiday.accrue;
    s[112] = holiday.exemptions;
    s[12] = holiday.holidayPay;
    s[5] = upgrade_formatPhone(s[5].c_str());
    // Slots 107, 108 and 113 upward have no source in the old record and start blank.
    for (int f : {107, 108})
        s[static_cast<size_t>(f)].clear();
    for (int f = 113; f <= kEmployeeMasterFields; ++f)
        s[static_cast<size_t>(f)].clear();
}

// Goes through the shared employee record. Its slots are cleared first so that nothing stays from
// the previous employee, and each copy is bounded to 128.
void writeEmployee(const std::vector<std::string>& s) {
    CProceduralRecord& r = paymast_record();
    r.clearSlots();
    for (int f = 1; f <= kEmployeeMasterFields; ++f)
        text_copyBounded(r.slot(f), s[static_cast<size_t>(f)].c_str(), 128);
    paymast_saveRecord(1);
}

} // namespace

// Hands back the hooks that were installed before, so a caller can put them back afterwards.
UpgradeHooks upgrade_setHooks(UpgradeHooks h) {
    UpgradeHooks old = hooks();
    hooks() = std::move(h);
    return old;
}

// Accepts only "V" and three digits: "V224" gives 224. Anything else gives 0, which
// upgrade_checkStamp refuses as unsupported.
int upgrade_readStamp(const char* companyFile) {
    std::string stamp = payname_readStamp(companyFile);
    if (stamp.size() != 4 || stamp[0] != 'V' || !text_isDigits(stamp.substr(1).c_str()))
        return 0;
    return std::atoi(stamp.c_str() + 1);
}

bool upgrade_writeStamp(const char* companyFile, int number) {
    return payname_writeStamp(companyFile, number);
}

// The subfolder name is fixed and doesn't follow the client's old stamp; archiveTarget keeps files
// with equal names apart.
std::string upgrade_archiveFolder() {
    return std::string(db_makeFileName("PAYARCHIVE.")) + "/V225";
}

// True means the client may be opened: it was current already or has been converted. False covers
// an unsupported stamp, a refusal by the user, a client open elsewhere, a missing archive folder
// or an unfinished swap.
bool upgrade_checkStamp() {
    std::string companyFile = db_makeFileName("payname.");
    int stamp = upgrade_readStamp(companyFile.c_str());
    if (stamp < kFirstUpgradeStamp || stamp > kLastSupportedStamp) {
        msg_box("Data files are from an unsupported version - Contact Tessaly Data for assistance",
                "Version");
        return false;
    }
    if (stamp >= kCurrentDataStamp)
        return true;
    // Only stamps 210 to 224 ask; 225 to 231 are upgraded without a question.
    if (stamp <= kLastAskedStamp && msg_box("Data files are from an older version - Press OK to convert",
                                            "Version", MsgOkCancel) != AnswerOk)
        return false;
    // No program may have the client's files open while they are converted.
    CClientLock lock;
    if (!lock.acquire(db_dataDirectory(), db_client(), CClientLock::Exclusive)) {
        msg_box("Client " + db_client() + " is open in another window, close it and try again");
        return false;
    }
    std::string archive = db_makeFileName("PAYARCHIVE.");
    // mkdir makes one level at a time, so the parent must come first in this list.
    for (const std::string& folder : {archive, archive + "/V225"}) {
        if (!makeFolder(folder)) {
            msg_box("Could not create " + folder);
            return false;
        }
    }
    // The steps build up by age: stamp 215 runs all three, 222 the employee master and code
    // tables, 226 only the code tables, and 230 none, just getting the new stamp.
    if (stamp < 219)
        upgrade_ytdStep();
    if (stamp <= kLastAskedStamp) {
        upgrade_employeeMasterStep();
        // A conversion that could not finish leaves its old files and the old stamp.
        if (exists(markerName(db_makeFileName("paymast."))))
            return false;
    }
    if (stamp < kCodeTableStamp)
        upgrade_codeTableStep();
    // Written after the steps, so an upgrade broken off earlier is picked up again at the next
    // opening.
    upgrade_writeStamp(companyFile.c_str(), kCurrentDataStamp);
    return true;
}

// Sets field 41 of every year-to-date record to the gross earnings, limited to the cap. It is
// worked out from YTD_GROSS, so running the step twice gives the same result.
void upgrade_ytdStep() {
    show("Updating Employees...");
    pause(3);
    payytd_openOrCreate();
    CProceduralRecord& r = payytd_record();
    char key[64] = {};
    for (long address = FRSKEY(PAYYTD_KEY, key); address != 0; address = NXTKEY(PAYYTD_KEY, key)) {
        r.address = address;
        payytd_unpackFields(1);
        // The fields hold cents.
        double earnings = num_parse(payytd_field(YTD_GROSS)) / 100.0;
        // A gross of 8000000 cents is 80000.00, is cut to 74600.00 and is stored as "7460000";
        // 3500000 cents stays "3500000".
        if (earnings > kCppEarningsCap)
            earnings = kCppEarningsCap;
        std::string text = trimmedNumber(earnings * 100.0);
        text_copyBounded(payytd_field(41), text.c_str(), 10);
        payytd_saveRecord(0);
    }
    r.close();
    show("");
}

// Queues the employee master conversion and runs it, but only when the file has the old record
// length or a finished conversion still waits for its swap.
void upgrade_employeeMasterStep() {
    std::string data = db_makeFileName("paymast.");
    // With the marker present paymast. may be in the archive already, so opening it to check the
    // length would fail and the swap would never be completed.
    if (!exists(markerName(data))) {
        if (OPNFIL(kOldData, data.c_str(), 3) != 0)
            return;
        long length = GETFIL(kOldData, 0);
        CLSFIL(kOldData, 3);
        if (length != kEmployeeMasterRecordV1.recordLength)
            return;
    }
    show("Updating Employees...");
    pause(3);
    Conversion c;
    c.title = "Employee Master";
    c.oldLayout = &kEmployeeMasterRecordV1;
    c.oldLength = kEmployeeMasterRecordV1.recordLength;
    c.dataStem = "paymast.";
    // The order matters: payidx. comes first, so it is the index that is walked and archived,
    // while paynidx. is deleted and built anew.
    c.indexStems = {"payidx.", "paynidx."};
    // The first new index refuses duplicate keys; the name index allows them, since two employees
    // can share a name.
    c.newIndexes = {{kEmployeeMasterRecord.keys[1].keyLength, false},
                    {kEmployeeMasterRecord.keys[2].keyLength, true}};
    c.newLength = kEmployeeMasterLength;
    c.newDataNumber = PAYMAST_FILE;
    c.newIndexNumbers = {PAYMAST_ACCOUNT_KEY, PAYMAST_NAME_KEY};
    c.convert = convertEmployee;
    c.write = writeEmployee;
    conversions().push_back(std::move(c));
    upgrade_runConversions();
    show("");
}

// Takes the queue over and empties it before running, so no conversion runs twice. The clear is
// needed because a moved-from vector has no guaranteed content.
void upgrade_runConversions() {
    std::vector<Conversion> list = std::move(conversions());
    conversions().clear();
    for (const Conversion& c : list)
        runConversion(c);
}

namespace {

void commitOrEnd(const char* table) {
    if (isam_commitGroup() != 0)
        db_fatalError(table, 3);
}

} // namespace

// Fills three tables in turn, each only when it is still empty, so a repeated run doesn't
// overwrite tables that were converted or edited since.
void upgrade_codeTableStep() {
    show("Updating GL Accounts...");
    pause(1);
    MKN_SETUP(db_dataDirectory().c_str(), db_client().c_str());
    CSettingsStore store;
    store.OpenOrCreate(kPayrollModule);
    std::vector<std::string> gl = readLines("payglfg");
    // Each table is converted in one group: a conversion ended part way leaves the table empty,
    // so the next start converts it whole instead of keeping half of it.
    if (std::string(store.GetValue(kPayrollModule, "GLACCOUNTS", "ACCOUNT", "BANK", "")).empty()) {
        const char* keys[] = {"BANK", "FEDTAX", "CPP", "EI", "TB", "EMPL", "ADV"};
        isam_beginGroup();
        for (size_t i = 0; i < 7; ++i) {
            std::string account = lineOf(gl, i + 1);
            store.SetValue(kPayrollModule, "GLACCOUNTS", "ACCOUNT", keys[i], "",
                           account.empty() ? "0000000" : account.c_str());
        }
        commitOrEnd("GL Accounts");
    }

    show("Updating Deductions...");
    pause(1);
    CDeductionFile deductions(kDeductionData, kDeductionKey);
    // Must be asked before the open below, which is allowed to create the file and would make it
    // look present.
    const bool deductionsMissing = !deductions.FileExists("", "");
    deductions.SetCreateWhenMissing(true);
    if (deductions.OpenFiles("", "")) {
        // A table a conversion ended part way left behind is empty.
        if (deductionsMissing || DATENT(kDeductionData) == 0) {
            std::vector<std::string> config = readLines("paycnfg");
            int count = std::atoi(lineOf(config, 1).c_str());
            isam_beginGroup();
            for (int i = 1; i <= count; ++i) {
                // Deduction 1 gets the code "0A", deduction 3 "0C".
                char id[3] = {'0', static_cast<char>('A' + i - 1), '\0'};
                deductions.ClearFields();
                deductions.SetField(DED_ID, id);
                deductions.SetField(DED_NAME, lineOf(config, static_cast<size_t>(i) + 1).c_str());
                deductions.SetField(DED_GL_ACCOUNT, lineOf(gl, 7 + static_cast<size_t>(i)).c_str());
                deductions.SetField(DED_ACTIVE_FLAG, "Y");
                deductions.WriteRecord(true);
            }
            commitOrEnd("Deductions");
        }
        deductions.CloseFiles();
    }

    show("Updating Paycodes...");
    pause(1);
    CPayCodeFile codes(kPayCodeData, kPayCodeKey);
    // As with the deductions, this has to be known before the open can create the file.
    const bool codesMissing = !codes.FileExists("", "");
    codes.SetCreateWhenMissing(true);
    if (codes.OpenFiles("", "")) {
        if (codesMissing || DATENT(kPayCodeData) == 0) {
            std::vector<std::string> names = readLines("paycodes");
            int count = std::atoi(lineOf(names, 1).c_str());
            isam_beginGroup();
            for (int i = 1; i <= count; ++i) {
                char id[16];
                std::snprintf(id, sizeof id, "%02d", i);
                size_t n = static_cast<size_t>(i);
                size_t c = static_cast<size_t>(count);
                codes.ClearFields();
                codes.SetField(PC_ID, id);
                codes.SetField(PC_NAME, lineOf(names, 1 + n).c_str());
                codes.SetField(PC_HOURS_FLAG, lineOf(names, 1 + c + n).substr(0, 1).c_str());
                codes.SetField(PC_WAGES_FLAG, lineOf(names, 1 + 2 * c + n).substr(0, 1).c_str());
                codes.SetField(PC_ACTIVE_FLAG, "Y");
                codes.SetField(PC_TYPE, "N");
                codes.WriteRecord(true);
            }
            commitOrEnd("Paycodes");
        }
        codes.CloseFiles();
    }
    show("");
    std::string companyFile = db_makeFileName("payname.");
    // Records that the tables are done, but never lowers a stamp that is already higher.
    if (upgrade_readStamp(companyFile.c_str()) < kCodeTableStamp)
        upgrade_writeStamp(companyFile.c_str(), kCodeTableStamp);
    store.Close();
}

// Splits "Smith, John A" into "Smith", "John" and "A". A name that can't be split goes whole into
// last, with the other two empty.
void upgrade_splitName(const char* name, std::string& last, std::string& first, std::string& initial) {
    last.clear();
    first.clear();
    initial.clear();
    std::string text = name ? name : "";
    // Dots become blanks so that "J. A." splits like "J A". The first character is left as it is.
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] == '.')
            text[i] = ' ';
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    // Records marked this way are not real names, so the text stays in one piece.
    if (text.find("DO NOT USE") != std::string::npos) {
        last = text_trimmedRight(text);
        return;
    }
    // A comma wins over a blank, so "Van Dyke, Ann" keeps "Van Dyke" as the last name.
    char separator = text.find(',') != std::string::npos ? ',' : ' ';
    size_t at = text.size() > 1 ? text.find(separator, 1) : std::string::npos;
    // No separator, or only one character in front of it: "O Brien" stays whole instead of giving
    // the last name "O".
    if (at == std::string::npos || at < 2) {
        last = text_trimmedRight(text);
        return;
    }
    last = text_trimmedRight(text.substr(0, at));
    first = trimmed(text.substr(at + 1));
    // A single character after a blank at the end is the initial; a lone "J" is too short and
    // stays the first name.
    if (first.size() >= 3 && first[first.size() - 2] == ' ') {
        initial = first.substr(first.size() - 1);
        first = text_trimmedRight(first.substr(0, first.size() - 2));
    }
}

// One or two letters are taken as a code already, so "b.c." gives "BC" without a check against the
// known codes. Longer text is matched by pattern: "Nova Scotia" is searched as "NOVASCOTIA" and
// gives "NS". Text that matches nothing gives an empty code.
std::string upgrade_provinceCode(const char* text) {
    std::string letters = upperLetters(text);
    if (letters.size() <= 2)
        return letters;
    // A later match replaces an earlier one. Yukon is "YT", the code the rest of the system uses.
    static const char* const patterns[][2] = {{"ALT", "AB"}, {"ALB", "AB"}, {"BRIT", "BC"}, {"ONT", "ON"},
                                              {"QU", "QC"},  {"MAN", "MB"}, {"NEWB", "NB"}, {"NEWF", "NL"},
                                              {"SCO", "NS"}, {"PEI", "PE"}, {"PRI", "PE"},  {"SASK", "SK"},
                                              {"YU", "YT"}};
    std::string code;
    for (const auto& p : patterns)
        if (text_findPattern(p[0], letters.c_str(), 1) > 0)
            code = p[1];
    return code;
}

// Gives numbers of 7, 10 or 11 digits the form 000-000-0000: "(416) 555-0123 x12" becomes
// "416-555-0123". Fewer than 7 digits give an empty string, and other lengths come back as bare
// digits.
std::string upgrade_formatPhone(const char* phone) {
    std::string text = text_trimmedRight(phone ? phone : "");
    if (text.empty())
        return "";
    std::string kept;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ')
            kept += c;
    // The first letter starts an extension, so it and everything after it are dropped before the
    // digits are counted.
    size_t extension = kept.find_first_not_of("0123456789 ");
    if (extension != std::string::npos)
        kept.erase(extension);
    std::string digits;
    for (char c : kept)
        if (c >= '0' && c <= '9' && digits.size() < 14)
            digits += c;
    // Eleven digits are taken as a leading long-distance digit and a full number: "1-416-555-0123"
    // loses its 1.
    if (digits.size() == 11)
        digits.erase(0, 1);
    char out[32];
    if (digits.size() < 7)
        return "";
    // A number without an area code gets "000" in its place: "555-0123" becomes "000-555-0123".
    if (digits.size() == 7) {
        std::snprintf(out, sizeof out, "000-%3.3s-%4.4s", digits.c_str(), digits.c_str() + 3);
        return out;
    }
    if (digits.size() == 10) {
        std::snprintf(out, sizeof out, "%3.3s-%3.3s-%4.4s", digits.c_str(), digits.c_str() + 3,
                      digits.c_str() + 6);
        return out;
    }
    return digits;
}

// Takes apart a field that mixes a number with letter marks: a W anywhere sets accrue to "Y", and
// everything after the first X is the exemptions. "WX2" gives "Y" and "2"; without an X the
// exemptions are empty.
HolidayPaySplit upgrade_splitHolidayPay(const char* field) {
    std::string text = field ? field : "";
    HolidayPaySplit split;
    split.accrue = text.find('W') != std::string::npos ? "Y" : "N";
    size_t x = text.find('X');
    split.exemptions = x != std::string::npos ? text.substr(x + 1) : std::string();
    split.holidayPay = trimmedNumber(num_parse(text));
    return split;
}
