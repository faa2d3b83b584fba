#pragma once
// A millisecond stopwatch for timing steps of a program.

// Milliseconds since the previous call; 0 on the first call and when restart is non-zero.
int timer_msSinceLast(int restart);
