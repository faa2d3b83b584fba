/*
 * Converts payment summaries, costing lines and GL batch records to and from fixed byte images,
 * and keeps the six output files of a run with their counters. The Part tables give the place of
 * the fields, and the pack and unpack functions share them, so a changed offset changes both
 * directions. CPayRunFiles moves finished images by record number and does not look inside them.
 * Its counts are held in memory from Open on, rise with Append and reach the files through
 * WriteCounters, which Close calls and Abandon leaves out.
 */
#include "payrunfiles.h"

#include "numtext.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Numbers are copied byte for byte between memory and image, without any swapping.
static_assert(std::endian::native == std::endian::little, "the files' numbers are little-endian");

namespace {

// Offset and width in bytes. The text helpers use both; for numbers the offset is used and the
// size comes from the type.
struct Part {
    int at;
    int width;
};

// "paysumtx" and "paysumty".
constexpr Part kSumEmployee{0, 6}, kSumDate{6, 7}, kSumDepartment{13, 3}, kSumCheque{16, 4}, kSumHours{28, 144},
    kSumWages{180, 144}, kSumVacationPaid{324, 8}, kSumVacationWithheld{332, 8}, kSumGross{340, 8}, kSumNet{348, 8},
    kSumAdvance{356, 8}, kSumCppEarnings{364, 8}, kSumCommissions{372, 8}, kSumBonus{380, 8}, kSumTax{388, 8},
    kSumCpp{396, 8}, kSumEi{404, 8}, kSumInsurableEarnings{412, 8}, kSumInsurableHours{420, 8},
    kSumDeductions{436, 192}, kSumDeposit{628, 1};
// The flag takes one byte at 628 and three unused bytes follow, which gives 632.
static_assert(kSumDeposit.at + 4 == kPaySummaryRecordSize);

// "paysumc".
constexpr Part kCostEmployee{0, 6}, kCostDate{6, 7}, kCostDepartment{13, 3}, kCostJob{16, 4}, kCostHours{20, 8},
    kCostAmount{28, 8}, kCostSummary{36, 4}, kCostKind{40, 4};
static_assert(kCostKind.at + kCostKind.width == kCostLineRecordSize);

// "payglfl".
constexpr Part kBatchAccount{0, 8}, kBatchAmount{8, 8}, kBatchDate{16, 8}, kBatchKind{24, 2}, kBatchCount{28, 4},
    kBatchMark{40, 1};
// One byte at 40 and three unused bytes make 44, as in the payment summary.
static_assert(kBatchMark.at + 4 == kGlBatchRecordSize);

// A field may fill its whole width without a closing zero, as a six-character employee number
// does. The bounded length keeps the read from running on into the next field.
std::string text(const unsigned char* image, Part p) {
    const char* at = reinterpret_cast<const char*>(image + p.at);
    return std::string(at, strnlen(at, static_cast<size_t>(p.width)));
}
// The last byte stays zero, so a field holds one character less than its width and longer text is
// cut without notice: the three-byte department keeps two characters, the seven-byte date just
// fits MMDDYY.
void putText(unsigned char* image, Part p, const std::string& t) {
    std::memset(image + p.at, 0, static_cast<size_t>(p.width));
    std::memcpy(image + p.at, t.data(), std::min(t.size(), static_cast<size_t>(p.width - 1)));
}
// The employee number fills its six bytes; the cheque date's field follows at once.
void putEmployee(unsigned char* image, Part p, const std::string& t) {
    std::memset(image + p.at, 0, static_cast<size_t>(p.width));
    std::memcpy(image + p.at, t.data(), std::min(t.size(), static_cast<size_t>(p.width)));
}
// Copying instead of casting the pointer keeps this valid for an image at any alignment.
template <typename T> T number(const unsigned char* image, int at) {
    T v{};
    std::memcpy(&v, image + at, sizeof v);
    return v;
}
// Callers name the type explicitly because it sets how many bytes are written: an int passed as
// int16_t takes two bytes, as double eight.
template <typename T> void putNumber(unsigned char* image, int at, T v) {
    std::memcpy(image + at, &v, sizeof v);
}

struct FileDef {
    const char* base;
    int recordSize;
    int counterLines; // written back: 2 for the count and a second number
};
// Indexed by CPayRunFiles::File, so the rows must stay in the order of that enum.
constexpr FileDef kFiles[CPayRunFiles::FileCount] = {
    {"paysumtx", kPaySummaryRecordSize, 2}, {"paysumty", kPaySummaryRecordSize, 1},
    {"paysumc", kCostLineRecordSize, 1},    {"paychl", kChequeListRecordSize, 1},
    {"payglfl", kGlBatchRecordSize, 1},     {"payglfld", kGlDetailLineSize, 2},
};

} // namespace

// The image must have room for kPaySummaryRecordSize bytes. Clearing it first leaves zeros in the
// stretches no field covers, bytes 20 to 27, 172 to 179 and 428 to 435.
void paysummary_pack(const PaySummaryRecord& r, unsigned char* image) {
    std::memset(image, 0, kPaySummaryRecordSize);
    putEmployee(image, kSumEmployee, r.employee);
    putText(image, kSumDate, r.chequeDate);
    putText(image, kSumDepartment, r.department);
    putNumber<int32_t>(image, kSumCheque.at, r.chequeNumber);
    for (int i = 0; i < 18; ++i) {
        // Eight bytes apart: hours[0] lies at 28 and hours[17] at 28 + 136 = 164, ending just
        // before byte 172.
        putNumber<double>(image, kSumHours.at + 8 * i, r.hours[static_cast<size_t>(i)]);
        putNumber<double>(image, kSumWages.at + 8 * i, r.wages[static_cast<size_t>(i)]);
    }
    const std::pair<Part, double> amounts[] = {
        {kSumVacationPaid, r.vacationPaid}, {kSumVacationWithheld, r.vacationWithheld}, {kSumGross, r.gross},
        {kSumNet, r.net}, {kSumAdvance, r.advance}, {kSumCppEarnings, r.cppEarnings},
        {kSumCommissions, r.commissions}, {kSumBonus, r.bonus}, {kSumTax, r.incomeTax}, {kSumCpp, r.cpp},
        {kSumEi, r.ei}, {kSumInsurableEarnings, r.insurableEarnings}, {kSumInsurableHours, r.insurableHours},
    };
    for (const auto& [part, value] : amounts)
        putNumber<double>(image, part.at, value);
    for (int i = 0; i < 24; ++i)
        putNumber<double>(image, kSumDeductions.at + 8 * i, r.deductions[static_cast<size_t>(i)]);
    image[kSumDeposit.at] = r.deposit ? 'Y' : 'N';
}

PaySummaryRecord paysummary_unpack(const unsigned char* image) {
    PaySummaryRecord r;
    r.employee = text(image, kSumEmployee);
    r.chequeDate = text(image, kSumDate);
    r.department = text(image, kSumDepartment);
    r.chequeNumber = number<int32_t>(image, kSumCheque.at);
    for (int i = 0; i < 18; ++i) {
        r.hours[static_cast<size_t>(i)] = number<double>(image, kSumHours.at + 8 * i);
        r.wages[static_cast<size_t>(i)] = number<double>(image, kSumWages.at + 8 * i);
    }
    // The same pairs as in paysummary_pack, with pointers into r in place of values. A field added
    // to one list must be added to the other, or it is lost on the way to or from the file.
    std::pair<Part, double*> amounts[] = {
        {kSumVacationPaid, &r.vacationPaid}, {kSumVacationWithheld, &r.vacationWithheld}, {kSumGross, &r.gross},
        {kSumNet, &r.net}, {kSumAdvance, &r.advance}, {kSumCppEarnings, &r.cppEarnings},
        {kSumCommissions, &r.commissions}, {kSumBonus, &r.bonus}, {kSumTax, &r.incomeTax}, {kSumCpp, &r.cpp},
        {kSumEi, &r.ei}, {kSumInsurableEarnings, &r.insurableEarnings}, {kSumInsurableHours, &r.insurableHours},
    };
    for (auto& [part, value] : amounts)
        *value = number<double>(image, part.at);
    for (int i = 0; i < 24; ++i)
        r.deductions[static_cast<size_t>(i)] = number<double>(image, kSumDeductions.at + 8 * i);
    // Anything but 'Y' reads as no deposit, a zero byte included.
    r.deposit = image[kSumDeposit.at] == 'Y';
    return r;
}

// The image must hold kCostLineRecordSize bytes. The fields follow one another without gaps, so a
// wider field would move those behind it and change the file's layout.
void costline_pack(const CostLineRecord& r, unsigned char* image) {
    std::memset(image, 0, kCostLineRecordSize);
    putEmployee(image, kCostEmployee, r.employee);
    putText(image, kCostDate, r.chequeDate);
    putText(image, kCostDepartment, r.department);
    putNumber<int32_t>(image, kCostJob.at, r.job);
    putNumber<double>(image, kCostHours.at, r.hours);
    putNumber<double>(image, kCostAmount.at, r.amount);
    putNumber<int32_t>(image, kCostSummary.at, r.summaryRecord);
    putNumber<int32_t>(image, kCostKind.at, r.kind);
}

CostLineRecord costline_unpack(const unsigned char* image) {
    CostLineRecord r;
    r.employee = text(image, kCostEmployee);
    r.chequeDate = text(image, kCostDate);
    r.department = text(image, kCostDepartment);
    r.job = number<int32_t>(image, kCostJob.at);
    r.hours = number<double>(image, kCostHours.at);
    r.amount = number<double>(image, kCostAmount.at);
    r.summaryRecord = number<int32_t>(image, kCostSummary.at);
    r.kind = number<int32_t>(image, kCostKind.at);
    return r;
}

void glbatch_pack(const GlBatchRecord& r, unsigned char* image) {
    std::memset(image, 0, kGlBatchRecordSize);
    putText(image, kBatchAccount, r.account);
    // Rounding happens on the way into the image, so reading a record back gives the rounded
    // amount, not necessarily the one handed in.
    putNumber<double>(image, kBatchAmount.at, num_roundCents(r.amountCents));
    putText(image, kBatchDate, r.date);
    // The kind is narrowed to two bytes and must fit in an int16_t; bytes 26 and 27 stay zero.
    putNumber<int16_t>(image, kBatchKind.at, static_cast<int16_t>(r.kind));
    putNumber<int32_t>(image, kBatchCount.at, r.summaryCount);
    // Written on every record whatever its kind; glbatch_unpack does not return it.
    image[kBatchMark.at] = 9;
}

GlBatchRecord glbatch_unpack(const unsigned char* image) {
    GlBatchRecord r;
    r.account = text(image, kBatchAccount);
    r.amountCents = number<double>(image, kBatchAmount.at);
    r.date = text(image, kBatchDate);
    r.kind = number<int16_t>(image, kBatchKind.at);
    r.summaryCount = number<int32_t>(image, kBatchCount.at);
    return r;
}

std::string CPayRunFiles::FileName(File file, const std::string& client) {
    return std::string(kFiles[file].base) + "." + client;
}

int CPayRunFiles::RecordSize(File file) {
    return kFiles[file].recordSize;
}

// Works in two passes: the first looks for the files that must exist, the second opens all six and
// reads their counters. A refusal leaves the object closed with m_problem set.
CPayRunFiles::OpenResult CPayRunFiles::Open(const std::string& dataFolder, const std::string& client) {
    Close();
    m_problem.clear();
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // Only the GL detail is made by the run; the others come with the client, and a run without
    // one of them would post half a payment.
    for (int f = 0; f < GlDetail; ++f) {
        // GlDetail is the last file in the enum, so this loop covers the five before it.
        std::string path = folder + FileName(static_cast<File>(f), client);
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) {
            m_problem = "Could not open " + path + ", Contact Tessaly Data";
            return Missing;
        }
    }
    for (int f = 0; f < FileCount; ++f) {
        File file = static_cast<File>(f);
        std::string path = folder + FileName(file, client);
        // The last argument is the header for a new file, a count and a second number of zero.
        CFlatRecordFile::OpenResult r = m_files[f].open(path, kFiles[f].recordSize, "0\n0\n");
        if (r != CFlatRecordFile::Opened) {
            m_problem = r == CFlatRecordFile::Locked
                            ? (file == ChequeList ? std::string("Another user is processing payments")
                                                  : path + " is in use by another program")
                            : "Could not open " + path + ", Contact Tessaly Data";
            // m_open is not set yet, so Close would skip the files opened so far. They are closed
            // here directly, and no counters are written.
            for (auto& open : m_files)
                open.close();
            return r == CFlatRecordFile::Locked ? Busy : CannotOpen;
        }
        std::vector<long> counters = m_files[f].readHeader(2);
        // The count is also the number of the last record, which Append continues from.
        m_count[f] = counters[0];
        if (file == SummaryMonth)
            m_nextCheque = counters[1];
        if (file == GlDetail)
            m_glSecond = counters[1];
    }
    m_open = true;
    return Opened;
}

bool CPayRunFiles::Append(File file, const unsigned char* record) {
    if (!m_open)
        return false;
    // Slot 0 holds the counters, so records start at 1. With a count of 4 the new record gets
    // number 5 and, at 44 bytes a record, lies at byte 220.
    long n = m_count[file] + 1;
    if (!m_files[file].writeSlot(static_cast<int>(n), record))
        return false;
    // Raised after the write has succeeded, so a failed append leaves the count as it was and the
    // next one uses the same slot.
    m_count[file] = n;
    return true;
}

// Record numbers run from 1 to the count. Slot 0 is refused, which keeps the counters from being
// taken for a record.
bool CPayRunFiles::Read(File file, long n, unsigned char* record) {
    return m_open && n >= 1 && n <= m_count[file] && m_files[file].readSlot(static_cast<int>(n), record);
}

// Can't lengthen the file: a number above the count is refused, and new records have to go through
// Append.
bool CPayRunFiles::Rewrite(File file, long n, const unsigned char* record) {
    return m_open && n >= 1 && n <= m_count[file] && m_files[file].writeSlot(static_cast<int>(n), record);
}

bool CPayRunFiles::WriteCounters() {
    if (!m_open)
        return false;
    bool good = true;
    for (int f = 0; f < FileCount; ++f) {
        char counters[64];
        long second = f == SummaryMonth ? m_nextCheque : m_glSecond;
        if (kFiles[f].counterLines == 2)
            std::snprintf(counters, sizeof counters, "%ld\n%ld\n", m_count[f], second);
        else
            std::snprintf(counters, sizeof counters, "%ld\n", m_count[f]);
        // The write stands left of the && so that it still runs after an earlier file has failed;
        // one failure makes the whole result false.
        good = m_files[f].writeHeader(counters) && good;
    }
    return good;
}

// False means that a counter line was not written; the files are closed even so. Closing when
// nothing is open counts as success.
bool CPayRunFiles::Close() {
    if (!m_open)
        return true;
    bool good = WriteCounters();
    for (auto& file : m_files)
        file.close();
    m_open = false;
    return good;
}

// The counts in memory keep their values, but Append, Read and Rewrite refuse until the next Open
// reads them anew.
void CPayRunFiles::Abandon() {
    for (auto& file : m_files)
        file.close();
    m_open = false;
}
