#pragma once
// PAYROLL INPUT REGISTER: the pending pay transactions of "paytp", line by line, with each
// employee's hours, gross and deductions and control totals.

#include "payreportfiles.h"

#include <string>

void inputRegister_generate(const PayReportContext& context, const std::string& heading);
