#pragma once
// What the pay run's update costs at the least: for each payment, the same number of database
// files each committed in its own transaction (rollback journal, synchronous=FULL), an undo
// journal written and synced first, the flat files written and synced, a file replaced, the
// journal removed and the folder synced. Payments a second; the folder is made and left.
#include <string>

double bench_bareSqlitePaymentsPerSecond(const std::string& folder, int payments);
