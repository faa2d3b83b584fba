#pragma once
// The "Manual" T4 listing: one employee's slip as plain report text, written through the report
// writer into the job's print file.

#include "t4pdf.h"
#include "t4slip.h"

// header.province is the province of the client's tax-table choice.
void t4_writeListing(const T4SlipData& slip, const T4PrintHeader& header);
