#pragma once
// Short waits on the clock. They follow the real clock, never the date helpers' fixed moment.

// Waits until the clock (in whole seconds) shows the seconds passed, or seconds x 3500 clock
// readings have been made, whichever comes first.
void sys_spinSeconds(int seconds);
// Repeats sys_spinSeconds(1) until the clock shows the start time plus the seconds.
void sys_waitSeconds(int seconds);
