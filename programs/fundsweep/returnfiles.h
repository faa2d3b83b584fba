#pragma once
// The bank's return files of the multi-store process: each returned payment is matched through
// its cross reference to its store entry or payee lines, and the process headers reached are
// recounted and advanced.

#include "depositrun.h"

#include <string>
#include <vector>

class CBankFileWriter;

struct ReturnTally {
    char kind = 'H';   // 'H' a header reached by a store withdrawal, 'S' a store entry by a payment
    char module = 'P'; // 'A' payables, 'P' payroll
    std::string id;
    int approved = 0;
    int rejected = 0;
};

void returnTally_add(std::vector<ReturnTally>& tallies, char kind, char module, const std::string& id,
                     bool approved);
// Headers recounted from their records: withdrawal counts of the store entries (status 4),
// deposit counts of the payee lines of the header's stores (status 7); a file processed twice
// changes nothing. False when a write failed.
bool returnTally_apply(CDepositRun& run, const std::vector<ReturnTally>& tallies, const std::string& fileName);

// The report's text for a cross reference.
std::string returnReference_describe(CDepositRun& run, const std::string& reference);

// The writer of the configured format.
std::unique_ptr<CBankFileWriter> returnFile_writer(const CDepositRun& run);

struct ReturnProcessResult {
    bool cancelled = false; // a question was answered so that nothing happened
    bool recognised = false;
    bool processed = false; // tallies applied
    bool stopped = false;   // not moved: the forced-approval question was cancelled, or a write failed
    std::string historyPath;
    std::vector<ReturnTally> tallies;
    // The payments of lines cut short, not processed: "<payee or reference> (line <n>)".
    std::vector<std::string> lost;
};

// Processes a pending file and moves it to the history folder, in one kit group. forced: every
// item counts as approved. A file that no writer recognises is moved unprocessed.
ReturnProcessResult returnFile_process(CDepositRun& run, const std::string& pendingPath,
                                       const std::string& historyFolder, bool forced);
// The history name for a file: its own, or "-2", "-3"… when that name holds other bytes; empty
// when the same bytes are there already.
std::string returnFile_historyName(const std::string& historyFolder, const std::string& name,
                                   const std::string& bytes, bool* sameBytes);

// A file of the pending or the history folder as its list shows it.
struct ReturnFileRow {
    std::string name;
    std::string time; // last write, "%Y %b %d %H:%M"
    long long modified = 0;
};
// The files of the folder (folders left out), by name.
std::vector<ReturnFileRow> returnFiles_list(const std::string& folder);

// The server's new return files: the names "*.[0-9][0-9][0-9]" without "downloaded".
bool returnFile_isNew(const std::string& name);
struct BankCheckResult {
    bool connected = false; // the withdrawal folder could be listed
    int withdrawals = 0;
    int deposits = 0;
    bool downloaded = false; // a download ran without error
};
// "Check Bank": counts the new files of "AAPA/" and "AAPD/" under the download path and fetches
// them into the pending folder with the suffix "W" or "D". Failures have shown their message.
BankCheckResult returnFiles_checkBank(CDepositRun& run);

// The writer's return report (references described), or with none the plain file as it stands,
// into the user's print file (0600), shown by the viewer. False when nothing was shown.
bool returnReport_show(CDepositRun& run, CBankFileWriter* report, const std::string& plainFile);
// "View": the return report of a file the configured writer reads (file kind 1), or the file
// as it stands, in the user's print file, shown by the viewer. False when nothing was shown.
bool returnFile_view(CDepositRun& run, const std::string& path);

// "Process" of a pending file, with its questions: forced approval in test mode, and processing
// again a name the history folder holds.
ReturnProcessResult returnFile_processPending(CDepositRun& run, const std::string& name);
