/*
 * Closes the payables module for a month or a year. closeout_runAP opens its tables first and
 * gives up before clearing a figure if one fails; it then clears one vendor figure, resets the
 * counter files, rolls the product codes and the flags of the AP and GL live lines, and at a month
 * end rewrites the two cheque files. The two keptBytes functions build a file's complete new
 * contents in memory, header included, and leave the writing to the caller.
 */
#include "apengine.h"

#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "datetext.h"
#include "glengine.h"
#include "gllive.h"
#include "groupfile.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "otherlayouts.h"
#include "subledgerframe.h"
#include "subledgerlayouts.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

enum { AP_CURRENT_MONTH_BALANCE = 14, AP_YTD_VOLUME = 16 };
// Byte offsets inside one record: date and type in the 76-byte apch record, status in the 40-byte
// apchl record. The type takes four bytes, 72 to 75, and so ends the record.
constexpr int kChequeDateAt = 64;
constexpr int kChequeTypeAt = 72;
constexpr int kChequeStatusAt = 31;

void status(const char* text, int hold = 0) {
    closeout_postStatus(1, text, 4, hold);
}

bool present(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Calendar days from the MMDDYY date to today; a large number for a text that is not a date.
long daysAgo(const std::string& date) {
    struct tm* t = date_toTm(date.c_str(), 12, 0, 0);
    if (!t)
        return 1L << 30;
    // Copied by value, so the second date_toTm call cannot alter it, whatever storage that
    // function returns.
    std::tm then = *t;
    then.tm_isdst = -1;
    const time_t thenAt = std::mktime(&then);
    struct tm* n = date_toTm(date_today(), 12, 0, 0);
    if (!n)
        return 1L << 30;
    std::tm now = *n;
    now.tm_isdst = -1;
    const time_t nowAt = std::mktime(&now);
    // Both at noon: a daylight-saving hour cannot move the count across a day.
    return std::lround(static_cast<double>(nowAt - thenAt) / 86400.0);
}

// Makes the header exactly one record long, filling with zero bytes or cutting, so that record i
// starts at i times the record size.
std::string padded(const std::string& header, int size) {
    std::string s = header;
    s.resize(static_cast<size_t>(size), '\0');
    return s;
}

} // namespace

// Record 0 is the header, so the first cheque starts at byte 76. Take a count of 3: one cheque of
// type 1, one of type 2 from 200 days ago and one of type 2 from yesterday. Only the last stays,
// the header becomes "1\n0\n" and the result is 152 bytes.
std::string apch_keptBytes(const std::string& bytes) {
    const long count = std::atol(bytes.c_str());
    std::string kept;
    long n = 0;
    for (long i = 1; i <= count; ++i) {
        const size_t at = static_cast<size_t>(i) * kApChequeRecord;
        // The count may promise more than the file holds; a record not wholly there ends the loop.
        if (at + kApChequeRecord > bytes.size())
            break;
        const char* record = bytes.data() + at;
        std::int32_t type = 0;
        std::memcpy(&type, record + kChequeTypeAt, sizeof type);
        if (type == 1 || type == 4 || type == 6 || type == 7)
            continue;
        // An unreadable date comes back as 1 << 30 and is dropped as too old; a future date gives
        // a negative number and stays, as does one exactly 180 days old.
        if (daysAgo(std::string(record + kChequeDateAt, 6)) > 180)
            continue;
        kept.append(record, kApChequeRecord);
        ++n;
    }
    char header[32];
    std::snprintf(header, sizeof header, "%ld\n0\n", n);
    return padded(header, kApChequeRecord) + kept;
}

std::string apchl_keptBytes(const std::string& bytes) {
    // The header as the cheque writers leave it: the count and two totals, blank or line
    // separated, read without the locale.
    std::vector<std::string> words;
    const std::string head = bytes.substr(0, kApChequeListRecord);
    size_t at = 0;
    // Ends at three words, at the end of the header record or at its zero padding. The resize
    // below leaves words not found empty, so a missing count reads as 0 and no cheque is kept.
    while (words.size() < 3) {
        at = head.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos || head[at] == '\0')
            break;
        const size_t end = head.find_first_of(" \t\r\n", at);
        words.push_back(head.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    words.resize(3);
    const int count = std::atoi(words[0].c_str());
    const double first = num_parse(words[1].c_str());
    const double second = num_parse(words[2].c_str());
    std::string kept;
    int n = 0;
    for (int i = 1; i <= count; ++i) {
        const size_t at = static_cast<size_t>(i) * kApChequeListRecord;
        if (at + kApChequeListRecord > bytes.size())
            break;
        const char s = bytes[at + kChequeStatusAt];
        if (s == '1' || s == '2')
            continue;
        kept.append(bytes, at, kApChequeListRecord);
        ++n;
    }
    char header[80];
    // Only the count is renewed; the two totals are carried over without regard to the dropped
    // cheques and written without decimals.
    std::snprintf(header, sizeof header, "%d\n%.0f\n%.0f\n", n, first, second);
    return padded(header, kApChequeListRecord) + kept;
}

int closeout_runAP() {
    const bool year = g_closeout.closeMode == CLOSE_YEAR;
    const std::string& folder = g_closeout.folder[MODULE_AP];
    const std::string& client = g_closeout.client[MODULE_AP];
    const std::string chequeList = folder + "/apchl." + client;
    // Checked before a table is opened or changed, because a month end rewrites this list as one
    // of its last steps; a year end leaves it alone.
    if (!year && !present(chequeList)) {
        msg_box("Could not open " + chequeList);
        return 0;
    }
    MKN_SETUP(folder.c_str(), client.c_str());
    CSubledgerTable vendors(CLOSE_APVENDOR_FILE, "apvendor", kApVendorRecord,
                            {"APVendor Vendor Key", "APVendor Name Key"}, "AP Vendor Master");
    CSubledgerTable codes(CLOSE_APPCMAST_FILE, "appcmast", kApPcMastRecord, {"AP PCode Key"}, "AP PCode Master");
    CSubledgerTable live(CLOSE_APLIVE_FILE, "aplive", kApLiveRecord,
                         {"APLive Date+ID Key", "APLive Vend+Invoice Key", "APLive Vendor+Date Key",
                          "APLive Vend+Cheque Key"},
                         "AP Live Transacations");
    auto closeAll = [&] {
        vendors.CloseFiles();
        codes.CloseFiles();
        live.CloseFiles();
    };
    if (!vendors.Open(folder, client, false, nullptr) || !codes.Open(folder, client, false, nullptr) ||
        !live.Open(folder, client, true, kApLiveSizeMessage)) {
        closeAll();
        return 0;
    }
    std::string glFolder = g_closeout.apCompany.glFolder();
    std::string glClient = g_closeout.apCompany.glClient();
    // Folder and client are taken as a pair: if either is empty, both come from the GL module, so
    // the two sources never mix.
    if (glFolder.empty() || glClient.empty()) {
        glFolder = g_closeout.folder[MODULE_GL];
        glClient = g_closeout.client[MODULE_GL];
    }
    gllive_open(glFolder.c_str(), glClient.c_str());

    closeout_postProgress(1, 0, static_cast<int>(std::max<long>(DATENT(CLOSE_APVENDOR_FILE), 1)));
    status("Scanning Vendors");
    const int field = year ? AP_YTD_VOLUME : AP_CURRENT_MONTH_BALANCE;
    char key[CQOR_CtreeDB::kKeyPart + 8];
    for (long address = FRSKEY(vendors.KeyNumber(1), key); address != 0;
         address = NXTKEY(vendors.KeyNumber(1), key)) {
        vendors.SetRecordAddress(address);
        vendors.ReadRecord();
        closeout_postProgress(1, -1, 0);
        // Only vendors with a nonzero figure are rewritten. A month end clears field 14 and a year
        // end field 16, never both in one run.
        if (vendors.IsNonZero(field)) {
            vendors.SetField(field, " ");
            vendors.Rewrite();
        }
    }
    closeout_postProgress(2, 40, 0);
    status("Scanned Vendors", 1);
    subledger_resetFlat(folder, "apdist", client, "0\n0\n0\n");
    subledger_resetFlat(folder, "aptr", client, "0\n0\n");

    closeout_rollProductCodes(codes, year, true);
    closeout_postProgress(2, 70, 0);
    status("Scanned Product Codes", 1);

    closeout_postProgress(1, 0, static_cast<int>(std::max<long>(DATENT(CLOSE_APLIVE_FILE), 1)));
    status("Scanning AP Live Transactions");
    subledger_rollFlags(live, 1, year ? APL_CURRENT_YEAR : APL_CURRENT_MONTH, FLAGS_Y_ONLY,
                        [](long) { closeout_postProgress(1, -1, 0); });
    status("Scanned AP Live Transactions", 1);

    closeout_rollGlLiveFlags();
    gllive_close();

    if (!year) {
        status("Clearing Printed Cheques", 1);
        const std::string cheques = folder + "/apch." + client;
        // Unlike the cheque list, this file may be absent, and it is then not created.
        if (present(cheques) && !groupfile_replace(cheques, apch_keptBytes(readAll(cheques))))
            subledger_writeFailed(cheques);
        status("Clearing Reconciled Cheques", 1);
        if (!groupfile_replace(chequeList, apchl_keptBytes(readAll(chequeList))))
            subledger_writeFailed(chequeList);
        closeout_postProgress(2, 80, 0);
    }
    subledger_resetGlDetail(folder + "/apglfld." + client, year);
    closeAll();
    closeout_postProgress(2, 100, 0);
    return 1;
}
