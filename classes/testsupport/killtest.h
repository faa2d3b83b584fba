#pragma once
// Kills a user action at every write of the kit in turn, as a power cut would.

#include <functional>
#include <string>

// For at = 1, 2, ... runs act(at) in a forked child of the test, which prepares what it needs,
// calls isam_setCrashAt(at) and takes the action; after(at, finished) then looks at the files,
// finished telling that the child ran to its end. Stops at the first child that ran to its end,
// or at `limit`. Empty when a child ran to its end and every other was killed; otherwise what
// went wrong.
std::string test_killAtEveryWrite(const std::function<void(long at)>& act,
                                  const std::function<void(long at, bool finished)>& after, long limit = 500);
