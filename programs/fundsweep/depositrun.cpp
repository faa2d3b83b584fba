/*
 * Carries one deposit run from the waiting store entries to a signed-off process header. The run
 * object opens the payroll and payables files and picks the pair of its mode. An entry waits while
 * the header part of its key is blank; signing off writes the id of a header into it. signOff_view
 * gathers the rows and rebuilds the table of stores outside the settings, signOff_run checks and
 * asks on the strength of that view, and signOff_commit moves the entries in one group. These
 * functions share the files' current record, so a lookup in one place moves the position that
 * another reads from.
 */
#include "depositrun.h"

#include "bankfilewriter.h"
#include "bankname.h"
#include "cpa005writer.h"
#include "datetext.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "sessionenvironment.h"
#include "std152writer.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>

namespace {

// The header record that carries the one-copy lock; never a real header's address.
constexpr long kInUseAddress = 333;
// Five blanks fill the header id part of the key, which marks an entry that has not joined a
// process yet.
constexpr const char* kBlankHeader = "     ";

std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Builds the full key of a waiting entry: five blanks, then the client text left-justified in
// three places. Client 7 arrives as "07" and gives five blanks followed by "07 "; client 112 fills
// all three places.
std::string waitingKey(const std::string& clientText) {
    char key[16];
    std::snprintf(key, sizeof key, "     %-3.3s", clientText.c_str());
    return key;
}

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

// Turns the client field into its number, "07" into 7. An empty field or one with a character
// other than a digit gives -1, which callers can tell from a real client.
int clientOf(const char* field) {
    const std::string s = trimmed(field);
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return s.empty() ? -1 : n;
}

// Only the first button counts as consent; every other result is a no.
bool yes(const std::string& text, const std::string& caption) {
    return msg_choose(text, caption, {"Yes", "No"}, 1) == 0;
}

} // namespace

const char* storeState_text(int state) {
    switch (state) {
    case StoreComplete:
        return "Complete";
    case StoreInProgress:
        return "In Progress";
    case StoreNotIncluded:
        return "Not Included in Settings";
    default:
        return "";
    }
}

const char* storeState_icon(int state) {
    switch (state) {
    case StoreComplete:
        return "progComplete.ico";
    case StoreInProgress:
        return "progPending.ico";
    case StoreNotIncluded:
        return "warn.ico";
    default:
        return "progNone.ico";
    }
}

CDepositRun::CDepositRun(char mode_) : mode(mode_ == 'A' ? 'A' : 'P') {
    settings.mode = mode;
    // The settings read and write through this pointer. The settings file is declared before the
    // settings in the class, so it is destroyed after them.
    settings.store = &settingsFile;
    // The mode's own files take the first numbers; the other mode's sit at 11 and 15.
    if (payables()) {
        apStore = std::make_unique<CDepositProcessStoreFile>(true, 4, 5, false);
        apPayee = std::make_unique<CDepositProcessPayeeFile>(true, 8, 9, false);
        payStore = std::make_unique<CDepositProcessStoreFile>(false, 11, 12, false);
        payPayee = std::make_unique<CDepositProcessPayeeFile>(false, 15, 16, false);
    } else {
        payStore = std::make_unique<CDepositProcessStoreFile>(false, 4, 5, false);
        payPayee = std::make_unique<CDepositProcessPayeeFile>(false, 8, 9, false);
        apStore = std::make_unique<CDepositProcessStoreFile>(true, 11, 12, true);
        apPayee = std::make_unique<CDepositProcessPayeeFile>(true, 15, 16, true);
    }
}

CDepositRun::~CDepositRun() {
    Close();
}

// A second call on an open run does nothing. The files are opened in turn and the first failure
// stops the chain; Close then shuts those that did open, so a failed call can be repeated from the
// start.
bool CDepositRun::Open() {
    if (m_open)
        return true;
    const std::string pay = g_session.payPath;
    if (!apStore->Open() || !apPayee->Open() || !payStore->Open(pay.c_str()) || !payPayee->Open(pay.c_str()) ||
        !head.Open(pay.c_str()) || !link.Open(pay.c_str())) {
        Close();
        return false;
    }
    settingsFile.OpenOrCreate(5);
    settingsFile.SetSection(5, "QORADP", "");
    m_open = true;
    return true;
}

// Each file is tested before it is closed, which lets this serve a half-opened run, a repeated
// call and the destructor alike.
void CDepositRun::Close() {
    for (CQOR_CtreeDB* f : std::initializer_list<CQOR_CtreeDB*>{&head, payStore.get(), payPayee.get(), apStore.get(),
                                                                apPayee.get(), &link})
        if (f && f->IsOpen())
            f->CloseFiles();
    if (settingsFile.IsOpened())
        settingsFile.Close();
    m_open = false;
}

bool CDepositRun::LockInUse() {
    // This moves the header file's current record to the lock record, so a caller must position
    // the file again before it reads or writes a header.
    head.SetRecordAddress(kInUseAddress);
    return head.LockCurrentRecord();
}

std::string CDepositRun::StoreFilePath() const {
    return payables() ? inFolder(g_session.apPath, "apadpStore.qor") : inFolder(g_session.payPath, "payadpStore.qor");
}

// When it returns StoreComplete, the waiting entry has been read and is the store file's current
// record, which signOff_view relies on to fill its row. The other results leave no such record to
// read from.
int storeStatus_get(CDepositRun& run, int client) {
    CDepositProcessStoreFile& store = run.store();
    const std::string text = store_clientText(client);
    if (store.FindKey(store.KeyNumber(CDepositProcessStoreFile::kHeadIdKey), waitingKey(text).c_str()) != 0) {
        store.ReadRecord();
        return StoreComplete;
    }
    // Payables have no batch file to judge by, so a store without a waiting entry is reported as
    // in progress, never as StoreNone.
    if (run.payables())
        return StoreInProgress;
    const std::string batch = inFolder(g_session.payPath, "payadepb." + text);
    struct stat s {};
    if (::stat(batch.c_str(), &s) != 0)
        return StoreNone;
    // Days in the past count as negative: a batch file changed 3 days ago gives -3 and is in
    // progress, one of 6 days ago gives -6 and counts as none.
    return file_ageDays(batch.c_str(), "") >= -5 ? StoreInProgress : StoreNone;
}

namespace {

// Reads from the current record of the store file, so the caller must have found and read the
// entry first. The address is kept in the row so that the entry can be reached again later.
StoreRow rowOfEntry(CDepositProcessStoreFile& store, int client, const std::string& name) {
    StoreRow row;
    row.client = client;
    row.text = store_clientText(client);
    row.name = name;
    row.state = StoreComplete;
    row.payeeCount = store.GetFieldInt(DPS_PAYEE_COUNT);
    row.total = store.GetFieldDouble(DPS_TOTAL_VALUE);
    row.address = store.GetRecordAddress();
    row.entryStatus = store.GetFieldInt(DPS_STATUS);
    row.overrideUser = trimmed(store.GetField(DPS_OVERRIDE_USER));
    return row;
}

} // namespace

// Members come first, in table order, each with a row even when nothing is waiting. Only their
// complete entries add to the total, and one member that is not complete clears allComplete.
SignOffView signOff_view(CDepositRun& run) {
    SignOffView view;
    CDepositSettings& settings = run.settings;
    CDepositProcessStoreFile& store = run.store();
    for (const ConfiguredStore& member : settings.configured) {
        StoreRow row;
        const int state = storeStatus_get(run, member.client);
        if (state == StoreComplete) {
            row = rowOfEntry(store, member.client, member.name);
            view.total += row.total;
        } else {
            row.client = member.client;
            row.text = member.text;
            row.name = member.name;
            row.state = state;
            view.allComplete = false;
        }
        view.rows.push_back(row);
    }
    // The table of other stores is rebuilt from the blank-header entries. It is filled before any
    // of its stores is looked up, because storeStatus_get searches the same file and would move
    // the position this scan continues from.
    settings.others.clear();
    const int key = store.KeyNumber(CDepositProcessStoreFile::kHeadIdKey);
    for (long a = store.FindKey(key, kBlankHeader); a != 0; a = store.FindNextKey(key, kBlankHeader)) {
        store.ReadRecord();
        const int client = clientOf(store.GetField(DPS_CLIENT_NUMBER));
        // An unreadable client number is passed over, and members already have their row.
        if (client < 0 || settings.IsConfigured(client))
            continue;
        bool known = false;
        for (const ConfiguredStore& o : settings.others)
            known = known || o.client == client;
        if (!known)
            settings.storeTable_add(client, false);
    }
    for (const ConfiguredStore& other : settings.others) {
        if (storeStatus_get(run, other.client) != StoreComplete)
            continue;
        StoreRow row = rowOfEntry(store, other.client, other.name);
        // rowOfEntry marks a row as complete, so the state is replaced here. These rows are shown
        // but do not enter the view's total.
        row.state = StoreNotIncluded;
        view.rows.push_back(row);
    }
    return view;
}

std::vector<StoreRow> process_storeRows(CDepositRun& run) {
    std::vector<StoreRow> rows;
    CDepositProcessStoreFile& store = run.store();
    const int key = store.KeyNumber(CDepositProcessStoreFile::kHeadIdKey);
    char prefix[16];
    // The id is padded to the five places it takes in the key, so "12" searches for "12" and three
    // blanks and does not match id 123. An empty id becomes five blanks, which is the prefix of
    // the waiting entries.
    std::snprintf(prefix, sizeof prefix, "%-5.5s", run.headerId.c_str());
    for (long a = store.FindKey(key, prefix); a != 0; a = store.FindNextKey(key, prefix)) {
        store.ReadRecord();
        const int client = clientOf(store.GetField(DPS_CLIENT_NUMBER));
        std::string name = g_session.demoClient ? "Demo Store" : trimmed(store.GetField(DPS_CLIENT_NAME));
        rows.push_back(rowOfEntry(store, client, name));
    }
    return rows;
}

namespace {

// What a writer would refuse in one store entry or payee line; empty when nothing.
std::string bankFieldsProblem(const std::string& transit, const std::string& institution,
                              const std::string& account, int accountWidth, double amount, const char* amountLabel) {
    auto quoted = [](const std::string& v) { return "\"" + v + "\""; };
    if (!bank_transitValid(transit))
        return "Transit " + quoted(transit) + " is not 5 digits";
    if (!bank_institutionValid(institution))
        return "Institution " + quoted(institution) + " is not 3 or 4 digits";
    if (!bank_accountValid(account, accountWidth))
        return "Bank Account " + quoted(account) + " is not 1 to " + std::to_string(accountWidth) + " digits";
    // The test is made on the rounded amount, so 0.004 counts as 0.00 and is refused while 0.01
    // passes. The message shows the rounded figure too.
    double cents = amount;
    num_roundCents(&cents);
    if (cents < 0.01)
        return std::string(amountLabel) + " " + num_fixed(cents, 2) + " is not above zero";
    return std::string();
}

} // namespace

// Checks each member's waiting entry, then its payee lines, and stops at the first problem. It
// writes nothing, so it can run before the user is asked to confirm.
std::string signOff_entryProblem(CDepositRun& run) {
    CDepositProcessStoreFile& store = run.store();
    CDepositProcessPayeeFile& payee = run.payee();
    // The permitted account length follows the bank format in the settings, so the same entry may
    // pass for one format and be refused for the other.
    const int accountWidth = run.settings.format152 ? CStd152Writer::kAccountWidth : CCpa005Writer::kAccountWidth;
    const int key = store.KeyNumber(CDepositProcessStoreFile::kHeadIdKey);
    const int lineKey = payee.KeyNumber(CDepositProcessPayeeFile::kStoreIdKey);
    // Addresses are gathered first and each entry is read again afterwards, which keeps the key
    // scan apart from the work on single entries.
    std::vector<long> waiting;
    for (long a = store.FindKey(key, kBlankHeader); a != 0; a = store.FindNextKey(key, kBlankHeader)) {
        store.ReadRecord();
        if (run.settings.IsConfigured(clientOf(store.GetField(DPS_CLIENT_NUMBER))))
            waiting.push_back(a);
    }
    for (long a : waiting) {
        store.SetRecordAddress(a);
        store.ReadRecord();
        const int client = clientOf(store.GetField(DPS_CLIENT_NUMBER));
        const std::string name = trimmed(store.GetField(DPS_CLIENT_NAME));
        const std::string owner = "Store " + store_clientText(client) + " (" + name + ")";
        std::string problem = bank_nameProblem(name, "Client Name", "store " + store_clientText(client));
        if (problem.empty())
            problem = bankFieldsProblem(trimmed(store.GetField(DPS_TRANSIT)), trimmed(store.GetField(DPS_INSTITUTION)),
                                        trimmed(store.GetField(DPS_BANK_ACCOUNT)), accountWidth,
                                        store.GetFieldDouble(DPS_TOTAL_VALUE), "Total Value");
        if (!problem.empty())
            return owner + ": " + problem;
        const std::string entry = trimmed(store.GetField(DPS_ID));
        for (long l = payee.FindKey(lineKey, entry.c_str()); l != 0; l = payee.FindNextKey(lineKey, entry.c_str())) {
            payee.ReadRecord();
            // The search uses the trimmed id and may also land on a longer one that begins the
            // same, such as 123 for 12, so the id in the line itself decides.
            if (trimmed(payee.GetField(DPE_STORE_HEADER_ID)) != entry)
                continue;
            const std::string payeeName = trimmed(payee.GetField(DPE_PAYEE_NAME));
            const std::string who = (run.payables() ? "vendor " : "employee ") +
                                    trimmed(payee.GetField(DPE_PAYEE_ID)) + " (" + payeeName + ")";
            problem = bank_nameProblem(payeeName, "Payee Name", who);
            if (problem.empty()) {
                problem = bankFieldsProblem(trimmed(payee.GetField(DPE_TRANSIT)),
                                            trimmed(payee.GetField(DPE_INSTITUTION)),
                                            trimmed(payee.GetField(DPE_BANK_ACCOUNT)), accountWidth,
                                            payee.GetFieldDouble(DPE_NET_AMOUNT), "Net Amount");
                // The name check was given the payee's description as an argument; a field problem
                // does not have it yet and gets it here.
                if (!problem.empty())
                    problem = who + ": " + problem;
            }
            if (!problem.empty())
                return owner + ", " + problem;
        }
    }
    return std::string();
}

// The checks run from the ones that end the matter to the ones the user may override, with the
// final confirmation last. The view must come fresh from signOff_view, since the table of other
// stores tested below was filled by that same call.
bool signOff_run(CDepositRun& run, const SignOffView& view) {
    // The total is a sum of doubles, so a value within 0.00001 of nothing counts as zero.
    if (view.total > -0.00001 && view.total < 0.00001) {
        msg_box("Total value of transactions is zero\n\nUnable to Continue", "Nothing to process");
        return false;
    }
    if (!view.allComplete) {
        // Payroll stops when a store is not complete, while payables may go on if the user agrees.
        if (!run.payables()) {
            msg_box("One or more stores is not complete\n\nUnable to Continue", "Waiting for Store(s)");
            return false;
        }
        if (!yes("One or more stores is not complete\n\nAre you sure you want to Continue?", "Warning"))
            return false;
    }
    if (!run.settings.others.empty() &&
        !yes("One or more stores has entries but is not Included\nin this run!\n\nAre you sure you want to Continue?",
             "Warning"))
        return false;
    int waiting = 0;
    for (const StoreRow& row : view.rows)
        if (row.state == StoreComplete)
            ++waiting;
    if (waiting == 0) {
        msg_box("Cannot signoff without any Stores", "Empty Payroll");
        return false;
    }
    // An entry a writer would refuse would hold up the withdrawal of every store.
    const std::string problem = signOff_entryProblem(run);
    if (!problem.empty()) {
        msg_box(problem + "\n\nUnable to Continue", "Store Sign-Off");
        return false;
    }
    if (!yes("Please ensure\n - All stores are accounted for\n - Total Values are correct\n\nProceed with Store "
             "Sign-Off?",
             "Store Sign-Off"))
        return false;
    return signOff_commit(run);
}

bool signOff_commit(CDepositRun& run) {
    CDepositProcessHeaderFile& head = run.head;
    CDepositProcessStoreFile& store = run.store();
    if (isam_beginGroup() != 0)
        return false;
    bool ok = head.processHeader_findOrCreate(run.startDate.c_str(), run.mode, true);
    if (ok) {
        head.ReadRecord();
        // The address is kept because the header is read again after the entries are done.
        const long headerAddress = head.GetRecordAddress();
        const std::string id = trimmed(head.GetField(DPH_ID));
        // Total and count start from what the header already holds, so a later sign-off for the
        // same start date adds to it: 2 stores with 100.00 and a new entry of 50.25 give 3 stores
        // and 150.25.
        double total = head.GetFieldDouble(DPH_TOTAL_VALUE);
        int count = head.GetFieldInt(DPH_STORE_COUNT);
        const int key = store.KeyNumber(CDepositProcessStoreFile::kHeadIdKey);
        std::vector<long> waiting;
        // The addresses are collected before anything is written, because writing the header id
        // changes the very key this loop walks along.
        for (long a = store.FindKey(key, kBlankHeader); a != 0; a = store.FindNextKey(key, kBlankHeader)) {
            store.ReadRecord();
            if (run.settings.IsConfigured(clientOf(store.GetField(DPS_CLIENT_NUMBER))))
                waiting.push_back(a);
        }
        for (long entry : waiting) {
            store.SetRecordAddress(entry);
            store.ReadRecord();
            const std::string text = store_clientText(clientOf(store.GetField(DPS_CLIENT_NUMBER)));
            // The store's unique key refuses a second entry in one header: it stays waiting.
            char taken[16];
            // The key the entry would get: header id 12 and store 07 give "12", three blanks, then
            // "07" and one blank.
            std::snprintf(taken, sizeof taken, "%-5.5s%-3.3s", id.c_str(), text.c_str());
            if (store.FindKey(key, taken) != 0) {
                msg_box("Store " + text + " already signed off in this process", "Store Sign-Off");
                continue;
            }
            // The lookup above used the same file, so the entry is positioned and read again
            // before its fields are used.
            store.SetRecordAddress(entry);
            store.ReadRecord();
            total += store.GetFieldDouble(DPS_TOTAL_VALUE);
            store.SetField(DPS_HEADER_ID, id.c_str());
            // The result is kept in ok, so a failed write leaves the loop and also leads to the
            // abort below.
            if (!(ok = store.WriteRecord(false)))
                break;
            ++count;
        }
        if (ok) {
            head.SetRecordAddress(headerAddress);
            head.ReadRecord();
            // Adding doubles leaves tiny remainders, so the sum is rounded to cents before it is
            // stored.
            head.SetFieldDouble(DPH_TOTAL_VALUE, std::round(total * 100) / 100, 2);
            head.SetFieldInt(DPH_STORE_COUNT, count);
            head.SetField(DPH_SOURCE_MODULE, run.payables() ? "A" : "P");
            ok = head.processHeader_setStatus(DepositStoresSignedOff);
        }
        if (ok)
            run.headerId = id;
    }
    if (!ok) {
        // The abort covers the whole group, so entries already moved go back to waiting and a
        // header created above disappears with them.
        isam_abortGroup();
        return false;
    }
    if (isam_commitGroup() != 0)
        return false;
    // The run takes the new status only once the group is committed.
    run.status = DepositStoresSignedOff;
    return true;
}
