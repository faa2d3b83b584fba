#pragma once
// Update General Ledger: the GL lines a sub-ledger queued in its GL interface files posted into
// the account master glmast, the GL batch gltr and the year's transactions glyltx, with the GL
// summary entries and the audit stamps of gllive, glreconcile and the module's live files. One
// update is one kit group: a crash at any write leaves the lines posted once or not at all.
// Runs without a window; what it shows goes through closeout_postStatus and the message seam.
//
// The module's own part (its batch file, its files, the stamps of its live records) is a
// branch; the payroll branch is this library's, the other modules bind theirs.

#include "ctreedb.h"
#include "flatrecordfile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kGlTransactionSize = 88;
inline constexpr int kGlDetailSlotSize = 68;

// A module's GL interface pair in its folder: "arglfl"/"arglfld", "apglfl"/"apglfld",
// "invglfl"/"invglfld", "payglfl"/"payglfld".
struct GlInterfaceFiles {
    std::string lines, detail;
    int recordSize = 44; // AP 40
    const char* tag = ""; // "AR", "AP", "INV", "PAY"
};
GlInterfaceFiles glupdate_interfaceFiles(int module);
// The first header line of the module's lines file; 0 when it is missing.
long glupdate_entryCount(int module);

// What a run posts: the dialog's inputs.
struct GlUpdateRun {
    int audit = 0;
    std::string substitute, description, entryDate, rangeStart, rangeEnd;
    // The period close program's payroll update: the source text stays "Payroll %s Update"
    // when the substitute posts, the batch headers are written once, the gllive stamps take no
    // substitutes, no client filter and at most 19,991 records, and no close-log entry.
    bool periodClose = false;
};

struct GlUpdateEntry {
    std::string account;
    double amount = 0;
    std::string date;
    long record = 0; // in the lines file, 1-based
};

// An account that cannot take its lines: reason 1 "Not Found", 2 "Not Postable".
struct GlUnpostable {
    std::string account;
    int reason = 1;
};

class CGlUpdate;

// A module's part of the update (each may be empty).
struct GlUpdateBranch {
    // Batch files locked beside the lines file ("artr", "aptr" in the module's folder).
    std::vector<std::string> batchStems;
    // The module's own files, opened after the GL files; false stops (after its message).
    std::function<bool(CGlUpdate&)> open;
    std::function<void(CGlUpdate&)> close;
    // A counted line marked "]]DEL": the stamps of the module records it names (AR, AP).
    std::function<void(CGlUpdate&, const unsigned char* line)> stampLine;
    // The module's live records of the range (INV, PAY).
    std::function<void(CGlUpdate&)> stampLive;
    // With GLRECONCILE, after the gllive stamps (AR, AP, PAY).
    std::function<void(CGlUpdate&)> stampReconcile;
    // The substitute the dialog offers (the account named in the module's company file).
    std::function<std::string()> defaultAccount;
};
// The module's substitute account: the branch's; payroll "1000000", or the payroll company
// file's unpostable account when it is set and not "0000000".
std::string glupdate_defaultAccount(int module);
// Installs a module's branch and returns the one it replaces.
GlUpdateBranch glupdate_setBranch(int module, GlUpdateBranch branch);

class CGlUpdate {
public:
    enum OpenResult { Opened = 0, LinesHeld, BatchHeld, GlBatchHeld, NoGlBatch, NoYearly, NoMaster, NoDetail, Refused };

    // On g_closeout's folders, clients and GL period. The period close program's update
    // (periodClose) opens gllive and glsum only when gllive is there and not payroll-alone, and
    // no glreconcile.
    explicit CGlUpdate(int module, bool periodClose = false);
    ~CGlUpdate();
    CGlUpdate(const CGlUpdate&) = delete;
    CGlUpdate& operator=(const CGlUpdate&) = delete;

    // The batch locks and the files: a refusal shows its message, closes what was opened and
    // changes nothing.
    OpenResult Open();
    // The files closed; their headers were written by the run's group.
    void Close();
    bool IsOpen() const { return m_open; }

    // Every line not marked "]]DEL", sorted by account text (lines of one account keep their
    // order).
    void ReadEntries();
    const std::vector<GlUpdateEntry>& Entries() const { return m_entries; }
    long Count() const { return m_count; }
    // Each account of the entries that is not on file or cannot be posted, once; an empty
    // account counts as not found.
    std::vector<GlUnpostable> Scan();

    // The whole update in one kit group: posting, marks, stamps, summary, log entry, headers
    // and the pack. 1 done; 0 when a write failed (the group is then taken back).
    int Run(const GlUpdateRun& run);
    // Accounts whose lines stayed for want of a valid account ("Not posted, no valid account").
    const std::vector<std::string>& NotPosted() const { return m_notPosted; }

    // The run's pieces, for the branches.
    int Module() const { return m_module; }
    const GlUpdateRun& RunValues() const { return m_run; }
    bool InRange(const std::string& date) const;
    std::string AuditText() const;
    std::string FiscalPeriodText() const;
    std::string FiscalYearText() const;
    // Posts (account, amount) to glmast, gltr and glyltx, the substitute taking an account
    // that cannot be posted; false when neither can.
    bool PostAccount(const std::string& account, const std::string& substitute, double amount);
    // The lines file without its "]]DEL" records and those this run posted: one whole-file
    // replacement in the group.
    bool PackLines();
    // Stamps gllive's unstamped records of the module's source and writes the summary.
    void StampGlLive();
    // glreconcile's unstamped entries of the module whose Entry Date lies in the range.
    void StampReconcileByDate();
    bool ReconcileOn() const { return m_reconcile; }
    bool IsPostable(const std::string& account, bool* found = nullptr);
    // The substitute dialog's check: "" for an account that can be posted to, else
    // "Account not found" or "Account not \"Post-able\"".
    std::string CheckSubstitute(const std::string& account);
    int SourceNumber() const;
    const std::string& Client() const;
    const std::string& Folder() const;
    void Fail() { m_failed = true; }

private:
    struct SummaryEntry {
        std::string account;
        double amount = 0;
        bool reversing = false, substitute = false;
        std::string forAccount;
    };
    void AddSummary(const std::string& account, double amount, bool reversing, bool substitute,
                    const std::string& forAccount);
    void WriteSummary(const std::string& date);
    bool WriteTransaction(const std::string& account, double amount, const std::string& source);
    void WriteBatchHeaders();
    void MarkDetail();
    std::string SourceText() const;

    int m_module;
    bool m_periodClose;
    GlInterfaceFiles m_files;
    CFlatRecordFile m_lines, m_detail, m_gltr, m_glyltx;
    std::vector<std::unique_ptr<CFlatRecordFile>> m_batches;
    std::unique_ptr<CQOR_CtreeDB> m_master;
    std::unique_ptr<class CGlSummaryFile> m_summary;
    bool m_gllive = false, m_reconcile = false, m_branchOpen = false, m_open = false, m_failed = false;
    long m_count = 0, m_gltrCount = 0, m_glyltxCount = 0, m_detailCount = 0, m_detailSecond = 0;
    std::string m_gltrSecond;
    std::vector<GlUpdateEntry> m_entries;
    std::vector<SummaryEntry> m_summaryEntries;
    std::vector<std::string> m_notPosted;
    std::vector<long> m_marked;
    GlUpdateRun m_run;
    std::string m_lastLiveDate, m_systemAudit;
};

// The names the update's steps go by.
inline int glupdate_postEntries(CGlUpdate& update, const GlUpdateRun& run) {
    return update.Run(run);
}
inline bool glupdate_postAccount(CGlUpdate& update, const std::string& account, const std::string& substitute,
                                 double amount) {
    return update.PostAccount(account, substitute, amount);
}
inline bool glupdate_packLines(CGlUpdate& update) {
    return update.PackLines();
}
