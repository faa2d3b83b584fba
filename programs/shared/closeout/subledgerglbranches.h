#pragma once
// The receivables, payables and inventory parts of Update General Ledger: the stamps of the
// module records a posted line names, the live records of the range, and for receivables with
// the bank reconciliation the reconcile entries of its deposits and the outstanding deposits.

#include "glupdate.h"

#include <string>
#include <vector>

GlUpdateBranch closeout_arGlBranch();
GlUpdateBranch closeout_apGlBranch();
GlUpdateBranch closeout_invGlBranch();

// The reconciliation groups of the GL client ("<GL folder>/glrecgroups.<GL client>": one name
// per line, group 1 first, at most 9 of up to 40 characters); without the file the single
// group "Bank".
std::vector<std::string> glrecgroups_read(const std::string& glFolder, const std::string& glClient);

// The temporary deposit index of the receivables update: the live cash records by Deposit
// Audit Number in "qortmpidx.<user id>" of the user's temporary folder, made exclusively and
// removed when the object goes.
class CTempDepositIndex {
public:
    CTempDepositIndex() = default;
    ~CTempDepositIndex();
    CTempDepositIndex(const CTempDepositIndex&) = delete;
    CTempDepositIndex& operator=(const CTempDepositIndex&) = delete;
    // Writes the index file from (key of 6, address) pairs, the first of a key kept; false when
    // the file cannot be made.
    bool Create(const std::string& path, std::vector<std::pair<std::string, long>> entries);
    // The address of the key; 0 when it is not there.
    long Find(const std::string& key) const;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::vector<std::pair<std::string, long>> m_entries;
};
