#pragma once
// The submission of a client's unsubmitted deposits: the CPA 005 file into the client's archive
// folder "PAYADEPARCHIVE.NN" and a copy for the user, or in head-office mode the hand-over to
// the head office's process files; each entry stamped with the submission's date and number
// and recorded in the deposit history, and with the bank reconciliation on one reconciliation
// entry for the file's total.
//
// Every check runs before anything is written. The archive file is made whole first (the
// writer's temporary file and rename); the stamps, history records, reconciliation entry and
// head-office lines then go in one kit group, so that after a crash all of them or none stand.

#include "banklinkfiles.h"
#include "depositbatch.h"

#include <functional>
#include <string>

class CDepositSubmission {
public:
    // Asks where the user's copy goes, given the proposed path; empty when cancelled.
    using PathChooser = std::function<std::string(const std::string& proposed)>;
    static constexpr int kMostPerDate = 9;

    explicit CDepositSubmission(CBankLinkFiles& files) : m_files(files) {}

    // autodep_generateSubmission: the date MMDDYY and the submission number of that date.
    // False, its message shown, when refused or when the user's copy could not be made.
    bool Generate(const std::string& date, int number, const PathChooser& choose);

    // "banklink-<client>.<today YYYYMMDD>.adep".
    std::string SubmissionName() const;
    // What the save dialog proposes: the "Export File Path" with a '/' added, then the
    // "Export File Name" or "banklink.<client>.adep".
    std::string ProposedExportPath() const;
    // "%2.2s%03.3d-%d": the date's two-digit year, its day of the year and the number.
    static std::string Reference(const std::string& date, int number);

    const std::string& ArchivePath() const { return m_archive; }
    const std::string& ExportPath() const { return m_export; }
    long long TotalCents() const { return m_totalCents; }
    int Count() const { return m_count; }

private:
    struct Item {
        BatchEntry entry;
        std::string name;
        std::string transit, institution, account;
    };
    bool CollectItems(std::vector<Item>& items);
    // In head-office mode, what a head office writer would refuse in the store entry (the
    // store's name and bank details) or in a payee's name; empty when nothing.
    std::string HandOverProblem(const std::vector<Item>& items) const;
    std::string ArchiveFolder() const;
    std::string NextArchivePath(const std::string& folder) const;
    // Writes the file; a rehearsal takes no creation number and keeps nothing.
    bool WriteFile(const std::string& date, std::vector<Item>& items, bool rehearsal, std::vector<long long>* cents);
    bool Record(const std::string& date, int number, const std::vector<Item>& items,
                const std::vector<long long>& cents);
    void AddReconcileEntry(const std::string& date, int number);
    bool CopyToUser();

    CBankLinkFiles& m_files;
    std::string m_archive, m_export;
    bool m_localQueue = false;
    long long m_totalCents = 0;
    int m_count = 0;
};

// The export path can take the file, tested without harm: its folder takes a new file, and an
// existing file opens for writing without being cut; only a file this test made is removed.
bool submission_exportWritable(const std::string& path);
