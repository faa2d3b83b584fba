/*
 * Builds on disk the installation that close-out tests run against and points a session at it. The
 * creation makes the folders first, writes company files and configurations as plain text, and
 * then uses the kit for the chart, the close-out log and the log-in file. One module number, 1 to
 * 5, indexes folders, codes, file stems and configurations alike. The session is filled from the
 * returned paths, so that step comes after the creation.
 */
#include "closeoutfixture.h"

#include "glfixture.h"
#include "isam.h"
#include "payrollfixture.h"
#include "qorlogins.h"
#include "sessionenvironment.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The position is the module number, with an empty text at 0. The order must agree with
// kConfigStems and with the folder numbers used below.
const char* const kCodes[] = {"", "gl", "ar", "ap", "inv", "pay"};
const char* const kConfigStems[] = {"", "glclose.cnf", "arclose.cnf", "apclose.cnf", "shelfseal.cnf",
                                    "payclose.cnf"};

std::string lines(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& v : values)
        text += v + "\n";
    return text;
}

} // namespace

std::string closeoutFixture_defaultConfiguration(const std::string& client) {
    return "MESTYLE=B\nMECLIENT=" + client + "\nMEPATH=\nYESTYLE=B\nYECLIENT=" + client +
           "\nYEPATH=\nYEINCREMENT=0\n";
}

CloseoutInstallation closeoutFixture_createInstallation(const fs::path& root, const CloseoutFixtureOptions& o) {
    CloseoutInstallation in;
    in.client = o.client;
    in.base = root / "base";
    fs::create_directories(in.base / "qorClose");
    fs::create_directories(in.base / "tmpData");
    for (int m = 1; m <= 5; ++m) {
        in.folder[m] = root / kCodes[m];
        fs::create_directories(in.folder[m]);
    }
    const std::string& cl = o.client;
    // Values are told apart by line: the first month is the third, the period the fourth and the
    // fiscal year the fifth. The default options give 0, 0, 4, 5, 25.
    writeFile(in.folder[1] / ("gldate." + cl), "0\n0\n" + std::to_string(o.firstMonth) + "\n" +
                                                  std::to_string(o.period) + "\n" + std::to_string(o.fiscalYear) +
                                                  "\n");
    writeFile(in.folder[1] / ("glname." + cl),
              lines({"Tessaly Test Ledger", "1", "1000000", "2000000", "3000000", "4000000"}));
    std::vector<std::string> ar(57);
    ar[0] = "Tessaly Receivables";
    ar[12] = cl;
    ar[13] = in.folder[1].string();
    writeFile(in.folder[2] / ("arname." + cl), lines(ar));
    std::vector<std::string> ap(27);
    ap[0] = "Tessaly Payables";
    ap[7] = cl;
    ap[8] = in.folder[1].string();
    writeFile(in.folder[3] / ("apname." + cl), lines(ap));
    // Stores refers to three modules by client and folder: receivables at 9 and 10, payables at 11
    // and 12, the ledger at 13 and 14.
    std::vector<std::string> inv(23);
    inv[0] = "Tessaly Stores";
    inv[9] = cl;
    inv[10] = in.folder[2].string();
    inv[11] = cl;
    inv[12] = in.folder[3].string();
    inv[13] = cl;
    inv[14] = in.folder[1].string();
    inv[19] = "2,2,2";
    writeFile(in.folder[4] / ("invname." + cl), lines(inv));
    // Without a payroll client the folder and its close configuration are still made.
    if (o.payrollClient)
        payrollFixture_createClient(in.folder[5], cl);
    for (int m = 1; m <= 5; ++m) {
        // The size is tested before the element is read, so a shorter vector is allowed: with
        // three elements, modules 3 to 5 get the default.
        std::string text = static_cast<size_t>(m) < o.configurations.size() && !o.configurations[m].empty()
                               ? o.configurations[m]
                               : closeoutFixture_defaultConfiguration(cl);
        writeFile(in.folder[m] / (std::string(kConfigStems[m]) + "." + cl), text);
    }

    glFixture_createChart(in.folder[1], cl,
                          {{"1000000", "900", "Bank"},
                           {"3000000", "900", "Retained Earnings"},
                           {"4000000", "900", "Sales"},
                           {"5000000", "900", "Expenses"}});

    // The chart's creation stops the kit again if it had started it, so the kit is started here
    // anew. A kit that was already running is left running at the end.
    const bool started = INTISAM(12, 12, 4) == 0;
    glcloselog_openOrCreate(in.folder[1].string().c_str(), cl.c_str());
    for (const GlCloseLogEntry& e : o.log)
        glcloselog_append(e);
    glcloselog_close();
    const std::string data = (in.base / "qorlogins").string();
    const std::string index = (in.base / "qorlogins_idx").string();
    CREDAT(QORLOGINS_FILE, data.c_str(), kQorLoginsLength, 0, ISAM_SHARED);
    CREIDX(QORLOGINS_KEY, index.c_str(), kQorLoginsKeyLength, 0, 0, 0, 0, ISAM_SHARED);
    for (const CloseoutFixtureLogin& l : o.logins) {
        QorLoginRecord r;
        r.user = l.user;
        r.computer = l.computer;
        r.windowsUser = l.user;
        r.time = "08:00:00";
        r.date = "011526";
        r.client = l.client;
        std::string image = qorlogins_pack(r);
        long address = NEWREC(QORLOGINS_FILE);
        WRTREC(QORLOGINS_FILE, address, image.data());
        // The key is taken from the start of the packed record, so the record has to begin with
        // the key's kQorLoginsKeyLength bytes.
        ADDKEY(QORLOGINS_KEY, image.data(), address, 0);
    }
    // Both files are closed by number, because CLISAM below does not run when the caller had the
    // kit open.
    CLSFIL(QORLOGINS_KEY, 0);
    CLSFIL(QORLOGINS_FILE, 0);
    if (started)
        CLISAM();
    return in;
}

void closeoutFixture_applyToSession(const CloseoutInstallation& in, SessionEnvironment& s) {
    s.winBasePath = in.base.string();
    s.sharedTempFolder = (in.base / "tmpData").string();
    s.glPath = in.folder[1].string();
    s.arPath = in.folder[2].string();
    s.apPath = in.folder[3].string();
    s.invPath = in.folder[4].string();
    s.payPath = in.folder[5].string();
    s.glClient = s.arClient = s.apClient = s.invClient = s.payClient = in.client;
}
