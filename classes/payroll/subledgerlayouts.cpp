/*
 * Describes ten record layouts of the receivables, payables and inventory files, with the indexes
 * on each. Every layout is built at compile time in the same steps: a field list, a check of its
 * total width against the record length, a pointer to the field definitions, and a key list whose
 * segments name fields by number. The FieldTable constants at the end join these pieces and are
 * what other code uses. Field order, widths and key lengths describe data on disk, so changing one
 * means converting the existing files.
 */
#include "subledgerlayouts.h"

#include "fieldlayout.h"

namespace {

// Fields are numbered from 1 in the order of the add calls, and each starts where the one before
// it ends. Inserting a field therefore moves all later ones and the key segments that point to
// them; new data has to come out of the reserved fields at the end.
constexpr auto kArLiveFields = [] {
    layout::Fields<26> f;
    f.add(5, 'A', "Customer Number");
    f.add(7, '@', "Invoice Number");
    f.add(6, 'G', "Transaction Date");
    f.add(12, 'C', "Transaction Amount");
    f.add(1, '@', "Source");
    f.add(2, '@', "Payment Method");
    f.add(7, '@', "Order Number");
    f.add(8, 'C', "Service Charge");
    f.add(2, '@', "Salesperson");
    f.add(2, '@', "Territory");
    f.add(1, '@', "Transaction Type");
    f.add(8, 'C', "Discount Amount");
    f.add(15, '@', "User Reference");
    f.add(6, '@', "Payment Audit");
    f.add(4, '@', "GL Audit Number");
    f.add(2, '@', "GL Fisal Period");
    f.add(2, '@', "GL Fiscal Year");
    f.add(20, '@', "AR Comment");
    f.add(6, '@', "System Date");
    f.add(6, '@', "ID Number");
    f.add(1, '@', "Current Month");
    f.add(1, '@', "Current Year");
    f.add(5, '@', "Doctor ID");
    f.add(15, '@', "Reserved 1");
    f.add(20, '@', "Reserved 2");
    f.add(20, '@', "Reserved 3");
    return f;
}();
// Stops the build when the 26 widths, 184 bytes here, no longer make up the record length. It
// cannot notice two fields changing places or one growing by what another loses.
static_assert(layout::widthOf(kArLiveFields.defs.data(), 26) == kArLiveLength);
constexpr const FieldDef* AL = kArLiveFields.defs.data();
// Entry 0 is a placeholder, so real keys count from 1. The unique key is exactly its segments, 6 +
// 6 = 12. A key with duplicates is four bytes longer, 5 + 7 + 4 = 16, because c-tree adds the
// record's position to tell equal keys apart. The other key lists here follow the same sum.
constexpr KeyDef kArLiveKeys[] = {
    layout::unusedKeyZero(),
    layout::key(12, KeyUnique, "arlivkey", {layout::segment(AL, ARL_SYSTEM_DATE), layout::segment(AL, ARL_ID)}),
    layout::key(16, KeyDuplicates, "arlivcik", {layout::segment(AL, ARL_CUSTOMER), layout::segment(AL, ARL_INVOICE)}),
};

// The widths add up to 210. The first six fields match those of the layout above in width and
// order; from the seventh on the two differ, so a field number of one must not be used with the
// other.
constexpr auto kArCashFields = [] {
    layout::Fields<24> f;
    f.add(5, 'A', "Customer Number");
    f.add(7, '@', "Invoice Number");
    f.add(6, 'G', "Transaction Date");
    f.add(12, 'C', "Transaction Amount");
    f.add(1, '@', "Source");
    f.add(2, '@', "Payment Method");
    f.add(6, 'G', "Deposit Date");
    f.add(6, '@', "Deposit Audit Number");
    f.add(6, '@', "Payment Audit Number");
    f.add(25, '@', "User Reference");
    f.add(4, '@', "GL Audit Number");
    f.add(2, '@', "GL Fiscal Period");
    f.add(2, '@', "GL Fiscal Year");
    f.add(7, 'E', "Bank GL Account");
    f.add(3, '@', "Client Number");
    f.add(25, '@', "Username");
    f.add(2, '@', "Salesperson");
    f.add(6, '@', "System Date");
    f.add(6, '@', "ID Number");
    f.add(1, '@', "Current Month");
    f.add(1, '@', "Current Year");
    f.add(25, '@', "Reserved 1");
    f.add(25, '@', "Reserved 2");
    f.add(25, '@', "Reserved 3");
    return f;
}();
static_assert(layout::widthOf(kArCashFields.defs.data(), 24) == kArCashLength);
constexpr const FieldDef* AC = kArCashFields.defs.data();
// The deposit and transaction dates go in whole, so these two indexes sort by the date's text as
// it is stored. The vendor date key further down puts the year first instead; a range search has
// to build its key in the form its own index uses.
constexpr KeyDef kArCashKeys[] = {
    layout::unusedKeyZero(),
    layout::key(12, KeyUnique, "arlicasi", {layout::segment(AC, ARC_SYSTEM_DATE), layout::segment(AC, ARC_ID)}),
    layout::key(16, KeyDuplicates, "arlicasc", {layout::segment(AC, ARC_CUSTOMER), layout::segment(AC, ARC_INVOICE)}),
    layout::key(16, KeyDuplicates, "arlicasd",
                {layout::segment(AC, ARC_DEPOSIT_DATE), layout::segment(AC, ARC_DEPOSIT_AUDIT)}),
    layout::key(17, KeyDuplicates, "arlicadi", {layout::segment(AC, ARC_DATE), layout::segment(AC, ARC_INVOICE)}),
};

// The widths add up to 265. Vendor and invoice appear twice, as the main pair at the front and as
// a source pair near the end; the keys use only the front pair.
constexpr auto kApLiveFields = [] {
    layout::Fields<29> f;
    f.add(5, 'A', "Vendor Number");
    f.add(15, '@', "Invoice Number");
    f.add(15, '@', "Original Invoice Number");
    f.add(6, 'G', "Transaction Date");
    f.add(12, 'C', "Transaction Amount");
    f.add(1, '@', "Transaction Source");
    f.add(1, '@', "Transaction Type");
    f.add(2, '@', "Payment Method");
    f.add(6, 'G', "Cheque Date");
    f.add(7, '@', "Cheque Number");
    f.add(10, 'A', "PO Number");
    f.add(10, 'C', "Discount Amount");
    f.add(25, '@', "Comment");
    f.add(3, '@', "Client Number");
    f.add(3, '@', "Country");
    f.add(1, '@', "Current Month");
    f.add(1, '@', "Current Year");
    f.add(7, 'E', "GL Account");
    f.add(4, '@', "GL Audit Number");
    f.add(2, '@', "GL Fiscal Period");
    f.add(2, '@', "GL Fiscal Year");
    f.add(30, '@', "Computer Name");
    f.add(30, '@', "User Name");
    f.add(5, '@', "System Time");
    f.add(6, '@', "System Date");
    f.add(6, '@', "ID Number");
    f.add(5, 'A', "Source Vendor");
    f.add(15, '@', "Source Invoice");
    f.add(30, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kApLiveFields.defs.data(), 29) == kApLiveLength);
constexpr const FieldDef* PL = kApLiveFields.defs.data();
// The vendor and date key splits the six-byte date in two and puts the year ahead of month and
// day, so that one vendor's entries sort by year first: 5 + 6 + 4 = 15. The cheque key has the
// same shape with the seven-byte cheque number, 5 + 7 + 4 = 16.
constexpr KeyDef kApLiveKeys[] = {
    layout::unusedKeyZero(),
    layout::key(12, KeyUnique, "aplive_dateID", {layout::segment(PL, APL_SYSTEM_DATE), layout::segment(PL, APL_ID)}),
    layout::key(24, KeyDuplicates, "aplive_vendInvoice",
                {layout::segment(PL, APL_VENDOR), layout::segment(PL, APL_INVOICE)}),
    layout::key(15, KeyDuplicates, "aplive_vendDate",
                {layout::segment(PL, APL_VENDOR), layout::dateYear(PL, APL_DATE), layout::dateMonthDay(PL, APL_DATE)}),
    layout::key(16, KeyDuplicates, "aplive_vendCheque",
                {layout::segment(PL, APL_VENDOR), layout::segment(PL, APL_CHEQUE)}),
};

// Shared by three layouts below, where each name becomes a field of 12 bytes, 72 for the six.
// Adding, removing or reordering a name changes all three records at once.
constexpr const char* kSixTotals[] = {"Total Material Cost", "Total Labour Cost", "Total Other Cost",
                                      "Total Material",      "Total Labour",      "Total Other"};

// Nine fields of 105 bytes come before the six totals, which take 105 to 176; the fields after
// them reach 209, and 721 reserved bytes fill the record to 930.
constexpr auto kInvLiveFields = [] {
    layout::Fields<27> f;
    f.add(7, '@', "Invoice Number");
    f.add(6, 'G', "Invoice Date");
    f.add(5, 'A', "Invoice Customer");
    f.add(25, '@', "Invoice Name 1");
    f.add(5, 'A', "Order Customer");
    f.add(25, '@', "Order Name 1");
    f.add(5, 'A', "Ship To Customer");
    f.add(25, '@', "Ship To Name 1");
    f.add(2, '@', "Salesperson");
    // Adds fields 10 to 15, so the one after the loop is number 16.
    for (const char* name : kSixTotals)
        f.add(12, 'C', name);
    f.add(1, '@', "Current Month");
    f.add(1, '@', "Current Year");
    f.add(7, 'E', "GL Account");
    f.add(4, '@', "GL Audit Number");
    f.add(2, '@', "GL Fiscal Period");
    f.add(2, '@', "GL Fiscal Year");
    f.add(6, '@', "System Date");
    f.add(6, '@', "ID Number");
    f.add(1, '@', "Invoice Billing Type");
    f.add(1, '@', "Commission Approved");
    f.add(1, '@', "Paid Current Month");
    f.add(721, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kInvLiveFields.defs.data(), 27) == kInvLiveLength);
constexpr const FieldDef* IL = kInvLiveFields.defs.data();
// Six keys. The single-field ones are the segment plus four bytes: invoice 7 + 4 = 11, customer 5
// + 4 = 9, audit number 4 + 4 = 8. The customer and date key also begins with the customer, but
// orders that customer's invoices by year, then month and day.
constexpr KeyDef kInvLiveKeys[] = {
    layout::unusedKeyZero(),
    layout::key(12, KeyUnique, "invlive_dateID", {layout::segment(IL, IVL_SYSTEM_DATE), layout::segment(IL, IVL_ID)}),
    layout::key(11, KeyDuplicates, "invlive_invoice", {layout::segment(IL, IVL_INVOICE)}),
    layout::key(9, KeyDuplicates, "invlive_iCust", {layout::segment(IL, IVL_CUSTOMER)}),
    layout::key(9, KeyDuplicates, "invlive_oCust", {layout::segment(IL, IVL_ORDER_CUSTOMER)}),
    layout::key(15, KeyDuplicates, "invlive_custDate",
                {layout::segment(IL, IVL_CUSTOMER), layout::dateYear(IL, IVL_DATE), layout::dateMonthDay(IL, IVL_DATE)}),
    layout::key(8, KeyDuplicates, "invlive_audit", {layout::segment(IL, IVL_GL_AUDIT)}),
};

// The widths add up to 188. The part number is the seventh field, at offset 69 - 15 = 54, yet it
// leads the first key: segments may come from anywhere in the record and in any order.
constexpr auto kStockCountFields = [] {
    layout::Fields<23> f;
    f.add(10, 'C', "Original");
    f.add(10, 'C', "Counted");
    f.add(6, 'G', "Date");
    f.add(15, '@', "Comment");
    f.add(1, '@', "Type");
    f.add(12, 'C', "Price");
    f.add(15, 'A', "Part Number");
    f.add(5, '@', "Audit Number");
    f.add(1, '@', "Current Month");
    f.add(1, '@', "Current Year");
    f.add(10, 'C', "Difference");
    f.add(2, '@', "GL Fiscal Period");
    f.add(2, '@', "GL Fiscal Year");
    f.add(30, '@', "User Name");
    f.add(5, '@', "System Time");
    f.add(6, '@', "System Date");
    f.add(7, '@', "System ID");
    f.add(7, '@', "Transfer ID");
    f.add(1, '@', "Prior Year");
    f.add(15, 'A', "Production Item");
    f.add(1, '@', "Entry Type");
    f.add(1, '@', "Reason");
    f.add(25, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kStockCountFields.defs.data(), 23) == kStockCountLength);
constexpr const FieldDef* SC = kStockCountFields.defs.data();
// The part's counts sort by year, then month and day: 15 + 6 + 4 = 25. The seven-byte system ID is
// unique by itself, so its key needs no second segment, unlike the date and ID pairs above.
constexpr KeyDef kStockCountKeys[] = {
    layout::unusedKeyZero(),
    layout::key(25, KeyDuplicates, "invstidx",
                {layout::segment(SC, STC_PART), layout::dateYear(SC, STC_DATE), layout::dateMonthDay(SC, STC_DATE)}),
    layout::key(7, KeyUnique, "invstmdx", {layout::segment(SC, STC_SYSTEM_ID)}),
    layout::key(9, KeyDuplicates, "invstaud", {layout::segment(SC, STC_AUDIT)}),
};

// The widths add up to 203, of which the last 93 are reserved.
constexpr auto kRecvHeadFields = [] {
    layout::Fields<19> f;
    f.add(5, 'A', "Vendor");
    f.add(1, '@', "Type");
    f.add(10, '@', "ID");
    f.add(1, '@', "Status");
    f.add(6, 'G', "Date");
    f.add(6, 'G', "Due Date");
    f.add(1, '@', "Current");
    f.add(6, '@', "Discount");
    f.add(1, '@', "Discount Type");
    f.add(12, '@', "Discount Amount");
    f.add(6, '@', "Exchange Rate");
    f.add(1, '@', "Bill To Flag");
    f.add(5, 'A', "Bill Vendor");
    f.add(10, '@', "Bill Invoice");
    f.add(12, 'C', "Total Value");
    f.add(1, '@', "Labour Flag");
    f.add(1, '@', "Source Flag");
    f.add(25, '@', "Comment");
    f.add(93, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kRecvHeadFields.defs.data(), 19) == kRecvHeadLength);
constexpr const FieldDef* RH = kRecvHeadFields.defs.data();
// Vendor, type and ID together identify a record, 5 + 1 + 10 = 16, so the same ID may occur under
// another vendor or type. The other two keys put the one-byte flags ahead of the date: fixing the
// flags leaves a run sorted by year, month and day. They come to 5 + 1 + 1 + 6 + 4 = 17 and 1 + 1
// + 1 + 6 + 4 = 13.
constexpr KeyDef kRecvHeadKeys[] = {
    layout::unusedKeyZero(),
    layout::key(16, KeyUnique, "invrecvHead_vendTypeID",
                {layout::segment(RH, RCH_VENDOR), layout::segment(RH, RCH_TYPE), layout::segment(RH, RCH_ID)}),
    layout::key(17, KeyDuplicates, "invrecvHead_vendTypeStatusDate",
                {layout::segment(RH, RCH_VENDOR), layout::segment(RH, RCH_TYPE), layout::segment(RH, RCH_STATUS),
                 layout::dateYear(RH, RCH_DATE), layout::dateMonthDay(RH, RCH_DATE)}),
    layout::key(13, KeyDuplicates, "invrecvHead_typeStatusCurrDate",
                {layout::segment(RH, RCH_TYPE), layout::segment(RH, RCH_STATUS), layout::segment(RH, RCH_CURRENT),
                 layout::dateYear(RH, RCH_DATE), layout::dateMonthDay(RH, RCH_DATE)}),
};

// Fourteen bytes of ID, client and date, then twelve amounts of 12 bytes, 144 in all, and 100
// reserved: 258.
constexpr auto kLiveSummaryFields = [] {
    layout::Fields<16> f;
    f.add(5, '@', "ID");
    f.add(3, '@', "Client Number");
    f.add(6, 'G', "Date");
    for (const char* name : kSixTotals)
        f.add(12, 'C', name);
    // The exempt amounts follow the same order as kSixTotals, so each lies 72 bytes, or six field
    // numbers, after its plain counterpart. Keep both lists in step.
    for (const char* name : {"Exempt Material Cost", "Exempt Labour Cost", "Exempt Other Cost", "Exempt Material",
                             "Exempt Labour", "Exempt Other"})
        f.add(12, 'C', name);
    f.add(100, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kLiveSummaryFields.defs.data(), 16) == kLiveSummaryLength);
constexpr const FieldDef* LS = kLiveSummaryFields.defs.data();
// The ID key is of the automatic number kind. The second is unique, so a client can have only one
// summary for a date: 3 + 6 = 9, without the four extra bytes.
constexpr KeyDef kLiveSummaryKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyAutoNumber, "invlivesummary_id", {layout::segment(LS, LVS_ID)}),
    layout::key(9, KeyUnique, "invlivesummary_clientDate",
                {layout::segment(LS, LVS_CLIENT), layout::dateYear(LS, LVS_DATE), layout::dateMonthDay(LS, LVS_DATE)}),
};

// The widths add up to 236. The six totals are fields 7 to 12 and start at offset 24, after
// client, summary, invoice, date, salesperson and status.
constexpr auto kSaleApprovalFields = [] {
    layout::Fields<19> f;
    f.add(3, 'A', "Client Number");
    f.add(5, 'A', "Summary ID");
    f.add(7, '@', "Invoice Number");
    f.add(6, 'G', "Invoice Date");
    f.add(2, '@', "Salesperson");
    f.add(1, '@', "Status");
    for (const char* name : kSixTotals)
        f.add(12, 'C', name);
    f.add(5, 'A', "Invoice Customer");
    f.add(25, '@', "Invoice Name");
    f.add(5, 'A', "Order Customer");
    f.add(25, '@', "Order Name");
    f.add(5, 'A', "Ship To Customer");
    f.add(25, '@', "Ship To Name");
    f.add(50, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kSaleApprovalFields.defs.data(), 19) == kSaleApprovalLength);
constexpr const FieldDef* SA = kSaleApprovalFields.defs.data();
// The invoice number is unique only within its client and summary: 3 + 5 + 7 = 15. A lookup by
// invoice number alone cannot use this index, since the client leads it.
constexpr KeyDef kSaleApprovalKeys[] = {
    layout::unusedKeyZero(),
    layout::key(15, KeyUnique, "invsaleApproval_invoice",
                {layout::segment(SA, SAP_CLIENT), layout::segment(SA, SAP_SUMMARY), layout::segment(SA, SAP_INVOICE)}),
};

// The widths add up to 244, with 99 reserved bytes at the end.
constexpr auto kCommHistFields = [] {
    layout::Fields<23> f;
    f.add(7, '@', "Work Order");
    f.add(7, '@', "Invoice Number");
    f.add(2, 'A', "Salesperson ID");
    f.add(2, '@', "Commission Style");
    f.add(1, '@', "Commission Type");
    f.add(12, 'C', "Commission Calculated");
    f.add(12, 'C', "Commission Paid");
    f.add(7, 'C', "Material Margin");
    f.add(12, 'C', "Material Profit");
    f.add(7, 'C', "Material Percent");
    f.add(7, 'C', "Labour Margin");
    f.add(12, 'C', "Labour Profit");
    f.add(7, 'C', "Labour Percent");
    f.add(1, '@', "Override Flag");
    f.add(1, '@', "Split Flag");
    f.add(2, '@', "Split Salesperson");
    f.add(7, '@', "Split Percentage");
    f.add(6, 'G', "Approved Date");
    f.add(30, '@', "User Name");
    f.add(1, '@', "Current Month");
    f.add(1, '@', "Current Year");
    f.add(1, '@', "Updated Payroll");
    f.add(99, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kCommHistFields.defs.data(), 23) == kCommHistLength);
constexpr const FieldDef* CH = kCommHistFields.defs.data();
// Both keys end with the salesperson and allow duplicates, so one order or invoice can hold
// several records, even for the same salesperson: 7 + 2 + 4 = 13.
constexpr KeyDef kCommHistKeys[] = {
    layout::unusedKeyZero(),
    layout::key(13, KeyDuplicates, "invcommhist_orderSP",
                {layout::segment(CH, CMH_WORK_ORDER), layout::segment(CH, CMH_SALESPERSON)}),
    layout::key(13, KeyDuplicates, "invcommhist_invoiceSP",
                {layout::segment(CH, CMH_INVOICE), layout::segment(CH, CMH_SALESPERSON)}),
};

constexpr auto kInvMopFields = [] {
    layout::Fields<9> f;
    f.add(2, 'A', "MOP ID");
    f.add(20, '@', "Name");
    f.add(7, 'E', "GL Account");
    f.add(7, 'E', "US Account");
    f.add(1, '@', "System Flag");
    f.add(1, '@', "Bank Deposit Flag");
    f.add(2, '@', "Payment Terminal");
    f.add(1, '@', "Payment Type");
    f.add(36, '@', "Reserved");
    return f;
}();
// The named fields make 77 bytes against a record of 78, hence the 1 taken off. Buffers and size
// checks have to use the full 78.
static_assert(layout::widthOf(kInvMopFields.defs.data(), 9) == kInvMopLength - 1); // one unnamed byte ends it
constexpr const FieldDef* MP = kInvMopFields.defs.data();
// Uniqueness covers ID and name together, 2 + 20 = 22, so two records may share an ID under
// different names. A walk along this index meets the records in ID order.
constexpr KeyDef kInvMopKeys[] = {
    layout::unusedKeyZero(),
    layout::key(22, KeyUnique, "invmop_idName", {layout::segment(MP, MOP_ID), layout::segment(MP, MOP_NAME)}),
};

} // namespace

// In each table the first number is the field count and the second the key count without the
// placeholder, so 2 here stands for a list of three entries. Both are written by hand and must be
// raised along with the lists; the width checks above do not cover the key count.
const FieldTable kArLiveRecord = {26, 2, kArLiveLength, AL, kArLiveKeys};
const FieldTable kArCashRecord = {24, 4, kArCashLength, AC, kArCashKeys};
const FieldTable kApLiveRecord = {29, 4, kApLiveLength, PL, kApLiveKeys};
const FieldTable kInvLiveRecord = {27, 6, kInvLiveLength, IL, kInvLiveKeys};
const FieldTable kStockCountRecord = {23, 3, kStockCountLength, SC, kStockCountKeys};
const FieldTable kRecvHeadRecord = {19, 3, kRecvHeadLength, RH, kRecvHeadKeys};
const FieldTable kLiveSummaryRecord = {16, 2, kLiveSummaryLength, LS, kLiveSummaryKeys};
const FieldTable kSaleApprovalRecord = {19, 1, kSaleApprovalLength, SA, kSaleApprovalKeys};
const FieldTable kCommHistRecord = {23, 2, kCommHistLength, CH, kCommHistKeys};
const FieldTable kInvMopRecord = {9, 1, kInvMopLength, MP, kInvMopKeys};
