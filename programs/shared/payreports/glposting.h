#pragma once
// G/L POSTING FILE: the payroll's GL batch "payglfl" (summary and complete) and its detail
// "payglfld" (detailed, narrowed by the GL limits); the GL batch loader and the GL account
// master unpacker that the GL update uses too.

#include "payreportfiles.h"

#include <array>
#include <string>
#include <vector>

inline constexpr int kGlLimitCount = 8;

// Eight pairs of minimum and maximum texts (empty: no bound), in the order employee number,
// cheque number, batch date, debit account, credit account, product code, amount, audit number.
struct GlLimits {
    std::array<std::string, kGlLimitCount> minimum, maximum;
};

// The input type and length of limit i (0-based): 'A' 5, '@' 7, 'G' 6, 'E' 7, 'E' 7, 'A' 7, 'C' 9, 'B' 5.
char gllimits_type(int i);
int gllimits_length(int i);
const char* gllimits_title(int i);

// A detail record (68 bytes) passes every limit that is set.
bool gllimits_pass(const GlLimits& limits, const unsigned char* record);

struct GlPostingCriteria {
    char type = 'S'; // 'S' summary, 'C' complete, 'D' detailed
    std::string start, end;
    char view = 'M'; // 'M' current month, 'Y' year to date
    GlLimits limits;
};

struct GlBatchImage {
    unsigned char bytes[44];
};
// Every record of the open batch file, sorted by the bytes of the record's text (in effect the
// account) when sorted is non-zero.
std::vector<GlBatchImage> payglfl_loadRecords(CReportFlatFile& file, int sorted);

void glposting_generate(const PayReportContext& context, const GlPostingCriteria& criteria);
