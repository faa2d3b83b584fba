/*
 * Takes bank return files from the server to the history folder and writes the bank's answers into
 * the process records. returnFiles_checkBank fetches new files into the pending folder;
 * returnFile_processPending asks its questions and hands one file to returnFile_process. That
 * marks store entries and payee lines through their references, lets returnTally_apply recount the
 * headers reached and saves the history copy, all in one isam group. The record files in
 * CDepositRun are shared and hold a current record, so a lookup in one helper moves the position
 * another may rely on.
 */
#include "returnfiles.h"

#include "bankfilewriter.h"
#include "banktransfer.h"
#include "childprogram.h"
#include "controlfile.h"
#include "cpa005writer.h"
#include "datetext.h"
#include "groupfile.h"
#include "isam.h"
#include "localqueue.h"
#include "msgseam.h"
#include "privatefile.h"
#include "qorcommon.h"
#include "std152writer.h"
#include "submissions.h"
#include "viewercontrol.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Null gives an empty string. Only trailing spaces go, so that padded record fields compare equal
// to plain ids.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The last character is always kept: "00042" gives "42", "00000" gives "0", and an empty string
// stays empty.
std::string withoutLeadingZeros(std::string s) {
    size_t i = 0;
    while (i + 1 < s.size() && s[i] == '0')
        ++i;
    return s.substr(i);
}

// A file that cannot be opened and an empty one both give an empty string; ok is what tells them
// apart.
std::string readAll(const std::string& path, bool* ok = nullptr) {
    std::ifstream in(path, std::ios::binary);
    if (ok)
        *ok = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

CDepositProcessStoreFile& storeOf(CDepositRun& run, char module) {
    return module == 'A' ? *run.apStore : *run.payStore;
}

CDepositProcessPayeeFile& payeeOf(CDepositRun& run, char module) {
    return module == 'A' ? *run.apPayee : *run.payPayee;
}

// On true the found record is the file's current one, and callers go on to read or write its
// fields. A hit counts only when field 1 equals the whole id, since searches in this code also
// take key prefixes. A failed comparison has still moved the current record.
bool findById(CQOR_CtreeDB& file, int key, const std::string& id) {
    if (id.empty() || file.FindKey(key, id.c_str()) == 0)
        return false;
    file.ReadRecord();
    return trimmed(file.GetField(1)) == id;
}

// Status 2 or 3 and the bank's code on a store entry or a payee line (same field order of
// Status, Return Code and Return Description as their tables give).
bool markResult(CQOR_CtreeDB& file, int status, int code, int description, bool approved,
                const std::string& returnCode, CBankFileWriter& writer) {
    // Works on the current record, so a successful findById on the same file must come first.
    file.SetFieldInt(status, approved ? 2 : 3);
    file.SetField(code, returnCode.c_str());
    file.SetField(description, writer.ReturnCodeText(returnCode.c_str()));
    return file.WriteRecord(false);
}

// The payee lines of a kind merged into a payment whose first line is another one.
std::set<std::string> mergedLines(CDepositRun& run, char kind) {
    // Holds only the lines that are not the first of their payment. With link id 00010 and details
    // 00010, 00011 and 00012, the set is 00011 and 00012, and the caller counts the payment by
    // 00010.
    std::set<std::string> lines;
    CDepositProcessLinkFile& link = run.link;
    const char prefix[2] = {kind, '\0'};
    for (long a = link.FindKey(link.KeyNumber(), prefix); a != 0; a = link.FindNextKey(link.KeyNumber(), prefix)) {
        link.ReadRecord();
        const std::string detail = trimmed(link.GetField(DPL_DETAIL_ID));
        if (detail != trimmed(link.GetField(DPL_LINK_ID)))
            lines.insert(detail);
    }
    return lines;
}

} // namespace

// Keeps one tally per combination of kind, module and id. Its figures count the items of this
// file; they are not the totals written to the header.
void returnTally_add(std::vector<ReturnTally>& tallies, char kind, char module, const std::string& id,
                     bool approved) {
    for (ReturnTally& t : tallies)
        if (t.kind == kind && t.module == module && t.id == id) {
            (approved ? t.approved : t.rejected) += 1;
            return;
        }
    ReturnTally t;
    t.kind = kind;
    t.module = module;
    t.id = id;
    (approved ? t.approved : t.rejected) = 1;
    tallies.push_back(t);
}

// The tallies only say which headers to visit; their own counts are not used here. Totals come
// from the statuses stored in the records, so the whole file must have been marked first. Ids that
// lead to no record are skipped. A failed write returns at once with earlier headers already
// written, which the caller undoes by aborting the group.
bool returnTally_apply(CDepositRun& run, const std::vector<ReturnTally>& tallies, const std::string& fileName) {
    CDepositProcessHeaderFile& head = run.head;
    const int headIdKey = head.KeyNumber(CDepositProcessHeaderFile::kIdKey);
    for (const ReturnTally& t : tallies) {
        CDepositProcessStoreFile& store = storeOf(run, t.module);
        const int storeHeadKey = store.KeyNumber(CDepositProcessStoreFile::kHeadIdKey);
        std::string headerId;
        if (t.kind == 'H') {
            headerId = t.id;
        } else {
            if (!findById(store, store.KeyNumber(CDepositProcessStoreFile::kIdKey), t.id))
                continue;
            headerId = trimmed(store.GetField(DPS_HEADER_ID));
        }
        if (!findById(head, headIdKey, headerId))
            continue;
        const long headerAddress = head.GetRecordAddress();
        char prefix[16];
        // Padded or cut to five characters: "12" gets three spaces, so it cannot also match the
        // keys of a header "123".
        std::snprintf(prefix, sizeof prefix, "%-5.5s", headerId.c_str());
        int approved = 0, rejected = 0;
        std::vector<std::string> entries;
        for (long a = store.FindKey(storeHeadKey, prefix); a != 0; a = store.FindNextKey(storeHeadKey, prefix)) {
            store.ReadRecord();
            // Entries with a status other than 2 or 3 add to neither count. For kind 'H' these are
            // the final totals; for 'S' only the collected entry ids are used.
            const int s = store.GetFieldInt(DPS_STATUS);
            approved += s == 2;
            rejected += s == 3;
            entries.push_back(trimmed(store.GetField(DPS_ID)));
        }
        if (t.kind == 'S') {
            // Recounted from the payments of all the header's stores that went to the bank: a
            // line of the local account (L01) was never in the file, and the lines merged into
            // one payment count once, by its first line.
            approved = rejected = 0;
            const std::set<std::string> merged = mergedLines(run, t.module == 'A' ? 'V' : 'E');
            CDepositProcessPayeeFile& payee = payeeOf(run, t.module);
            const int lineKey = payee.KeyNumber(CDepositProcessPayeeFile::kStoreIdKey);
            for (const std::string& entry : entries)
                for (long a = payee.FindKey(lineKey, entry.c_str()); a != 0;
                     a = payee.FindNextKey(lineKey, entry.c_str())) {
                    payee.ReadRecord();
                    // The search takes the entry id without padding, so a line whose longer store
                    // id merely begins with it has to be dropped here.
                    if (trimmed(payee.GetField(DPE_STORE_HEADER_ID)) != entry ||
                        trimmed(payee.GetField(DPE_RETURN_CODE)) == kLocalAccountCode ||
                        merged.count(trimmed(payee.GetField(DPE_ID))) != 0)
                        continue;
                    const int s = payee.GetFieldInt(DPE_STATUS);
                    approved += s == 2;
                    rejected += s == 3;
                }
        }
        head.SetRecordAddress(headerAddress);
        head.ReadRecord();
        if (t.kind == 'H') {
            head.SetFieldInt(DPH_WITHDRAWAL_APPROVED, approved);
            head.SetFieldInt(DPH_WITHDRAWAL_REJECTED, rejected);
            head.SetField(DPH_WITHDRAWAL_RETURN, fileName.c_str());
            // Processed again, the file never moves the process back a stage.
            head.SetFieldInt(DPH_STATUS,
                             std::max(head.GetFieldInt(DPH_STATUS), static_cast<int>(DepositWithdrawalReturned)));
        } else {
            head.SetFieldInt(DPH_DEPOSIT_APPROVED, approved);
            head.SetFieldInt(DPH_DEPOSIT_REJECTED, rejected);
            head.SetField(DPH_DEPOSIT_RETURN, fileName.c_str());
            head.SetFieldInt(DPH_STATUS, std::max(head.GetFieldInt(DPH_STATUS), static_cast<int>(DepositComplete)));
        }
        if (!head.WriteRecord(false))
            return false;
    }
    return true;
}

// Accepts "S:", "A:", "E:" and "V:" followed by an id, and an 'M' in front of E, S or V:
// "ME:00012" is looked up as "E:00012". Other text comes back unchanged. The lookups move the
// current records of the store and payee files, so do not call this between finding a record and
// writing it.
std::string returnReference_describe(CDepositRun& run, const std::string& reference) {
    std::string ref = reference;
    if (ref.size() > 1 && ref[0] == 'M' && (ref[1] == 'E' || ref[1] == 'S' || ref[1] == 'V'))
        ref = ref.substr(1);
    if (ref.size() < 2 || ref[1] != ':' || (ref[0] != 'S' && ref[0] != 'E' && ref[0] != 'A' && ref[0] != 'V'))
        return reference;
    const std::string id = ref.substr(2);
    const char kind = ref[0];
    char text[160];
    if (kind == 'S' || kind == 'A') {
        CDepositProcessStoreFile& store = storeOf(run, kind == 'A' ? 'A' : 'P');
        if (!findById(store, store.KeyNumber(CDepositProcessStoreFile::kIdKey), id))
            return reference + " (not found)";
        std::snprintf(text, sizeof text, "%-3.3s - %s", trimmed(store.GetField(DPS_CLIENT_NUMBER)).c_str(),
                      trimmed(store.GetField(DPS_CLIENT_NAME)).c_str());
        return text;
    }
    const char module = kind == 'V' ? 'A' : 'P';
    CDepositProcessPayeeFile& payee = payeeOf(run, module);
    CDepositProcessStoreFile& store = storeOf(run, module);
    // The payee must be found first, because its record supplies the store id for the second
    // lookup. The not-found text shows the reference as received, including its 'M'.
    if (!findById(payee, payee.KeyNumber(CDepositProcessPayeeFile::kIdKey), id) ||
        !findById(store, store.KeyNumber(CDepositProcessStoreFile::kIdKey),
                  trimmed(payee.GetField(DPE_STORE_HEADER_ID))))
        return reference + " (not found)";
    std::snprintf(text, sizeof text, "%-3.3s %-5.5s - %s", trimmed(store.GetField(DPS_CLIENT_NUMBER)).c_str(),
                  withoutLeadingZeros(trimmed(payee.GetField(DPE_PAYEE_ID))).c_str(),
                  trimmed(payee.GetField(DPE_PAYEE_NAME)).c_str());
    return text;
}

std::unique_ptr<CBankFileWriter> returnFile_writer(const CDepositRun& run) {
    std::unique_ptr<CBankFileWriter> writer;
    if (run.settings.format152)
        writer = std::make_unique<CStd152Writer>();
    else
        writer = std::make_unique<CCpa005Writer>();
    return writer;
}

// Tries the name, then "-2", "-3" and so on, until one is free or already holds the same bytes.
// With "R.001" taken by other content and "R.001-2" unused, the result is "R.001-2". When the
// bytes match, that existing name is returned and sameBytes is set, which tells the caller to
// write no second copy. sameBytes may be null.
std::string returnFile_historyName(const std::string& historyFolder, const std::string& name,
                                   const std::string& bytes, bool* sameBytes) {
    if (sameBytes)
        *sameBytes = false;
    for (int n = 1;; ++n) {
        const std::string candidate = n == 1 ? name : name + "-" + std::to_string(n);
        bool exists = false;
        const std::string there = readAll(inFolder(historyFolder, candidate), &exists);
        if (!exists)
            return candidate;
        if (there == bytes) {
            if (sameBytes)
                *sameBytes = true;
            return candidate;
        }
    }
}

// The history copy is written before the commit, so a failed copy also undoes the record changes.
// Items whose records are not found are passed over without stopping the file. A file that is not
// recognised goes to history without a record being touched.
ReturnProcessResult returnFile_process(CDepositRun& run, const std::string& pendingPath,
                                       const std::string& historyFolder, bool forced) {
    ReturnProcessResult result;
    const std::string name = baseName(pendingPath);
    bool readable = false;
    const std::string bytes = readAll(pendingPath, &readable);
    if (!readable) {
        result.stopped = true;
        return result;
    }
    bool same = false;
    // Settled before any record is written, since returnTally_apply stores this name in the
    // headers.
    const std::string historyName = returnFile_historyName(historyFolder, name, bytes, &same);
    result.historyPath = inFolder(historyFolder, historyName);

    std::unique_ptr<CBankFileWriter> writer = returnFile_writer(run);
    result.recognised = writer->IsOwnFormat(name.c_str(), pendingPath.c_str());
    if (isam_beginGroup() != 0) {
        result.stopped = true;
        return result;
    }
    bool ok = true;
    if (result.recognised) {
        writer->Reset();
        writer->fileKind = CBankFileWriter::WithdrawalFile;
        writer->ReadReturnFile(pendingPath.c_str());
        // Items cut short are only listed for the user, not marked or tallied. Describing them
        // ahead of the marking keeps those lookups from moving a record that is about to be
        // written.
        for (const BankLostItem& lost : writer->LostItems())
            result.lost.push_back((lost.reference.empty() ? std::string("an item whose reference is cut off")
                                                          : returnReference_describe(run, lost.reference)) +
                                  " (line " + std::to_string(lost.line) + ")");
        for (const BankReturnItem& item : writer->ReturnItems()) {
            if (!ok)
                break;
            // Forcing changes the status only; the bank's own code and its text are stored as
            // received.
            const bool approved = item.approved != 0 || forced;
            std::string ref = item.reference;
            if (ref.size() > 2 && (ref[0] == 'S' || ref[0] == 'A')) {
                const char module = ref[0] == 'A' ? 'A' : 'P';
                CDepositProcessStoreFile& store = storeOf(run, module);
                if (!findById(store, store.KeyNumber(CDepositProcessStoreFile::kIdKey), ref.substr(2)))
                    continue;
                ok = markResult(store, DPS_STATUS, DPS_RETURN_CODE, DPS_RETURN_DESCRIPTION, approved, item.code,
                                *writer);
                returnTally_add(result.tallies, 'H', module, trimmed(store.GetField(DPS_HEADER_ID)), approved);
            } else if (!ref.empty() && (ref[0] == 'E' || ref[0] == 'V' || ref[0] == 'M')) {
                // An 'M' stands for a payment of several payee lines. Once it is removed,
                // "ME:00010" reads like "E:00010": kind E, id 00010.
                const bool merged = ref[0] == 'M';
                if (merged)
                    ref = ref.substr(1);
                if (ref.size() < 3)
                    continue;
                const char kind = ref[0];
                const char module = kind == 'V' ? 'A' : 'P';
                const std::string id = ref.substr(2);
                std::vector<std::string> lines;
                if (merged) {
                    char prefix[16];
                    // The link search uses the kind and the id padded to five, such as "E00010".
                    // Each link record found adds its detail line, so one answer from the bank
                    // reaches the lines merged into that payment.
                    std::snprintf(prefix, sizeof prefix, "%c%-5.5s", kind, id.c_str());
                    CDepositProcessLinkFile& link = run.link;
                    for (long a = link.FindKey(link.KeyNumber(), prefix); a != 0;
                         a = link.FindNextKey(link.KeyNumber(), prefix)) {
                        link.ReadRecord();
                        lines.push_back(trimmed(link.GetField(DPL_DETAIL_ID)));
                    }
                } else {
                    lines.push_back(id);
                }
                CDepositProcessPayeeFile& payee = payeeOf(run, module);
                std::string storeId;
                for (const std::string& line : lines) {
                    if (!findById(payee, payee.KeyNumber(CDepositProcessPayeeFile::kIdKey), line))
                        continue;
                    // The assignment is intended: ok carries a write failure out of both loops,
                    // here by the break and above by the test before the next item.
                    if (!(ok = markResult(payee, DPE_STATUS, DPE_RETURN_CODE, DPE_RETURN_DESCRIPTION, approved,
                                          item.code, *writer)))
                        break;
                    // The last line marked supplies the store. One is enough, since
                    // returnTally_apply uses it only to reach the header, and the payment adds one
                    // to the tally however many lines it has.
                    storeId = trimmed(payee.GetField(DPE_STORE_HEADER_ID));
                }
                if (!storeId.empty())
                    returnTally_add(result.tallies, 'S', module, storeId, approved);
            }
        }
        // When no item matched a record, processed stays false, yet the file still goes to
        // history.
        if (ok && !result.tallies.empty()) {
            // The header names the copy the history folder keeps.
            ok = returnTally_apply(run, result.tallies, historyName);
            result.processed = ok;
        }
    }
    std::string error;
    if (ok && !same)
        ok = groupfile_replace(result.historyPath, bytes, &error);
    if (!ok) {
        isam_abortGroup();
        result.processed = false;
        result.stopped = true;
        return result;
    }
    // The pending file is removed only after the commit has succeeded; until then it stays in
    // place to be processed again.
    if (isam_commitGroup() != 0) {
        result.processed = false;
        result.stopped = true;
        return result;
    }
    ::unlink(pendingPath.c_str());
    return result;
}

std::vector<ReturnFileRow> returnFiles_list(const std::string& folder) {
    std::vector<ReturnFileRow> rows;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return rows;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file is listed. An entry that
        // vanishes after readdir is skipped.
        if (name == "." || name == ".." || ::stat(inFolder(folder, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        ReturnFileRow row;
        row.name = name;
        row.modified = static_cast<long long>(st.st_mtime);
        std::tm when {};
        const time_t t = st.st_mtime;
        localtime_r(&t, &when);
        row.time = date_formatC("%Y %b %d %H:%M", when);
        rows.push_back(row);
    }
    ::closedir(dir);
    std::sort(rows.begin(), rows.end(), [](const ReturnFileRow& a, const ReturnFileRow& b) { return a.name < b.name; });
    return rows;
}

namespace {

// Serves both the wildcard download from the server and the local name test. "AB.001" matches;
// "AB.01" and "AB.001-2" do not.
constexpr const char* kReturnPattern = "*.[0-9][0-9][0-9]";
constexpr const char* kConnectionCaption = "Bank Connection Error";

// Trailing slashes are stripped first: "/out//" with "AAPA" gives "/out/AAPA/", and an empty path
// gives "/AAPA/".
std::string serverFolder(const CDepositRun& run, const char* kind) {
    std::string base = run.settings.downloadPath;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/" + kind + "/";
}

// text is a printf format that must take a long and then a string, in that order. The wait text is
// cleared first so that it does not stay up with the message.
void connectionError(const char* text, int code) {
    _messagewindow_settext("");
    char message[256];
    std::snprintf(message, sizeof message, text, static_cast<long>(code), CBankTransfer::ResultName(code));
    msg_box(message, kConnectionCaption);
}

// A transfer of the stored connection; false when the password cannot be read (shown).
bool configured(CDepositRun& run, CBankTransfer& transfer) {
    std::string message;
    if (run.settings.transfer_configure(transfer, &message))
        return true;
    _messagewindow_settext("");
    msg_box(message, kConnectionCaption);
    return false;
}

// The new files of one server folder; false with the result code when it could not be listed.
bool countNew(CDepositRun& run, const char* kind, int& count, int& code) {
    CBankTransfer transfer;
    if (!configured(run, transfer)) {
        // Tells returnFiles_checkBank that configured has already shown a message, so that it does
        // not show a second one.
        code = -1;
        return false;
    }
    if (!transfer.List(serverFolder(run, kind).c_str())) {
        code = transfer.ResultCode();
        return false;
    }
    count = 0;
    for (const FtpListEntry& e : transfer.Listing())
        count += !e.folder && returnFile_isNew(e.name);
    return true;
}

// One server folder's new files into the pending folder; false when the download failed.
bool download(CDepositRun& run, const char* kind, const char* suffix, const std::string& pending) {
    CBankTransfer transfer;
    if (!configured(run, transfer))
        return false;
    transfer.SetReceiveMode(CBankTransfer::ReceiveToFiles);
    // Repeats the test used for counting, because the wildcard alone would also take a name such
    // as "downloaded.001".
    transfer.nameFilter = [](const std::string& name) { return returnFile_isNew(name); };
    const std::string pattern = serverFolder(run, kind) + kReturnPattern;
    // A not-found answer from the server counts as nothing to fetch, not as a failure.
    if (transfer.DownloadMatching(pattern.c_str(), pending.c_str(), suffix) ||
        transfer.ResultCode() == CURLE_REMOTE_FILE_NOT_FOUND)
        return true;
    connectionError("Could not download files from Bank\nError:%ld (%s)", transfer.ResultCode());
    return false;
}

} // namespace

// Both conditions are needed: "AB.001" is new, while "AB.downloaded.001" fits the pattern but is
// left out.
bool returnFile_isNew(const std::string& name) {
    return ::fnmatch(kReturnPattern, name.c_str(), 0) == 0 && name.find("downloaded") == std::string::npos;
}

// The withdrawal folder alone decides whether the bank counts as connected. A connected result
// without downloaded has two meanings, told apart by the counts: both zero means nothing new,
// otherwise a download failed. Files received before a failure are not removed here.
BankCheckResult returnFiles_checkBank(CDepositRun& run) {
    BankCheckResult result;
    _messagewindow_settext("Checking, Please Wait...");
    int code = 0;
    if (!countNew(run, "AAPA", result.withdrawals, code)) {
        if (code >= 0)
            connectionError("Could not connect to Bank\nError:%ld (%s)", code);
        return result;
    }
    result.connected = true;
    // A deposit folder that cannot be listed holds nothing new.
    if (!countNew(run, "AAPD", result.deposits, code))
        result.deposits = 0;
    _messagewindow_settext("");
    if (result.withdrawals == 0 && result.deposits == 0)
        return result;
    _messagewindow_settext("Downloading, Please Wait...");
    const std::string pending = submission_pendingFolder();
    ::mkdir(pending.c_str(), 0777);
    if (result.withdrawals > 0 && !download(run, "AAPA", "W", pending))
        return result;
    if (result.deposits > 0 && !download(run, "AAPD", "D", pending))
        return result;
    _messagewindow_settext("");
    result.downloaded = true;
    return result;
}

bool returnReport_show(CDepositRun& run, CBankFileWriter* report, const std::string& plainFile) {
    std::string printPath;
    FILE* print = viewer_createPrintFile(printPath);
    if (!print) {
        msg_box("The print file could not be created", "Bank Return Files");
        return false;
    }
    // Only the path is needed from here on; the report or the copy is written by name.
    std::fclose(print);
    const bool written = report
                             ? report->WriteReturnReport(printPath.c_str(),
                                                         [&run](const std::string& reference) {
                                                             return returnReference_describe(run, reference);
                                                         })
                             : private_copyFile(plainFile, printPath, 0600);
    if (!written) {
        msg_box("The print file could not be written\n\n" + printPath, "Bank Return Files");
        return false;
    }
    // The report is put in place under a new name: it names payees and their amounts.
    ::chmod(printPath.c_str(), 0600);
    viewer_launch(5, printPath.c_str());
    return true;
}

bool returnFile_view(CDepositRun& run, const std::string& path) {
    std::unique_ptr<CBankFileWriter> writer = returnFile_writer(run);
    if (!writer->IsOwnFormat(baseName(path).c_str(), path.c_str()))
        return returnReport_show(run, nullptr, path);
    // Reads the file the way returnFile_process does but marks no record, so viewing leaves the
    // process as it was.
    writer->Reset();
    writer->fileKind = CBankFileWriter::WithdrawalFile;
    writer->ReadReturnFile(path.c_str());
    return returnReport_show(run, writer.get(), "");
}

// The questions come before returnFile_process is called, so a cancel leaves the records and the
// pending file untouched.
ReturnProcessResult returnFile_processPending(CDepositRun& run, const std::string& name) {
    ReturnProcessResult result;
    const std::string pending = inFolder(submission_pendingFolder(), name);
    const std::string history = submission_archiveFolder();
    ::mkdir(history.c_str(), 0777);
    bool forced = false;
    std::unique_ptr<CBankFileWriter> writer = returnFile_writer(run);
    if (run.testMode && writer->IsOwnFormat(name.c_str(), pending.c_str())) {
        // The answer is the button's index: 0 approves all, 1 keeps the bank's results, 2 cancels.
        const int answer = msg_choose("Test mode is enabled\n\nDo you want to force all as approved ?", "QOR TESTING",
                                      {"Yes", "No", "Cancel"}, 2);
        if (answer == 2) {
            result.cancelled = true;
            return result;
        }
        forced = answer == 0;
    }
    writer.reset();
    struct stat st {};
    // Only the file's own name is looked for, not "-2" and later, and the content is not compared.
    // An answer other than "Yes" cancels.
    if (::stat(inFolder(history, name).c_str(), &st) == 0 &&
        msg_choose("This return file was already processed\n\nProcess again ?", "Already Processed", {"Yes", "No"},
                   1) != 0) {
        result.cancelled = true;
        return result;
    }
    return returnFile_process(run, pending, history, forced);
}
