#pragma once
// The state of a pay run that is being posted, "payrunst.<client>" in the data folder: the run's
// cheque date, its totals so far and each payment of the selection with whether it is posted.
// Each payment's kit group updates it with the payment, so after a crash it says exactly which
// payments reached the books; the next start of the calculation program finishes the run from it.
// Payment lines have a fixed width and come before the totals, so a payment's group rewrites only
// its own line and the totals after them, not the whole selection.

#include "payrunposting.h"

#include <string>
#include <vector>

class CPayRunState {
public:
    enum Status : char { Pending = 'W', Posted = 'P', LeftOut = 'L' };
    struct Payment {
        std::string employee;
        long cheque = 0;
        bool deposit = false;
        Status status = Pending;
    };

    static std::string FileName(const std::string& dataFolder, const std::string& client);

    std::string chequeDate;
    bool appendedDetail = false;
    PayRunTotals totals;
    std::vector<Payment> payments;

    std::string Text() const;
    bool Parse(const std::string& text);
    // Reads the file; false when there is none or it cannot be read.
    bool Load(const std::string& path);
    // Writes the whole file under a new name and puts it in place, inside the caller's kit group
    // at its commit.
    bool Save(const std::string& path);
    // Writes payment `index` and the totals in place, inside the caller's kit group; the whole file
    // when this state did not write or read that file's layout.
    bool SavePayment(const std::string& path, size_t index);

private:
    std::string PaymentLine(const Payment& p) const;
    std::string Head() const;
    std::string Tail() const;
    // Where each payment line and the totals start in the file as last written or read.
    std::string m_layoutPath;
    std::vector<size_t> m_lineStarts;
    size_t m_tailStart = 0;
    void NoteLayout(const std::string& path);
};
