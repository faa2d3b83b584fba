/*
 * Lists the tracker records of one key as a history, narrowed by a text filter. For product 4,
 * histTracker_show sets up the session, starts the file kit and opens the tracker files; for other
 * products it opens nothing and relies on files 1 to 3 being open already. The dialog takes its
 * rows from history_rows when built and again when the filter changes; history_rows walks the main
 * index and words each record through actionLine. The steps share the fixed kit file numbers and
 * g_session, whose folder and client must be set before historyTracker_open.
 */
#include "historydlg.h"

#include "datapath.h"
#include "dberror.h"
#include "exportframe.h"
#include "fieldlayout.h"
#include "input.h"
#include "isam.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "session.h"
#include "sessionenvironment.h"
#include "text.h"
#include "tracker.h"
#include "textcase.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Kit file numbers of the data file and its two indexes. historyTracker_close derives them as
// array position plus 1, so the order and the start at 1 must stay.
constexpr int kData = 1, kMain = 2, kSecondary = 3;

// Cuts the fixed-width field at its first NUL, then to 100 characters, then trims the right end.
// The cap also keeps the lines built in actionLine within their 400-byte buffers.
std::string fieldText(const std::vector<char>& record, int field) {
    const int offset = layout_fieldOffset(kTrackerRecord, field);
    const int width = kTrackerRecord.fields[field].length;
    std::string text(record.data() + offset, static_cast<size_t>(width));
    text.resize(std::strlen(text.c_str()));
    if (text.size() > 100)
        text.resize(100);
    return text_trimmedRight(text);
}

// Unlike fieldText, this keeps the full field width: what follows the first NUL becomes blanks.
// Rebuilt keys thus have the blank padding that history_rows searches with.
std::string keyBytes(const std::vector<char>& record, int field) {
    const int offset = layout_fieldOffset(kTrackerRecord, field);
    const int width = kTrackerRecord.fields[field].length;
    std::string text(record.data() + offset, static_cast<size_t>(width));
    text.resize(std::strlen(text.c_str()));
    text.resize(static_cast<size_t>(width), ' ');
    return text;
}

std::string lowerCopy(std::string text) {
    for (char& c : text)
        c = text_lowerLetter(c);
    return text;
}

// The index did not exist beside records that did: every record gets its key again.
void rebuildIndex(int index) {
    const long active = DATENT(kData);
    std::vector<char> record(kTrackerLength + 1, '\0');
    long found = 0;
    // Stops once as many records are found as the data file counts as active. The misses are a
    // total that a successful read does not reset, so 100000 failed reads end the scan even if the
    // count is not reached.
    for (long n = 1, misses = 0; found < active && misses < 100000; ++n) {
        // Records lie at multiples of the record length. Counting starts at 1 because address 0
        // means "no entry" in the index walk of history_rows.
        const long address = n * kTrackerLength;
        if (READREC(kData, address, record.data()) != 0) {
            ++misses;
            continue;
        }
        ++found;
        std::string key = index == kMain ? keyBytes(record, TRK_KEY)
                                         : keyBytes(record, TRK_SECONDARY_ID) + keyBytes(record, TRK_SECONDARY_KEY);
        ADDKEY(index, key.c_str(), address, 0);
    }
}

// Opens the file, creating it when it is missing; true when it was created.
bool openOrCreate(int number, const std::string& name, bool index, int keyLength) {
    if (OPNFIL(number, name.c_str(), 3) == 0)
        return false;
    // Error 12 alone leads to creating the file; any other failure to open is fatal, so an
    // existing file that cannot be opened is not created anew.
    if (isam_error() != 12)
        db_fatalError(name.c_str(), 2);
    const int made = index ? CREIDX(number, name.c_str(), keyLength, 0, 1, 0, 4096, 3)
                           : CREDAT(number, name.c_str(), kTrackerLength, 8192, 3);
    if (made != 0)
        db_fatalError(name.c_str(), 2);
    // A created file is closed and opened again in the same way as an existing one, so both cases
    // continue from the same state.
    CLSFIL(number, 3);
    if (OPNFIL(number, name.c_str(), 3) != 0)
        db_fatalError(name.c_str(), 2);
    return true;
}

std::string actionLine(int product, const std::vector<char>& r) {
    const std::string actionKey = fieldText(r, TRK_ACTION_KEY);
    const std::string message = fieldText(r, TRK_MESSAGE);
    if (!actionKey.empty() && actionKey[0] == '1') {
        // Both prefixes mark entries with an old and a new value; other messages under action key
        // '1' are shown as stored.
        if (message.rfind("Changed", 0) == 0 || message.rfind("Convert", 0) == 0) {
            const std::string from = text_skipLeadingZeros(fieldText(r, TRK_ORIGINAL).c_str());
            const std::string to = text_skipLeadingZeros(fieldText(r, TRK_NEW).c_str());
            char line[400];
            // Product 2 lines up its values in columns: the message is cut or padded to 25
            // characters and each value is right-aligned in at least 9.
            if (product == 2)
                std::snprintf(line, sizeof line, "%-25.25s %9s to %9s", message.c_str(), from.c_str(), to.c_str());
            else
                std::snprintf(line, sizeof line, "%s %s to %s", message.c_str(), from.c_str(), to.c_str());
            // For a deposit this replaces the line just built. The amount is shown with its sign
            // reversed: a stored -12.5 gives "value: 12.50".
            if (product == 2 && fieldText(r, TRK_SECONDARY_ID) == "Deposit")
                std::snprintf(line, sizeof line, "%s, value: %.2f", message.c_str(),
                              -std::atof(fieldText(r, 15).c_str()));
            return line;
        }
        return message;
    }
    if (!actionKey.empty() && actionKey[0] == 'E') {
        const std::string entry = fieldText(r, TRK_ENTRY_TYPE);
        // An empty entry type and an unknown letter both count as an order. An entry type "Q$"
        // gives "Emailed Quote to" with the message and "($$)" behind it.
        const char* kind = entry.empty() ? "Order" : entry[0] == 'Q' ? "Quote" : entry[0] == 'I' ? "Invoice" : "Order";
        char line[400];
        std::snprintf(line, sizeof line, "Emailed %s to %s%s", kind, message.c_str(),
                      entry.size() > 1 && entry[1] == '$' ? "($$)" : "");
        return line;
    }
    return message;
}

} // namespace

HistoryFilesOpened historyTracker_open(const char* module, const char* suffix) {
    HistoryFilesOpened opened;
    // A null module means payroll. An unknown code also uses the payroll folder and client, but
    // its own code still goes into the file names.
    const std::string code = module ? module : "pay";
    const SessionEnvironment& s = g_session;
    std::string folder = s.payPath, client = s.payClient;
    if (code == "inv")
        folder = s.invPath, client = s.invClient;
    else if (code == "ar")
        folder = s.arPath, client = s.arClient;
    else if (code == "ap")
        folder = s.apPath, client = s.apClient;
    else if (code == "gl")
        folder = s.glPath, client = s.glClient;
    // Trailing slashes go, but a lone "/" stays, so that the root can be recognised below.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Without a folder there is no tracker to show (never one at the root).
    if (folder.empty() || folder == "/")
        return opened;
    const std::string name = code + "track" + (suffix ? suffix : "");
    // The client is the file extension: folder "/data", module "ar", no suffix and client "01"
    // give "/data/artrack.01" and "/data/artrack_main.01".
    auto full = [&](const std::string& stem) { return folder + "/" + stem + "." + client; };
    const bool newData = openOrCreate(kData, full(name), false, 0);
    opened.file[0] = true;
    const bool newMain = openOrCreate(kMain, full(name + "_main"), true, 34);
    opened.file[1] = true;
    const bool newSecondary = openOrCreate(kSecondary, full(name + "_secondary"), true, 64);
    opened.file[2] = true;
    // Rebuilding waits until all files are open, since it reads the data file and writes the
    // index. A data file just created has no records to index.
    if (!newData) {
        if (newMain)
            rebuildIndex(kMain);
        if (newSecondary)
            rebuildIndex(kSecondary);
    }
    return opened;
}

// The flags are left as they are, so call this once for each open.
void historyTracker_close(const HistoryFilesOpened& opened) {
    for (int i = 0; i < 3; ++i)
        if (opened.file[i])
            CLSFIL(i + 1, 3);
}

std::vector<HistoryRow> history_rows(int product, const std::string& key, const std::string& filter) {
    std::vector<HistoryRow> rows;
    if (key.empty())
        return rows;
    // The key is cut or blank-padded to 30 characters; the zeroed rest of the buffer covers the
    // 34-byte index key. Key "12345" is followed by 25 blanks and so does not match entries of
    // "123456".
    char target[35] = {};
    std::snprintf(target, 31, "%-30.30s", key.c_str());
    char found[64] = {};
    std::vector<char> record(kTrackerLength + 1, '\0');
    std::string lastDate, lastTime, lastUser;
    // Starts at the first index key not below the target and goes on in key order, so the entries
    // of one key are adjacent and the first different key ends the walk.
    for (long a = GTEKEY(kMain, target, found); a != 0; a = NXTKEY(kMain, found)) {
        // The whole key, not its first ten characters: another employee's entries stay out.
        if (std::memcmp(found, target, 30) != 0)
            break;
        if (READREC(kData, a, record.data()) != 0)
            continue;
        const std::string action = actionLine(product, record);
        const std::string user = fieldText(record, TRK_USER);
        if (!filter.empty()) {
            // The haystack is lower-cased but the filter is not, so callers must pass it in lower
            // case. The action is searched as worded for display, including texts such as "Emailed
            // Quote".
            const std::string haystack = lowerCopy(action + " " + user + " " + fieldText(record, TRK_SECONDARY_KEY));
            if (text_findPattern(filter.c_str(), haystack.c_str(), 1) == 0)
                continue;
        }
        const std::string message = fieldText(record, TRK_MESSAGE);
        if (message == "Deleted Remark Line")
            continue;
        // A change whose old and new values are equal is not listed. Skipped entries leave the
        // last date, time and user untouched, so the first listed row of a day still carries its
        // date.
        if (message.rfind("Changed", 0) == 0 && fieldText(record, TRK_ORIGINAL) == fieldText(record, TRK_NEW))
            continue;
        HistoryRow row;
        const std::string date = fieldText(record, TRK_DATE);
        const std::string time = fieldText(record, TRK_TIME).substr(0, 5);
        // A new date clears the remembered time and user, so both are shown again on that row. A
        // new time alone does not: the same user at 09:10 and 09:15 is named just once.
        if (date != lastDate) {
            row.date = date;
            lastDate = date;
            lastTime.clear();
            lastUser.clear();
        }
        if (time != lastTime) {
            row.time = time;
            lastTime = time;
        }
        if (user != lastUser) {
            row.user = user;
            lastUser = user;
        }
        row.action = action;
        if (product == 2 && text_findPattern("?tem", fieldText(record, TRK_SECONDARY_ID).c_str(), 1) > 0)
            row.item = fieldText(record, TRK_SECONDARY_KEY);
        rows.push_back(row);
    }
    return rows;
}

// The key is held to 40 characters, of which history_rows uses the first 30.
CHistoryDlg::CHistoryDlg(QWidget* owner, int product, const std::string& key)
    : QDialog(owner), product_(product), key_(key.substr(0, 40)) {
    setObjectName("CHistoryDlg");
    setWindowTitle("History");
    setFont(QFont("Tahoma", 10));
    filter_ = new CQOR_Input(this);
    filter_->CreateInput('@', 20, 0, this, 5099, nullptr, 0, nullptr);
    filter_->setObjectName("5099");
    filter_->SetCueText("Filter Results");
    list_ = new CReportCtrl(this);
    list_->setObjectName("5098");
    QFont courier("Courier");
    courier.setPixelSize(12);
    list_->setFont(courier);
    struct Column {
        const char* title;
        char type;
        int width;
    };
    std::vector<Column> columns = {{"Date", 'G', 12}, {"Time", '@', 8}, {"User", '@', 12}, {"Action", '@', 45}};
    // The fifth column exists for product 2 alone; fill makes the same test before writing cell 4.
    if (product_ == 2)
        columns.push_back({"Item", 'A', 15});
    for (const Column& c : columns) {
        CReportColumnDef def;
        def.title = c.title;
        def.type = c.type;
        def.width = c.width;
        list_->AddColumn(def);
    }
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(filter_);
    layout->addLayout(top);
    layout->addWidget(list_);
    resize(760, 480);
    // Connected after the field is set up, so its preparation causes no refill.
    connect(filter_, &QLineEdit::textChanged, this, [this] { filterChanged(); });
    // The first fill is called directly, because filterChanged ignores changes while the field is
    // not visible.
    if (!key_.empty())
        fill();
}

void CHistoryDlg::filterChanged() {
    if (!filter_->isVisible())
        return;
    std::string text = filter_->GetValueStr().substr(0, 80);
    // The cue text counts as no filter. The comparison must come before lower-casing, which would
    // make it fail.
    if (text == "Filter Results")
        text.clear();
    text = lowerCopy(text);
    // A change that leaves the effective filter the same, such as one of letter case, does not
    // read the files again.
    if (text == filterText_)
        return;
    filterText_ = text;
    fill();
}

// Reads the tracker files anew each time, so they must stay open as long as the dialog can refill.
void CHistoryDlg::fill() {
    list_->DeleteRows(RPT_ALL);
    // Painting is held back while rows are added and must be switched on again at the end, or the
    // list would stay unpainted.
    list_->setUpdatesEnabled(false);
    for (const HistoryRow& r : history_rows(product_, key_, filterText_)) {
        const int row = list_->InsertRow(-1, r.date.c_str());
        list_->SetCellText(row, 1, r.time.c_str());
        list_->SetCellText(row, 2, r.user.c_str());
        list_->SetCellText(row, 3, r.action.c_str());
        if (product_ == 2)
            list_->SetCellText(row, 4, r.item.c_str());
    }
    list_->AutoSizeLastColumn();
    list_->setUpdatesEnabled(true);
}

extern "C" void histTracker_show(int product, const char* key, const char* secondKey) {
    (void)secondKey; // accepted, as callers pass it, and not used
    // Stays all false for products other than 4, so the close below leaves the caller's files
    // open.
    HistoryFilesOpened opened;
    bool started = false;
    if (product == 4) {
        const bool payAlone = session_getEnv("QORPAYALONE") != nullptr;
        common_sessionSetUp(payAlone ? 0 : SetUpControlFile);
        // Running alone, payroll takes its client, line code and folder from the environment; an
        // unset variable becomes an empty text. This must come before historyTracker_open, which
        // reads them from g_session.
        if (payAlone) {
            const char* client = session_getEnv("QORPAYCL");
            g_session.payClient = client ? client : "";
            common_currentClient() = g_session.payClient;
            const char* line = session_getEnv("QORLINENO");
            g_session.lineCode = line ? line : "";
            const char* folder = session_getEnv("QORPAYPATH");
            g_session.payPath = folder ? folder : "";
        }
        // Remembers whether this call started the kit, so that the kit is shut down below only in
        // that case.
        started = common_startKit(CommonKitBracket::Isam, 12, 12, 4) == 0;
        opened = historyTracker_open("pay", "");
    }
    if (common_haveApplication()) {
        // The block destroys the dialog before the files it reads are closed. A null key becomes
        // an empty one, which gives an empty list.
        CHistoryDlg dialog(QApplication::activeWindow(), product, key ? key : "");
        dialog.exec();
    }
    historyTracker_close(opened);
    if (started)
        CLISAM();
}
