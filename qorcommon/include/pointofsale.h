#pragma once
// The point-of-sale exports of libqorcommon.so: the card payment terminal request and the cash
// screen ("Payment Options"). Both records are the interface between the suite's products and
// are laid out at fixed byte offsets (4-byte packing); texts are NUL-terminated Windows-1252.
//
// The cash record ends with a callback pointer at offset 680: on 64-bit Linux it is 8 bytes, so
// the record is 688 bytes there (684 where pointers are 4 bytes).

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)

struct PaymentTerminalRequest {
    double amount;              // 0: negative asks for a refund
    double approvedAmount;      // 8: out, negative for a refund
    char source;                // 16: transaction source letter, logged
    char unused17[3];           // 17
    std::int32_t transactions;  // 20: out, at most 8
    std::int32_t mopPosition[8];          // 24: out, -1 for a transaction not approved
    double transactionAmount[8];          // 56: out, negative for a refund
    char card[8][26];                     // 120: out (masked, last four digits); for a void slot 0 is in
    char authorization[8][26];            // 328: out; for a void slot 0 is in
    std::int32_t approvedMopPosition;     // 536: out
    std::int32_t amountChangeable;        // 540: 0 locks the amount
    char invoice[16];                     // 544
    char customer[16];                    // 560
    char lastAuthorization[84];           // 576: out
    std::int32_t result;                  // 660: set to 1 when approved, else left as the caller set it
    std::int32_t refund;                  // 664: set by the window from the sign of the amount
    std::int32_t isVoid;                  // 668: not 0 asks for a void
    char terminalId[12];                  // 672: for a void the terminal to use; out the one used
};

using CashScreenCallback = void (*)(int position);

struct CashScreenRecord {
    std::int32_t tenders;        // 0: n, at most 15
    double amount[16];           // 4: tender i at 4 + 8i (index 0 unused)
    char name[16][21];           // 132
    std::int32_t notOffered[16]; // 468
    double subTotal;             // 532
    double amountDue;            // 540
    double invoiceTotal;         // 548
    double deposits;             // 556
    char unused564[8];           // 564
    double gst;                  // 572
    double pst;                  // 580
    double hst;                  // 588
    std::int32_t flags;          // 596: CashScreenFlags
    char invoiceDate[8];         // 600: MMDDYY with the letter decade; empty means today
    std::int32_t showHst;        // 608
    char invoice[16];            // 612
    char customer[16];           // 628
    char source;                 // 644
    char unused645[3];           // 645
    double totalTendered;        // 648: out
    double cashTendered;         // 656: out
    double change;               // 664: out
    double changeToReturn;       // 672: out, rounded to 5 cents when the change type is cash
    CashScreenCallback callback; // 680: called with the tender's position (flag 0x100)
};

#pragma pack(pop)

enum CashScreenFlags {
    CASHSCREEN_NOONACCOUNT = 0x1,
    CASHSCREEN_NOSUMMARY = 0x2,
    CASHSCREEN_OKCANCEL = 0x4,
    CASHSCREEN_PREVIOUSACCEPT = 0x8,
    CASHSCREEN_LOCKDATE = 0x10,
    CASHSCREEN_CLEARED = 0x20,
    CASHSCREEN_DEPOSIT = 0x40,
    CASHSCREEN_KEYPAD = 0x80,
    CASHSCREEN_CALLBACK = 0x100,
};

static_assert(offsetof(PaymentTerminalRequest, approvedAmount) == 8);
static_assert(offsetof(PaymentTerminalRequest, source) == 16);
static_assert(offsetof(PaymentTerminalRequest, transactions) == 20);
static_assert(offsetof(PaymentTerminalRequest, mopPosition) == 24);
static_assert(offsetof(PaymentTerminalRequest, transactionAmount) == 56);
static_assert(offsetof(PaymentTerminalRequest, card) == 120);
static_assert(offsetof(PaymentTerminalRequest, authorization) == 328);
static_assert(offsetof(PaymentTerminalRequest, approvedMopPosition) == 536);
static_assert(offsetof(PaymentTerminalRequest, amountChangeable) == 540);
static_assert(offsetof(PaymentTerminalRequest, invoice) == 544);
static_assert(offsetof(PaymentTerminalRequest, customer) == 560);
static_assert(offsetof(PaymentTerminalRequest, lastAuthorization) == 576);
static_assert(offsetof(PaymentTerminalRequest, result) == 660);
static_assert(offsetof(PaymentTerminalRequest, refund) == 664);
static_assert(offsetof(PaymentTerminalRequest, isVoid) == 668);
static_assert(offsetof(PaymentTerminalRequest, terminalId) == 672);
static_assert(sizeof(PaymentTerminalRequest) == 684);

static_assert(offsetof(CashScreenRecord, amount) == 4);
static_assert(offsetof(CashScreenRecord, name) == 132);
static_assert(offsetof(CashScreenRecord, notOffered) == 468);
static_assert(offsetof(CashScreenRecord, subTotal) == 532);
static_assert(offsetof(CashScreenRecord, amountDue) == 540);
static_assert(offsetof(CashScreenRecord, invoiceTotal) == 548);
static_assert(offsetof(CashScreenRecord, deposits) == 556);
static_assert(offsetof(CashScreenRecord, gst) == 572);
static_assert(offsetof(CashScreenRecord, pst) == 580);
static_assert(offsetof(CashScreenRecord, hst) == 588);
static_assert(offsetof(CashScreenRecord, flags) == 596);
static_assert(offsetof(CashScreenRecord, invoiceDate) == 600);
static_assert(offsetof(CashScreenRecord, showHst) == 608);
static_assert(offsetof(CashScreenRecord, invoice) == 612);
static_assert(offsetof(CashScreenRecord, customer) == 628);
static_assert(offsetof(CashScreenRecord, source) == 644);
static_assert(offsetof(CashScreenRecord, totalTendered) == 648);
static_assert(offsetof(CashScreenRecord, cashTendered) == 656);
static_assert(offsetof(CashScreenRecord, change) == 664);
static_assert(offsetof(CashScreenRecord, changeToReturn) == 672);
static_assert(offsetof(CashScreenRecord, callback) == 680);
static_assert(sizeof(CashScreenRecord) == 680 + sizeof(CashScreenCallback));

extern "C" {
// Takes a card payment, refund or void for one invoice in the "Payment Terminal" window; returns
// the record's result (1 approved).
__attribute__((visibility("default"))) int _paymentTerminal_request(PaymentTerminalRequest* record);
// Shows "Payment Options" for the record: 1 accepted, 2 cancelled or back (and 2 after the
// programming-error message when the flags hold neither 0x4 nor 0x8).
__attribute__((visibility("default"))) int _cashscreen_show(CashScreenRecord* record);
}
