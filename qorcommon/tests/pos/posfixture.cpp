/*
 * Builds a throwaway shop installation for tests: a temporary folder with a control file, and
 * environment variables that point the session to it. The constructor makes it current and the
 * destructor undoes this. Between the two, tests write method and terminal records, run the code,
 * and read back the log or the raw bytes of the files. The current folder and the environment
 * belong to the whole process, so only one fixture may be alive at a time.
 */
#include "posfixture.h"

#include "exportframe.h"
#include "isam.h"
#include "posfiles.h"
#include "sessionenvironment.h"

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

PosFixture::PosFixture() {
    // Must be taken before the folder changes, as the destructor returns to it.
    before_ = fs::current_path().string();
    fs::current_path(folder_.path()); // prefs and tmpdata live below the current folder
    fs::create_directories(inventoryFolder());
    // The installation's pictures the windows' inputs load (the invoice date's calendar button).
    fs::create_directories("resource");
    QImage picture(13, 13, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.save("resource/calendar.bmp", "BMP");
    const std::string control = folder_.file("qor.ctl");
    // The temporary stream is closed at the end of this statement, so the control file is complete
    // before the session set-up below runs.
    std::ofstream(control) << "inv=" << inventoryFolder() << "\nwinbasepath=" << folder_.path().string() << "\n";
    setenv("QORCTLFILE", control.c_str(), 1);
    setenv("QORINVCL", kClient, 1);
    setenv("QORUSER", "clerk", 1);
    setenv("QORUNIXPATH", folder_.path().c_str(), 1);
    common_sessionSetUp(SetUpControlFile);
}

// The variables are removed, not set back to earlier values. Members are destroyed after this
// body, so the process has already left the temporary folder when folder_ goes.
PosFixture::~PosFixture() {
    for (const char* name : {"QORCTLFILE", "QORINVCL", "QORUSER", "QORUNIXPATH"})
        unsetenv(name);
    fs::current_path(before_);
}

// Debit Card, Visa and MasterCard carry a terminal letter. Cash and Cheque have a payment type
// instead, and On Account and Gift Voucher have neither.
std::vector<PosMethod> PosFixture::shopMethods() {
    return {{1, "Cash", "", "C"},        {2, "On Account", "", ""}, {3, "Cheque", "", "Q"},
            {4, "Debit Card", "D", ""}, {5, "Visa", "V", ""},       {6, "MasterCard", "M", ""},
            {7, "Gift Voucher", "", ""}};
}

void PosFixture::writeMethods(const std::vector<PosMethod>& methods) {
    // Declared before the file object, so it is destroyed after it.
    CommonKitBracket kit(4);
    CInvMop file;
    file.OpenFiles(inventoryFolder().c_str(), kClient);
    for (const PosMethod& m : methods) {
        // Clears what the previous record left in the fields not set below.
        file.ClearFields();
        file.SetFieldInt(MOP_ID, m.id);
        file.SetField(MOP_NAME, m.name.c_str());
        file.SetField(MOP_TERMINAL, m.terminal.c_str());
        file.SetField(MOP_PAYMENT_TYPE, m.type.c_str());
        file.WriteRecord(true);
    }
    file.CloseFiles();
}

void PosFixture::writeTerminals(const std::vector<PosTerminal>& terminals) {
    // The shop's terminals afresh: the files of an earlier call go.
    for (const auto& entry : fs::directory_iterator(inventoryFolder())) {
        const std::string name = entry.path().filename().string();
        // A match at position 0 means the name starts with this text. The dot matters: without it,
        // names beginning invpaytermlog would be deleted too.
        if (name.rfind("invpayterm.", 0) == 0 || name.rfind("invpayterm_id.", 0) == 0)
            fs::remove(entry.path());
    }
    CommonKitBracket kit(4);
    CInvPayTerm file;
    // Needed because the loop above has just removed any earlier files.
    file.SetCreateWhenMissing(true);
    file.OpenFiles(inventoryFolder().c_str(), kClient);
    for (const PosTerminal& t : terminals) {
        file.ClearFields();
        file.SetField(IPT_NAME, t.name.c_str());
        file.SetField(IPT_ADDRESS, t.address.c_str());
        file.SetFieldInt(IPT_PORT, t.port);
        file.WriteRecord(true);
    }
    file.CloseFiles();
}

std::vector<std::map<int, std::string>> PosFixture::readLog() {
    std::vector<std::map<int, std::string>> records;
    CommonKitBracket kit(4);
    CInvPayTermLog file;
    // Without a log file the result is an empty list, so a test can check that nothing was logged.
    if (!file.FileExists(inventoryFolder().c_str(), kClient))
        return records;
    file.OpenFiles(inventoryFolder().c_str(), kClient);
    for (long a = file.FindKey(INVPAYTERMLOG_ID_KEY, ""); a != 0; a = file.FindNextKey(INVPAYTERMLOG_ID_KEY, "")) {
        // Reads the record the key search has just found; the address from the search serves only
        // to end the loop at 0.
        file.ReadRecord(1);
        std::map<int, std::string> r;
        // Fields are numbered from 1, and the map uses the same numbers as its keys.
        for (int n = 1; n <= file.FieldCount(); ++n)
            r[n] = file.GetField(n);
        records.push_back(r);
    }
    file.CloseFiles();
    return records;
}

// Joins the content of all regular files, subfolders included, so a test can search for a text
// that must not be on disk. The order of the files is not fixed and nothing separates them.
std::string PosFixture::everyFileBytes() {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // A new stream for each file: inserting an empty file sets the fail state, which would
        // otherwise block the files after it.
        std::ostringstream bytes;
        bytes << in.rdbuf();
        all += bytes.str();
    }
    return all;
}
