#pragma once
// Whether a receivables customer may buy on account: the balance against the credit limit, the
// amount overdue on the open items, the hold and no-credit flags, and the summary the "Customer
// Credit Status" window shows. No window here; the export shows one when the status is not 0.

#include <string>

enum CreditStatus {
    CreditAllowed = 0,
    CreditOnHold = 1,
    CreditOverdue = 2,
    CreditLimitExceeded = 3,
    CreditNotAllowed = 4,
};

class CCreditCheck {
public:
    // Reads the customer's records in the receivables folder and client (starting the kit when
    // it is not running, ending it when this call started it) and works out the status. A
    // customer found in neither index gives "Error finding customer" and CreditNotAllowed.
    int Run(const char* dataPath, const char* client, const char* customer);

    int status() const { return status_; }
    double availableCredit() const { return available_; }
    double balance() const { return balance_; }
    double overdue() const { return overdue_; }
    double creditLimit() const { return limit_; }
    bool scanned() const { return scanned_; }
    bool found() const { return found_; }

    // The window's summary text for the status.
    std::string Summary() const;

    // The override edit is offered only for a hold and a given password.
    static bool OverrideOffered(int status, const std::string& password);
    // The status after OK with the typed text: 4 for the password typed exactly, the status
    // unchanged for an empty edit (or no override offered), -1 for a wrong password (the caller
    // shows "Invalid Password" and stays).
    static int ApplyOverride(int status, const std::string& password, const std::string& typed);

    // The terms texts the last read of "arname" left (code 1 to 7).
    static std::string termsText(int code);

private:
    int status_ = CreditAllowed;
    double available_ = 0;
    double balance_ = 0;
    double overdue_ = 0;
    double limit_ = 0;
    bool scanned_ = false;
    bool found_ = false;
    int terms_ = 1;
    std::string lastPayment_;
};
