#pragma once
// The ROE Web bulk file: one Record of Employment per file, UTF-8 XML, every value escaped and
// cut to the length the bulk schema allows.

#include "roeprint.h"
#include "roerecord.h"

#include <string>

// Why the record cannot be written, naming the field: every value the file holds checked
// against the bulk schema's rule for it (the names and addresses are cut to their lengths);
// empty when it can.
std::string roe_xmlRefusal(const RoeRecord& record, const RoeCompany& company, const RoeContact& contact);
// The file's text.
std::string roe_xmlText(const RoeRecord& record, const RoeEmployee& employee, const RoeCompany& company,
                        const RoeContact& contact);
// "<data folder>ExportROE.<number without leading zeros>.BLK" and its bare name.
std::string roe_xmlFileName(const RoeEmployee& employee);
std::string roe_xmlPath(const RoeEmployee& employee);
// Writes the text as the file at path (0600), through a new file renamed into place; false when
// it cannot be made whole.
bool roe_writeXmlFile(const std::string& path, const std::string& text);
