#pragma once
// When QOR_BENCH_SHOWN names a file, the monotonic clock's nanoseconds are written into it
// once the process's first window has been shown and painted: the start-up benchmark's mark.
// Nothing otherwise. session_installWindowDressing calls it; it stands apart so that the
// benchmark's empty dialog marks its window with nothing else of a program's start.
void session_markFirstWindow();
