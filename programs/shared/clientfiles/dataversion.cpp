/*
 * Brings a client's data up to the current stamp or tells the caller to end the program. The
 * stamp, read once at the start, picks the path: up to date, refused, or converted under an
 * exclusive lock that is held until the function returns. The new stamp is written last, so when
 * this code stops earlier it leaves the stamp alone and the next check starts over.
 */
#include "dataversion.h"

#include "clientcreate.h"
#include "clientlock.h"
#include "datapath.h"
#include "dataupgrade.h"
#include "msgseam.h"

#include <unistd.h>

#include <string>

namespace {

constexpr const char* kExitFile = "exit.tmp";

const char* const kYearEndReminder =
    "Year-End Reminder:\n\n"
    "- Duplicate primary client to a backup client to run T4s from the backup\n"
    "- Perform year-end closeout on primary client when ready to start new year\n";

} // namespace

DataVersionOutcome check_data_version(const DataConverterRun& runConverter) {
    DataVersionOutcome outcome;
    std::string companyFile = db_makeFileName("payname.");
    if (access(companyFile.c_str(), R_OK | W_OK) != 0)
        return outcome;
    int version = upgrade_readStamp(companyFile.c_str());
    outcome.stampRead = version;
    if (version == kCurrentDataStamp)
        return outcome;
    ::unlink(kExitFile);
    if (version >= 121 && version <= 192) {
        msg_box("File version too old, contact QOR");
        outcome.endProgram = true;
        outcome.exitCode = 1;
        return outcome;
    }
    if (version > 500 || (version >= 271 && version <= 286)) {
        msg_box("Unsupported file version, contact QOR");
        outcome.endProgram = true;
        outcome.exitCode = 1;
        return outcome;
    }
    // The stamp is changed only while no program has the client open.
    CClientLock lock;
    if (!lock.acquire(db_dataDirectory(), db_client(), CClientLock::Exclusive)) {
        msg_box("Client " + db_client() + " is open in another window, close it and try again");
        outcome.endProgram = true;
        outcome.exitCode = 1;
        return outcome;
    }
    // The refusals above leave 0 to 120, 193 to 209 and 287 to 500 for the converter: 209 runs it,
    // while 215 goes straight on to the year-to-date step.
    if (version < 210 || version > 280) {
        int code = runConverter ? runConverter() : -1;
        if (code != 0) {
            if (code > 0)
                msg_box("The data conversion did not finish (code " + std::to_string(code) +
                        "), contact QOR");
            outcome.endProgram = true;
            outcome.exitCode = 1;
            return outcome;
        }
    }
    if (version < 219)
        upgrade_ytdStep();
    // An earlier exit.tmp was removed above, so one found here appeared during this run; the stamp
    // is then left unwritten.
    if (access(kExitFile, F_OK) == 0) {
        ::unlink(kExitFile);
        outcome.converterLeftExit = true;
        return outcome;
    }
    // The stamp only moves up: a newer layout keeps its own stamp.
    if (version > kCurrentDataStamp)
        return outcome;
    if (upgrade_writeStamp(companyFile.c_str(), kCurrentDataStamp)) {
        outcome.stampWritten = true;
        msg_box(kYearEndReminder);
    }
    return outcome;
}
