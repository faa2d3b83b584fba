#pragma once
// The two ROE printouts, written as report text into the running print job: the detailed
// manual printout and the text laid out for the serialized pre-printed form.

#include "roerecord.h"

#include <string>

struct CompanyHeader;

// The company header's lines the ROE uses, trimmed.
struct RoeCompany {
    std::string name, address, city, postalCode, phone, contactName, businessNumber;
    int defaultPrinter = 0;
};
RoeCompany roe_company(const CompanyHeader& header);

// "DD  MM YY" of an MMDDYY date with the decade letter as its digit; six blanks for a text
// shorter than 5 characters.
std::string roe_formDate(const std::string& date);
// DD-Mon-YY, empty for an empty or invalid date.
std::string roe_displayDate(const std::string& date);

void roe_writeManual(const RoeRecord& record, const RoeEmployee& employee, const RoeCompany& company);
void roe_writeForm(const RoeRecord& record, const RoeEmployee& employee, const RoeCompany& company);
