#pragma once
// The list of employees: one row per employee, the name over the number in small grey type,
// and optionally the pay type over the pay frequency. A row's key is the employee's master
// record address.

#include "reportctrl.h"

#include <string>

class CEmployeeListCtrl : public CReportCtrl {
public:
    explicit CEmployeeListCtrl(QWidget* parent = nullptr);

    void SetupColumns(bool showPayColumn);
    // fields(n) gives the master field n of the employee (Name, Employee Number, Pay Period,
    // Pay Category).
    using FieldSlots = char* (*)(int field);
    int AddEmployee(long address, FieldSlots fields, bool ensureVisible);
    // row -1 appends.
    int SetEmployeeRow(long address, FieldSlots fields, int row);
    int FindByData(long address, bool ensureVisible);
    int ClearSelection();

    static std::string NameText(const char* name, const char* number);
    static std::string PayText(const char* category, const char* period);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_payColumn = false;
};
