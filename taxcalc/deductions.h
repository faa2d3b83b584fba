#pragma once
// The deductions and benefits engine: each of the employee's deductions computed from its rule
// text, capped by its year-to-date maximum and sorted into the totals that change gross pay,
// taxable, insurable and pensionable earnings, income tax, tax credits and net pay.
//
// A rule is a short text whose characters each switch on one behaviour, tested anywhere in the
// text: M monthly only; H times the hours base; % percent of the wage base (G adds vacation pay
// paid, Q takes net pay instead, in a second pass); pay-code characters (digits 1-9, letters a-r)
// leave codes out of the base, or with ! are the only ones in it; D or W before a pay-code
// character count that code twice or one and a half times; / before a deduction letter starts
// the deduction only once that deduction has reached its maximum; N T L R V A P U C S Y Z F sort
// the value into the totals.

#include "workrecord.h"

// Base of deduction n's rule over the pay codes: kind 0 hours, kind 1 wages. The 2023 form
// knows the '!' include list; the 2013 form always leaves the named codes out.
double calc_deductionBase2023(const WorkRecord* w, int deduction, int kind);
double calc_deductionBase2013(const WorkRecord* w, int deduction, int kind);

// 2020 to 2026. Pass 0 is the main evaluation; pass 1 evaluates only the net-based (Q)
// deductions, after the main routine has computed net pay. Up to 2022 the base has no include
// list; which applies follows the tax year in force.
void calc_deductions2020(WorkRecord* w, int pass);
// 2013 to 2019: one pass, no Active Flag test, and Q is no rule of its own.
void calc_deductions2013(WorkRecord* w);

// The three engines by their rules, for callers that know the year's variant.
enum DeductionRules { Deductions2013, Deductions2020, Deductions2023 };
void calc_deductions(WorkRecord* w, int pass, DeductionRules rules);
