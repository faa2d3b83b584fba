#pragma once
// PAYROLL CHEQUE REGISTER: the cheque list "paychl", all cheques or those of one status, with
// the totals by status.

#include "payreportfiles.h"

#include <string>

struct ChequeListCriteria {
    int status = 0;    // the page's code: 0 all, 1 cashed, 2 outstanding, 3 cancelled
    std::string start; // MMDDYY, empty: no bound
    std::string end;
};

void chequeRegister_generate(const PayReportContext& context, const ChequeListCriteria& criteria);
