#pragma once
// The calculation frame: one payment computed by the engine of the tax year in force. It clears
// the results, prepares the record's inputs, runs gross pay, vacation pay, the deductions, EI,
// CPP and income tax in a fixed order and turns their results into total deductions and net pay.

#include "workrecord.h"

// Runs the main routine of the tax year in force (2013 to 2026); any other year shows "Invalid
// Payroll Year!" and leaves the record's results as they were.
void calc_computePayment(WorkRecord* w);

// One payment of that tax year; everything is written into the record.
void calc_main2013(WorkRecord* w);
void calc_main2014(WorkRecord* w);
void calc_main2015(WorkRecord* w);
void calc_main2016(WorkRecord* w);
void calc_main2017(WorkRecord* w);
void calc_main2018(WorkRecord* w);
void calc_main2019(WorkRecord* w);
void calc_main2020(WorkRecord* w);
void calc_main2021(WorkRecord* w);
void calc_main2022(WorkRecord* w);
void calc_main2023(WorkRecord* w);
void calc_main2024(WorkRecord* w);
void calc_main2025(WorkRecord* w);
void calc_main2026(WorkRecord* w);

// Gross pay and vacation pay alone, by the tax year in force, for the single-payment dialog's
// pending amounts; other years do nothing.
void calc_grossPayForYear(WorkRecord* w);
void calc_holForYear(WorkRecord* w);
