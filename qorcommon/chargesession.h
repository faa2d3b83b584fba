#pragma once
// One patient's charge entry without a window: the files of both exports opened, the patient's
// "ACTIVE" head found or made and locked (so that one user at a time enters the patient's
// charges), the checks of a charge line, and the writes of the full and the quick entry.

#include "chargefiles.h"

#include <string>
#include <utility>
#include <vector>

struct ChargeCaller {
    std::string patient;
    std::string doctor;
    char sourceLetter = 'E';
    std::string sourceId;
    std::string diagnosticCode; // the quick entry's
    std::string date;           // MMDDYY, empty for today
};

// One row of the quick entry.
struct QuickChargeRow {
    std::string procedure;
    std::string diagnostic;
};

// Where the quick entry's check stopped: the row, the column (0 procedure, 1 diagnostic) and
// the balloon's text; row -1 when every row passed.
struct QuickChargeProblem {
    int row = -1;
    int column = 0;
    std::string message;
};

class CChargeSession {
public:
    CChargeSession() = default;
    virtual ~CChargeSession() { Close(); }
    CChargeSession(const CChargeSession&) = delete;
    CChargeSession& operator=(const CChargeSession&) = delete;

    // Reads the session, starts the kit when it is not running, opens every file and takes the
    // patient's head. False after "Another user is processing charges for this patient", with
    // everything closed again and nothing written.
    bool Open(const ChargeCaller& caller);
    // Writes the head back with the line counter, frees its lock, closes the files and ends the
    // kit when Open started it.
    void Close();

    CInvCharge& charge() { return charge_; }
    CInvChargeHead& head() { return head_; }
    int lineCounter() const { return head_.lineCounter; }
    const ChargeCaller& caller() const { return caller_; }
    // The charge date, MMDDYY.
    const std::string& chargeDate() const { return date_; }

    // The messages the save of the charge line now in charge() gives for the entry type, in the
    // order shown; empty when it may be saved.
    std::vector<std::string> CheckCharge(int type);
    // Checks, then writes the charge line: a procedure whose billing code is 'M' is stored as MSP,
    // an MSP one whose code is not as a procedure; a new line takes the next display order.
    bool SaveCharge(int type, bool isNew, std::vector<std::string>* messages);

    QuickChargeProblem CheckQuick(const std::vector<QuickChargeRow>& rows);
    // One new procedure line per row with a procedure, in row order.
    void SaveQuick(const std::vector<QuickChargeRow>& rows);

    // The doctors to choose from: number and "%2.2s - %s" (number without leading zeros, name).
    std::vector<std::pair<std::string, std::string>> Doctors();

protected:
    // Called between the look-up that found no head for the patient and the add of one: the
    // moment another program may add it first.
    virtual void beforeHeadAdded() {}

private:
    void closeFiles();
    void setCommonFields(int type);

    ChargeCaller caller_;
    std::string date_;
    CInvCharge charge_;
    CInvChargeHead head_;
    bool open_ = false;
    bool locked_ = false;
    bool startedKit_ = false;
};
