#pragma once
// The payroll's cheque list "paychl.NN" as the cheque reconcile program holds it: every record
// in memory in file order, the file's lock on its first four bytes from Open to Close (the pay
// run takes the same lock while it writes cheques), and each change written to its 40 bytes at
// once. The list shows the newest cheque first; Find, Quick Set and Undo act on the first match
// in that order.

#include "flatrecordfile.h"
#include "payrunlines.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CChequeList {
public:
    enum OpenResult { Opened = 0, CannotOpen = 1, Locked = 2 };
    using Image = std::array<unsigned char, kChequeListRecordSize>;
    // The employee's name, empty when the employee file lacks the number.
    using NameLookup = std::function<std::string(const std::string& employee)>;

    CChequeList() = default;
    CChequeList(const CChequeList&) = delete;
    CChequeList& operator=(const CChequeList&) = delete;

    OpenResult Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_file.isOpen(); }

    void SetNameLookup(NameLookup lookup) { m_lookup = std::move(lookup); }

    // Records are numbered from 1 in file order.
    int Count() const { return static_cast<int>(m_records.size()); }
    ChequeListRecord Record(int n) const;
    char Status(int n) const { return static_cast<char>(m_records[static_cast<size_t>(n - 1)][31]); }
    // The record numbers in list order: the file's newest (the last) first, then the cheques
    // added in this run, each at the end as the window appends its row.
    const std::vector<int>& ListOrder() const { return m_order; }

    // The cells of a row: number, employee ("%-5.5s  %s"), date, amount, status.
    std::vector<std::string> Cells(int n);
    static const char* StatusText(char status);
    // The employee's name, looked up once per number; "- Not on File -" for a number not on file.
    const std::string& EmployeeName(const std::string& employee);

    // Sets the status ('0' to '2') and writes the record back at its place.
    bool SetStatus(int n, char status);
    // The first record in list order whose cheque number is exactly the text; 0 for none.
    int Find(const std::string& number) const;
    // Writes the cheque at count + 1, then the count: a crash between them leaves the count as
    // it was. The new record's number, 0 when it could not be written.
    int Add(const ChequeListRecord& cheque);

    // Quick Set: the first cheque of the number becomes Cashed; the label tells what was set.
    // False (nothing changed) when no cheque has the number.
    bool QuickSet(const std::string& number, std::string* label);
    // Gives the last quick-set cheque its old status back; false when there is none.
    bool Undo();
    bool CanUndo() const { return !m_lastNumber.empty(); }

private:
    CFlatRecordFile m_file;
    std::vector<Image> m_records;
    std::vector<int> m_order;
    std::map<std::string, std::string> m_names;
    NameLookup m_lookup;
    std::string m_lastNumber;
    char m_lastStatus = '0';
};
