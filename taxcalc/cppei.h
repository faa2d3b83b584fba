#pragma once
// The CPP contribution and the EI premium of one payment, by the rules of the tax year in force
// (taxrules.h) and the loaded year constants. The calculation frame runs EI, then CPP, after the
// first deductions pass and before the federal tax step.

struct WorkRecord;

// CPP contribution, pensionable earnings and, from 2019, the exemption used value; from 2024 the
// first and the second contribution.
void calc_cpp(WorkRecord* w);
// EI premium, insurable earnings and insurable hours.
void calc_ei(WorkRecord* w);

// The parts of the 2024 and later contribution, before rounding: the first contribution on the
// earnings E less the period's exemption X, and the second on the earnings above the first
// ceiling, each limited by what the year's maximum leaves after the year-to-date CPP.
double calc_cppBase(double E, double X, double ytdCpp);
double calc_cppSecond(double E, double ytdEarnings, double ytdCpp);
