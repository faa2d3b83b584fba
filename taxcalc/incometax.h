#pragma once
// Income tax of one payment, federal and provincial parts together, by the tax agency's payroll
// deductions formulas for periodic pay, with the averaging computation for bonuses and the flat
// rates for lump sums. The calculation frame runs the federal step after CPP; it runs the
// provincial step of the loaded province (not for employment outside Canada) in each pass.

struct WorkRecord;

// The income tax of the payment and its parts (A1, T3, T4, the provincial tax, V1, V2, S, Y).
void calc_federalTax(WorkRecord* w);
// The basic provincial tax T4 and the annual provincial tax for the annual taxable income A.
void calc_provincialTax(WorkRecord* w, double A);

// Weeks of the year up to a cheque date, as the bonus method counts them: at least 1.
int calc_bonusWeeks(int day, int month);
