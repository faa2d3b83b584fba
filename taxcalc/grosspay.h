#pragma once
// Gross pay: the time-sheet lines of a payment turned into gross pay, hours, the hours and wages
// of each pay code, per-line results and the flags that steer the CPP, EI and posting steps.
// The first step of every calculation; the single-payment dialog also runs it alone.

#include "workrecord.h"

// 2020 to 2026.
void calc_grossPay2020(WorkRecord* w);
// 2018 and 2019: no commissions.
void calc_grossPay2018(WorkRecord* w);
// 2017: no commissions, and only a vacation payment of kind 2 takes its EI week from time off.
void calc_grossPay2017(WorkRecord* w);
// 2014 to 2016, and 2013 (the same routine): neither.
void calc_grossPay2014(WorkRecord* w);
void calc_grossPay2013(WorkRecord* w);
