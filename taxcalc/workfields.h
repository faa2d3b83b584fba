#pragma once
// Reading the employee fields a work record carries, and filling a work record the way the pay
// run builds one for a pending pay transaction.

#include "workrecord.h"

// The leading decimal number of a text (blanks before it allowed), 0 when it starts with none.
// Only a sign, digits and one point are read, so the value is always finite.
double work_textNumber(const char* text);
// The leading whole number of a text, 0 when none; held within the int range.
int work_textInteger(const char* text);

// Text of employee field k (1 to 122); "" for a number outside.
const char* work_employeeField(const WorkRecord& w, int field);
inline double work_employeeNumber(const WorkRecord& w, int field) {
    return work_textNumber(work_employeeField(w, field));
}
inline int work_employeeInteger(const WorkRecord& w, int field) {
    return work_textInteger(work_employeeField(w, field));
}
// First character of an employee field, NUL when it is empty.
inline char work_employeeFlag(const WorkRecord& w, int field) {
    return work_employeeField(w, field)[0];
}

// Filling a cleared record. Texts are right-trimmed and cut to the slot.
void work_setEmployeeNumber(WorkRecord* w, const char* employee);
void work_setEmployeeField(WorkRecord* w, int field, const char* text);
// The year-to-date text (hundredths) and its value in dollars (or hours), rounded to cents.
void work_setYtdField(WorkRecord* w, int field, const char* text);
// The transaction, its 1-based number in the file, and its lines counted into pay lines and
// deduction entries.
void work_setPayTransaction(WorkRecord* w, const PayTransaction& transaction, int number);
void work_setDates(WorkRecord* w, const char* chequeDate, const char* payPeriodDate);
// The pay frequency is the integer of the master's Pay Period field.
void work_setPayFrequencyFromEmployee(WorkRecord* w);
