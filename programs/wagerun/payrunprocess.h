#pragma once
// What Process Selected decides and does, without a window: the checks of the selected
// payments, their numbers, the print of their cheques and stubs into a print file of their own,
// and the update.

#include "payrundriver.h"
#include "workrecord.h"

#include <functional>
#include <string>
#include <vector>

class CPrinterCombo;
class CQOR_Input;

enum ProcessMode { ProcessUpdateAndPrint = 1, ProcessUpdateOnly = 2, ProcessTestRun = 3 };

// The checks of the selection, from the top. With scan each employee's master record must be
// free (tried without waiting and given back at once) and its year-to-date record present; then
// a negative net and a payment without pay lines fail (`flash` shows the payment's row first).
// The index of the payment that failed, -1 when every one passes. A payment whose employee is
// not in the master is skipped by the scan. Advances have no pay lines (payLines false).
int payrun_checkSelection(const std::vector<WorkRecord*>& selected, bool scan, const std::function<void(int)>& flash,
                          const std::string& lockAdviceFolder = "", bool payLines = true);

// Each payment its number from the counters (deposit or cheque), then its cheque and stubs into
// a new print file of the data folder (its path in printFile). False, with the message shown,
// when the print file cannot be created: nothing is numbered then.
bool payrun_printPayments(const std::vector<WorkRecord*>& selected, long* nextCheque, long* nextDeposit,
                          const std::string& stubMessage, const std::string& dataFolder, std::string* printFile);

// The update of the selected payments (numbered in mode 2 here, from the counters), a run
// stopped before finished first; the counters come back as the next free numbers, also after a
// stop (payrun_postSelection). The EI-period file is the caller's open one.
PayRunDriverResult payrun_updateSelected(CPayRunClient& client, std::vector<WorkRecord*>& selected, bool number,
                                         long* nextCheque, long* nextDeposit, const std::string& chequeDate,
                                         const std::function<void(const std::string&)>& status,
                                         CEiPeriodFile* eiPeriods);

// What a posting dialog does with the update's result, whether the run went to its end or
// stopped part way: names a run stopped before that was finished first, shows the next free
// numbers in the inputs, writes the stub copies of the payments posted and says why a run
// stopped. The payments posted, from the selection.
std::vector<const WorkRecord*> payrun_afterUpdate(const PayRunDriverResult& result,
                                                  const std::vector<WorkRecord*>& selected,
                                                  CQOR_Input* nextCheque, CQOR_Input* nextDeposit,
                                                  const std::string& stubMessage,
                                                  const std::function<void(const std::string&)>& status);

// What "Update without Printing" tells the user once the payments are posted: how many, that no
// cheque was printed, and where their stub copies are.
std::string payrun_updatedWithoutPrintingText(std::size_t posted, const std::string& stubFolder);

// Hands a print file of cheques and pay stubs to its destination: payroll alone to the local
// printer (or the pay-stub preview on a company set up for it), in the suite to the chosen
// destination with `subject` for an e-mail. What DeliverReport returns.
int payrun_deliverStubs(CPrinterCombo& printer, const std::string& file, const char* subject);
