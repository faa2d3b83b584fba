/*
 * Converts GL distribution lines and cheque list records between their fixed byte images and the
 * structs the writers use. The Part constants say where each field lies, and four small helpers
 * read or write text and numbers at those places. Callers must pass images of the full record
 * size, since no length is given or checked. Numbers are copied in the machine's own byte order,
 * which is why a little-endian machine is required.
 */
#include "payrunlines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the files' numbers are little-endian");

namespace {

// Where each part lies: offset and width.
struct Part {
    int at;
    int width;
};

// The line type ends at byte 58 and the posting mark starts at 60, so byte 59 belongs to no field
// and is packed as zero.
constexpr Part kParty{0, 6}, kReference{6, 11}, kDate{17, 7}, kDebit{24, 8}, kCredit{32, 8}, kProduct{40, 8},
    kAmount{48, 8}, kSubType{56, 2}, kLineType{58, 1}, kPostingMark{60, 4}, kAudit{64, 4};
static_assert(kAudit.at + kAudit.width == kGlDetailLineSize);

// The date fills bytes 24 to 30 and the status follows at 31, with no room between them for a
// terminator beyond the date's own width.
constexpr Part kCheque{0, 8}, kEmployee{8, 8}, kChequeAmount{16, 8}, kChequeDate{24, 7},
    kStatus{kChequeListStatusAt, 1}, kBank{32, 8};
static_assert(kBank.at + kBank.width == kChequeListRecordSize);

// Stops at the first null or at the field's width, so a field filled to its last byte does not run
// on into the next one.
std::string text(const unsigned char* image, Part p) {
    const char* at = reinterpret_cast<const char*>(image + p.at);
    return std::string(at, strnlen(at, static_cast<size_t>(p.width)));
}
// Keeps the last byte as a null: the 11-byte reference takes at most 10 characters and longer text
// is cut. Fields that may use their full width are copied directly by the pack functions instead.
void putText(unsigned char* image, Part p, const std::string& t) {
    std::memset(image + p.at, 0, static_cast<size_t>(p.width));
    std::memcpy(image + p.at, t.data(), std::min(t.size(), static_cast<size_t>(p.width - 1)));
}
// Copied with memcpy because the image need not be aligned for T. The size of T must equal the
// part's width, which is not checked.
template <typename T> T number(const unsigned char* image, Part p) {
    T v{};
    std::memcpy(&v, image + p.at, sizeof v);
    return v;
}
// Callers name T explicitly, because it decides how many bytes are written; an int sub type left
// to deduction would put 4 bytes into a 2-byte field.
template <typename T> void putNumber(unsigned char* image, Part p, T v) {
    std::memcpy(image + p.at, &v, sizeof v);
}

} // namespace

GlDetailLine gldetail_unpack(const unsigned char* image) {
    GlDetailLine l;
    l.party = text(image, kParty);
    l.reference = text(image, kReference);
    l.date = text(image, kDate);
    l.debitAccount = text(image, kDebit);
    l.creditAccount = text(image, kCredit);
    l.productText = text(image, kProduct);
    l.amountCents = number<double>(image, kAmount);
    l.subType = number<int16_t>(image, kSubType);
    l.lineType = image[kLineType.at];
    l.postingMark = number<int32_t>(image, kPostingMark);
    l.auditNumber = number<int32_t>(image, kAudit);
    return l;
}

void gldetail_pack(const GlDetailLine& l, unsigned char* image) {
    // Clearing first leaves zeros in the unused byte and after short texts, so equal lines give
    // equal images.
    std::memset(image, 0, kGlDetailLineSize);
    // A six-digit employee number fills its field; the cheque number follows at once.
    std::memcpy(image + kParty.at, l.party.data(), std::min(l.party.size(), static_cast<size_t>(kParty.width)));
    putText(image, kReference, l.reference);
    putText(image, kDate, l.date);
    putText(image, kDebit, l.debitAccount);
    putText(image, kCredit, l.creditAccount);
    putText(image, kProduct, l.productText);
    putNumber<double>(image, kAmount, l.amountCents);
    putNumber<int16_t>(image, kSubType, static_cast<int16_t>(l.subType));
    // Only the low byte is kept, so a line type has to lie between 0 and 255 to come back
    // unchanged.
    image[kLineType.at] = static_cast<unsigned char>(l.lineType);
    putNumber<int32_t>(image, kPostingMark, l.postingMark);
    putNumber<int32_t>(image, kAudit, l.auditNumber);
}

ChequeListRecord chequelist_unpack(const unsigned char* image) {
    ChequeListRecord r;
    r.chequeNumber = text(image, kCheque);
    r.employee = text(image, kEmployee);
    r.amount = number<double>(image, kChequeAmount);
    r.date = text(image, kChequeDate);
    r.status = static_cast<char>(image[kStatus.at]);
    r.bankAccount = text(image, kBank);
    return r;
}

// The inverse of chequelist_unpack for texts that fit their fields; the date may use all 7 bytes,
// since reading stops at that width.
void chequelist_pack(const ChequeListRecord& r, unsigned char* image) {
    std::memset(image, 0, kChequeListRecordSize);
    putText(image, kCheque, r.chequeNumber);
    putText(image, kEmployee, r.employee);
    putNumber<double>(image, kChequeAmount, r.amount);
    // The date's text runs up to the status character.
    std::memcpy(image + kChequeDate.at, r.date.data(),
                std::min(r.date.size(), static_cast<size_t>(kChequeDate.width)));
    image[kStatus.at] = static_cast<unsigned char>(r.status);
    putText(image, kBank, r.bankAccount);
}
