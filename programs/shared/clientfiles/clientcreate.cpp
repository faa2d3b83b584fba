/*
 * Builds the files of a new payroll client in the data directory and finds the first unused client
 * number. client_create notes which client files exist, then runs the steps in a fixed order: pay
 * codes, deductions, live files, settings, text files, keyed files and last the company file. The
 * company file's presence is what marks a number as taken, so it appears only after the rest has
 * succeeded. When a step fails, the files that were not there before are removed. Table failures
 * meet in g_tableFailures, which the steps consult besides their own results.
 */
#include "clientcreate.h"

#include "datapath.h"
#include "dberror.h"
#include "deductionfile.h"
#include "filetext.h"
#include "isam.h"
#include "msgseam.h"
#include "paycodefile.h"
#include "payjobm.h"
#include "paymast.h"
#include "payratem.h"
#include "payrolllivedetailfile.h"
#include "payrolllivefile.h"
#include "payytd.h"
#include "settingsstore.h"
#include "taxchoice.h"
#include "text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPayrollModule = 5;
// Kit numbers of the creation, away from the ones the programs keep open.
constexpr int kPayCodeData = 230, kPayCodeKey = 231, kDeductionData = 232, kDeductionKey = 233;
// createKitFiles counts up from here, one number for each data file and index in table order:
// paymast takes 240 to 242, payytd 243 and 244, and the last index, paynoti, 255. A new row in the
// table shifts the numbers of the rows after it.
constexpr int kFirstKitNumber = 240;

struct TextFile {
    const char* stem;
    const char* content;
};

std::string glDefaults() {
    std::string text;
    for (int i = 0; i < 22; ++i)
        text += "0000000\n";
    return text;
}

// One index of a keyed file. The stem gets the client's extension like the data file, and
// duplicates says whether several records may share a key.
struct KitIndex {
    const char* stem;
    int keyLength;
    bool duplicates;
};
// One data file with its indexes. recordLength is used to create the file and is compared again
// with the length found on opening it.
struct KitFileSet {
    const char* stem;
    int recordLength;
    std::vector<KitIndex> indexes;
    bool always; // the notes file is attempted even when it exists; an existing file stays
};

const std::vector<KitFileSet>& kitFiles() {
    static const std::vector<KitFileSet> files = {
        {"paymast", kEmployeeMasterLength, {{"payidx", 5, false}, {"paynidx", 54, true}}, false},
        {"payytd", kYearToDateLength, {{"payydx", 5, false}}, false},
        {"payjobm", kJobLength, {{"payjobi", 7, false}}, false},
        {"payratem", kPayRateLength, {{"payratei", 7, false}}, false},
        {"paydepos", 66, {{"paydepoi", 5, false}}, false},
        {"paydephist", 32, {{"paydephisti", 18, false}, {"paydephistx", 9, true}}, false},
        {"paynotm", kNoteLength, {{"paynoti", 11, true}}, true},
    };
    return files;
}

// Every failure of the creation's table objects is reported here instead of ending the program.
int g_tableFailures = 0;
int reportTableFailure(const char* name, int kind, const char*) {
    ++g_tableFailures;
    db_reportError(name, kind);
    return 1;
}

// The files of the client's extension in the folder ("<stem>.<client>" and its side files).
std::set<std::string> clientFiles(const std::string& folder, const std::string& client) {
    // For client "07" the tail is ".07": "payname.07" matches by its ending and "payname.07.abc"
    // by containing ".07.", while "payname.071" matches neither way. A folder that cannot be
    // opened gives an empty set, not an exception.
    std::set<std::string> names;
    std::error_code error;
    const std::string tail = "." + client;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if ((name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) ||
            name.find(tail + ".") != std::string::npos)
            names.insert(name);
    }
    return names;
}

// Remembers the client's files as they were when it was constructed, so it must exist before the
// first new file is made. The folder is joined to the names as it stands and must end in a
// separator.
class Creation {
public:
    Creation(std::string folder, std::string client)
        : m_folder(std::move(folder)), m_client(std::move(client)),
          m_before(clientFiles(m_folder, m_client)) {}

    std::string path(const char* stem) const { return m_folder + stem + "." + m_client; }

    // Takes back everything made since the creation began.
    void undo() {
        CLSFIL(kPayCodeData, 3);
        // The comparison goes by name alone: a file that was there before stays, with whatever
        // content the steps have given it.
        for (const std::string& name : clientFiles(m_folder, m_client))
            if (!m_before.count(name))
                ::unlink((m_folder + name).c_str());
    }

private:
    // The order of these members matters: m_before is initialised from the folder and the client,
    // so both must be declared ahead of it.
    std::string m_folder;
    std::string m_client;
    std::set<std::string> m_before;
};

// Creates the pay code table by opening it with creation allowed, then writes the three starting
// codes. It fails on a refused open, a failed write or any table failure counted so far.
bool addPayCodes() {
    CPayCodeFile codes(kPayCodeData, kPayCodeKey);
    codes.SetCreateWhenMissing(true);
    codes.SetErrorCallback(reportTableFailure);
    if (!codes.OpenFiles("", ""))
        return false;
    // The columns are in the order of the SetField calls below: id, name, hours flag, wages flag,
    // type.
    const char* rows[][5] = {{"01", "Regular", "Y", "Y", "N"},
                             {"02", "Overtime", "Y", "Y", "N"},
                             {"03", "Commission", "Y", "Y", "C"}};
    bool ok = true;
    for (auto& row : rows) {
        codes.ClearFields();
        codes.SetField(PC_ID, row[0]);
        codes.SetField(PC_NAME, row[1]);
        codes.SetField(PC_HOURS_FLAG, row[2]);
        codes.SetField(PC_WAGES_FLAG, row[3]);
        codes.SetField(PC_TYPE, row[4]);
        // WriteRecord stands before "&& ok", so the remaining rows are still written after one
        // fails.
        ok = codes.WriteRecord(true) && ok;
    }
    codes.CloseFiles();
    return ok && g_tableFailures == 0;
}

// Works as addPayCodes does, for two deductions. Both start active, with the same all-zero ledger
// account that storeSettings and glDefaults use.
bool addDeductions() {
    CDeductionFile deductions(kDeductionData, kDeductionKey);
    deductions.SetCreateWhenMissing(true);
    deductions.SetErrorCallback(reportTableFailure);
    if (!deductions.OpenFiles("", ""))
        return false;
    const char* rows[][2] = {{"01", "Voluntary Tax"}, {"02", "Miscellaneous"}};
    bool ok = true;
    for (auto& row : rows) {
        deductions.ClearFields();
        deductions.SetField(DED_ID, row[0]);
        deductions.SetField(DED_NAME, row[1]);
        deductions.SetField(DED_GL_ACCOUNT, "0000000");
        deductions.SetField(DED_ACTIVE_FLAG, "Y");
        ok = deductions.WriteRecord(true) && ok;
    }
    deductions.CloseFiles();
    return ok && g_tableFailures == 0;
}

// Opens and closes the two live tables without writing a record. The failure count is not tested
// here, but storeSettings comes next and tests it, so a failure reported by either table still
// stops the creation.
bool createLiveFiles() {
    CPayrollLiveFile live;
    live.SetErrorCallback(reportTableFailure);
    if (!live.OpenFiles("", ""))
        return false;
    live.CloseFiles();
    CPayrollLiveDetailFile detail;
    detail.SetErrorCallback(reportTableFailure);
    if (!detail.OpenFiles("", ""))
        return false;
    detail.CloseFiles();
    return true;
}

bool storeSettings(int province) {
    CSettingsStore store;
    store.SetErrorCallback(reportTableFailure);
    store.OpenOrCreate(kPayrollModule);
    // OpenOrCreate's result is not used; whether the store is open afterwards decides.
    if (!store.IsOpened())
        return false;
    bool ok = true;
    // A negative result from SetValue means failure. All seven accounts are attempted even if one
    // fails.
    for (const char* key : {"BANK", "FEDTAX", "CPP", "EI", "TB", "EMPL", "ADV"})
        ok = store.SetValue(kPayrollModule, "GLACCOUNTS", "ACCOUNT", key, "", "0000000") >= 0 && ok;
    // The tax choice is written through the same open store, so this must come before Close. It is
    // skipped when an account could not be stored.
    if (ok && !payprov_writeChoice(province, kNewClientTaxYear, -1, store)) {
        msg_box("Could not create " + std::string(db_makeFileName("payprov.")) + ", Contact Tessaly Data");
        ok = false;
    }
    store.Close();
    return ok && g_tableFailures == 0;
}

// Unlike the keyed files, these are written even when they already exist, replacing the old
// content. The first failure ends the step.
bool createTextFiles(const Creation& creation) {
    // The table below keeps only a pointer into this string, so the string has to be a named
    // object that outlives the table, not a temporary.
    static const std::string gl = glDefaults();
    const TextFile files[] = {
        {"paydept", "0\n"},    {"paytp", "0\n"},       {"paysumtx", "0\n1000\n"},
        {"paysumty", "0\n"},   {"paysumc", "0\n0\n"},  {"payglfg", gl.c_str()},
        {"payglfl", "0\n0\n"}, {"payglfld", "0\n0\n"}, {"paychl", "0\n"},
    };
    for (const TextFile& f : files) {
        std::string path = creation.path(f.stem);
        if (!file_replaceContents(path.c_str(), f.content)) {
            msg_box("Could not create " + path + ", Contact Tessaly Data");
            return false;
        }
    }
    return true;
}

// Creates the data file and its indexes when the data file is missing, then opens them and
// checks the record length of the employee and year-to-date files.
bool createKitFiles(const Creation& creation) {
    int number = kFirstKitNumber;
    for (const KitFileSet& set : kitFiles()) {
        std::string data = creation.path(set.stem);
        // The numbers are taken before any branch can skip the set, so each file has the same
        // number whether or not earlier files already existed.
        int dataNumber = number++;
        std::vector<int> indexNumbers;
        for (size_t i = 0; i < set.indexes.size(); ++i)
            indexNumbers.push_back(number++);
        // Only the data file's presence is tested. When it exists, its indexes are not created
        // either, only opened further down.
        if (access(data.c_str(), F_OK) != 0) {
            if (CREDAT(dataNumber, data.c_str(), set.recordLength, 8192, 3) != 0) {
                // The notes file is optional: if it cannot be created, the loop goes on to the
                // next set without a message.
                if (set.always)
                    continue;
                db_reportError(data.c_str(), 2);
                return false;
            }
            // A new file is closed at once and opened again below, so new and existing files pass
            // the same test.
            CLSFIL(dataNumber, 3);
            for (size_t i = 0; i < set.indexes.size(); ++i) {
                std::string index = creation.path(set.indexes[i].stem);
                if (CREIDX(indexNumbers[i], index.c_str(), set.indexes[i].keyLength, 0,
                           set.indexes[i].duplicates ? 1 : 0, 0, 8192, 3) != 0) {
                    db_reportError(index.c_str(), 2);
                    return false;
                }
                CLSFIL(indexNumbers[i], 3);
            }
        } else if (set.always) {
            continue;
        }
        if (OPNFIL(dataNumber, data.c_str(), 3) != 0) {
            db_reportError(data.c_str(), 2);
            return false;
        }
        // The record length can only be asked for while the file is open, hence before CLSFIL.
        long actual = GETFIL(dataNumber, 0);
        CLSFIL(dataNumber, 3);
        // A wrong length stops the creation only for paymast and payytd. For the other files it is
        // passed over, and their indexes are then not opened.
        if (actual != set.recordLength) {
            char text[160];
            if (std::strcmp(set.stem, "paymast") == 0)
                std::snprintf(
                    text, sizeof text,
                    "Employee record Size is Incorrect (Actual:%ld)(Expected:%d)\n\nCall Tessaly Data",
                    actual, set.recordLength);
            else if (std::strcmp(set.stem, "payytd") == 0)
                std::snprintf(text, sizeof text,
                              "YTD record Size is Incorrect (%ld)(%d)\n\nCall Tessaly Data", actual,
                              set.recordLength);
            else
                continue;
            msg_box(text);
            return false;
        }
        // Opening each index shows that it is present and usable; it is closed again straight
        // away.
        for (size_t i = 0; i < set.indexes.size(); ++i) {
            std::string index = creation.path(set.indexes[i].stem);
            if (OPNFIL(indexNumbers[i], index.c_str(), 3) != 0) {
                db_reportError(index.c_str(), 2);
                return false;
            }
            CLSFIL(indexNumbers[i], 3);
        }
    }
    return true;
}

// The company file, made beside its place and moved there only when whole; never over a
// company file that appeared meanwhile.
bool writeCompanyFile(const Creation& creation, const CompanyHeader& header, const std::string& work) {
    std::string final = creation.path("payname");
    if (!payname_writeHeaderAs(work.c_str(), &header, PaynameLayout::DateOnLine20) ||
        !payname_writeStamp(work.c_str(), kCurrentDataStamp)) {
        msg_box("Error: Could not write to file " + final + "\nPlease check folder permissions");
        return false;
    }
    // link fails with EEXIST when the final name is taken, where a rename would silently replace
    // that file. It needs both names on one file system, which holds because the work file is in
    // the same folder.
    if (::link(work.c_str(), final.c_str()) != 0) {
        if (errno == EEXIST)
            msg_box("Error - Trying to overwrite existing client");
        else
            msg_box("Error: Could not write to file " + final + "\nPlease check folder permissions");
        return false;
    }
    ::unlink(work.c_str());
    return true;
}

} // namespace

// Returns the lowest number from 1 to 99 without a company file, or 0 when all are taken. With
// payname.01, payname.02 and payname.04 present the result is 3. A null or empty folder means the
// current directory.
int client_firstFreeNumber(const char* folder) {
    std::string dir = folder ? folder : "";
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    for (int n = 1; n <= 99; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "payname.%02d", n);
        if (access((dir + name).c_str(), F_OK) != 0)
            return n;
    }
    return 0;
}

// Returns 1 when the whole client was made and 0 otherwise. The folder and client number are not
// parameters but come from the database layer, so they must be set before the call.
int client_create(const CompanyHeader& given, int province) {
    const std::string folder = db_dataDirectory();
    const std::string client = db_client();
    std::string companyFile = folder + "payname." + client;
    if (access(companyFile.c_str(), F_OK) == 0) {
        msg_box("Error - Trying to overwrite existing client");
        return 0;
    }
    // The snapshot comes before mkstemp so that the work file counts as new.
    Creation creation(folder, client);
    std::string work = companyFile + ".XXXXXX";
    // mkstemp replaces the X's in place, so work holds the real name afterwards. On failure
    // nothing has been made yet and there is nothing to undo.
    int fd = mkstemp(work.data());
    if (fd < 0) {
        msg_box("Error: Could not write to file " + companyFile + "\nPlease check folder permissions");
        return 0;
    }
    // mkstemp creates the file readable and writable by its owner alone. The final name is a link
    // to this same file, so the mode set here becomes the company file's mode.
    fchmod(fd, file_newFileMode());
    ::close(fd);

    // A copy is changed, so the caller's header stays as given; the values set below replace
    // whatever it held in these fields.
    CompanyHeader header = given;
    text_copyBounded(header.line10, "1.4", sizeof header.line10);
    header.line12Number = 5;
    header.laserOption = 1;
    header.dateFormatNumber = 2;
    header.line17First = 0;
    header.line17Second = 0;

    g_tableFailures = 0;
    // The chain stops at the first step that fails, and the company file must remain the last
    // link.
    bool ok = addPayCodes() && addDeductions() && createLiveFiles() && storeSettings(province) &&
              createTextFiles(creation) && createKitFiles(creation) &&
              writeCompanyFile(creation, header, work);
    if (!ok) {
        creation.undo();
        ::unlink(work.c_str());
        return 0;
    }
    return 1;
}
