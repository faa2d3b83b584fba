#pragma once
// The receivables, payables and inventory files that the close-outs and the GL update walk and
// stamp: live transactions and live cash, payables live, inventory live invoices, stock counts,
// receiving headers, live-invoice summaries, sale approvals, commission history and the methods
// of payment. Those modules' programs write them; these tables bind our reading and writing.
// The live invoices' layout is the kit's own: the fields it names from byte 0, then a reserve.

#include "ctreedb.h"

// arlivmas: receivables live transactions.
enum ArLiveField {
    ARL_CUSTOMER = 1,
    ARL_INVOICE,
    ARL_DATE,
    ARL_AMOUNT,
    ARL_SOURCE,
    ARL_METHOD,
    ARL_ORDER,
    ARL_SERVICE_CHARGE,
    ARL_SALESPERSON,
    ARL_TERRITORY,
    ARL_TYPE,
    ARL_DISCOUNT,
    ARL_USER_REFERENCE,
    ARL_PAYMENT_AUDIT,
    ARL_GL_AUDIT,
    ARL_GL_PERIOD,
    ARL_GL_YEAR,
    ARL_COMMENT,
    ARL_SYSTEM_DATE,
    ARL_ID,
    ARL_CURRENT_MONTH,
    ARL_CURRENT_YEAR,
    ARL_DOCTOR,
    ARL_RESERVED1,
    ARL_RESERVED2,
    ARL_RESERVED3,
};
inline constexpr int kArLiveLength = 184;
extern const FieldTable kArLiveRecord;

// arlicash: receivables live cash.
enum ArCashField {
    ARC_CUSTOMER = 1,
    ARC_INVOICE,
    ARC_DATE,
    ARC_AMOUNT,
    ARC_SOURCE,
    ARC_METHOD,
    ARC_DEPOSIT_DATE,
    ARC_DEPOSIT_AUDIT,
    ARC_PAYMENT_AUDIT,
    ARC_USER_REFERENCE,
    ARC_GL_AUDIT,
    ARC_GL_PERIOD,
    ARC_GL_YEAR,
    ARC_BANK_ACCOUNT,
    ARC_CLIENT,
    ARC_USER,
    ARC_SALESPERSON,
    ARC_SYSTEM_DATE,
    ARC_ID,
    ARC_CURRENT_MONTH,
    ARC_CURRENT_YEAR,
    ARC_RESERVED1,
    ARC_RESERVED2,
    ARC_RESERVED3,
};
inline constexpr int kArCashLength = 210;
extern const FieldTable kArCashRecord;

// aplive: payables live transactions.
enum ApLiveField {
    APL_VENDOR = 1,
    APL_INVOICE,
    APL_ORIGINAL_INVOICE,
    APL_DATE,
    APL_AMOUNT,
    APL_SOURCE,
    APL_TYPE,
    APL_METHOD,
    APL_CHEQUE_DATE,
    APL_CHEQUE,
    APL_PO,
    APL_DISCOUNT,
    APL_COMMENT,
    APL_CLIENT,
    APL_COUNTRY,
    APL_CURRENT_MONTH,
    APL_CURRENT_YEAR,
    APL_GL_ACCOUNT,
    APL_GL_AUDIT,
    APL_GL_PERIOD,
    APL_GL_YEAR,
    APL_COMPUTER,
    APL_USER,
    APL_SYSTEM_TIME,
    APL_SYSTEM_DATE,
    APL_ID,
    APL_SOURCE_VENDOR,
    APL_SOURCE_INVOICE,
    APL_RESERVED,
};
inline constexpr int kApLiveLength = 265;
extern const FieldTable kApLiveRecord;

// invlive: inventory live invoices.
enum InvLiveField {
    IVL_INVOICE = 1,
    IVL_DATE,
    IVL_CUSTOMER,
    IVL_NAME,
    IVL_ORDER_CUSTOMER,
    IVL_ORDER_NAME,
    IVL_SHIP_CUSTOMER,
    IVL_SHIP_NAME,
    IVL_SALESPERSON,
    IVL_MATERIAL_COST, // the six totals in this order
    IVL_LABOUR_COST,
    IVL_OTHER_COST,
    IVL_MATERIAL,
    IVL_LABOUR,
    IVL_OTHER,
    IVL_CURRENT_MONTH,
    IVL_CURRENT_YEAR,
    IVL_GL_ACCOUNT,
    IVL_GL_AUDIT,
    IVL_GL_PERIOD,
    IVL_GL_YEAR,
    IVL_SYSTEM_DATE,
    IVL_ID,
    IVL_BILLING_TYPE,
    IVL_COMMISSION_APPROVED,
    IVL_PAID_CURRENT_MONTH,
    IVL_RESERVED,
};
inline constexpr int kInvLiveLength = 930;
extern const FieldTable kInvLiveRecord;

// invstmas: stock-count transactions.
enum StockCountField {
    STC_ORIGINAL = 1,
    STC_COUNTED,
    STC_DATE,
    STC_COMMENT,
    STC_TYPE,
    STC_PRICE,
    STC_PART,
    STC_AUDIT,
    STC_CURRENT_MONTH,
    STC_CURRENT_YEAR,
    STC_DIFFERENCE,
    STC_GL_PERIOD,
    STC_GL_YEAR,
    STC_USER,
    STC_SYSTEM_TIME,
    STC_SYSTEM_DATE,
    STC_SYSTEM_ID,
    STC_TRANSFER_ID,
    STC_PRIOR_YEAR,
    STC_PRODUCTION_ITEM,
    STC_ENTRY_TYPE,
    STC_REASON,
    STC_RESERVED,
};
inline constexpr int kStockCountLength = 188;
extern const FieldTable kStockCountRecord;

// invrecvHead: receiving headers.
enum RecvHeadField {
    RCH_VENDOR = 1,
    RCH_TYPE,
    RCH_ID,
    RCH_STATUS,
    RCH_DATE,
    RCH_DUE_DATE,
    RCH_CURRENT,
    RCH_DISCOUNT,
    RCH_DISCOUNT_TYPE,
    RCH_DISCOUNT_AMOUNT,
    RCH_EXCHANGE_RATE,
    RCH_BILL_TO,
    RCH_BILL_VENDOR,
    RCH_BILL_INVOICE,
    RCH_TOTAL,
    RCH_LABOUR,
    RCH_SOURCE,
    RCH_COMMENT,
    RCH_RESERVED,
};
inline constexpr int kRecvHeadLength = 203;
extern const FieldTable kRecvHeadRecord;

// invlivesummary: daily live-invoice summaries (one file for all clients).
enum LiveSummaryField {
    LVS_ID = 1,
    LVS_CLIENT,
    LVS_DATE,
    LVS_TOTAL_FIRST, // six totals, then six exempt totals (fields 4 to 15)
    LVS_EXEMPT_FIRST = LVS_TOTAL_FIRST + 6,
    LVS_RESERVED = LVS_EXEMPT_FIRST + 6,
};
inline constexpr int kLiveSummaryLength = 258;
extern const FieldTable kLiveSummaryRecord;

// invsaleApproval: sale approvals.
enum SaleApprovalField {
    SAP_CLIENT = 1,
    SAP_SUMMARY,
    SAP_INVOICE,
    SAP_DATE,
    SAP_SALESPERSON,
    SAP_STATUS,
    SAP_TOTAL_FIRST, // six totals
    SAP_CUSTOMER = SAP_TOTAL_FIRST + 6,
    SAP_NAME,
    SAP_ORDER_CUSTOMER,
    SAP_ORDER_NAME,
    SAP_SHIP_CUSTOMER,
    SAP_SHIP_NAME,
    SAP_RESERVED,
};
inline constexpr int kSaleApprovalLength = 236;
extern const FieldTable kSaleApprovalRecord;

// invcommhist: commission history.
enum CommHistField {
    CMH_WORK_ORDER = 1,
    CMH_INVOICE,
    CMH_SALESPERSON,
    CMH_STYLE,
    CMH_TYPE,
    CMH_CALCULATED,
    CMH_PAID,
    CMH_MATERIAL_MARGIN,
    CMH_MATERIAL_PROFIT,
    CMH_MATERIAL_PERCENT,
    CMH_LABOUR_MARGIN,
    CMH_LABOUR_PROFIT,
    CMH_LABOUR_PERCENT,
    CMH_OVERRIDE,
    CMH_SPLIT,
    CMH_SPLIT_SALESPERSON,
    CMH_SPLIT_PERCENT,
    CMH_APPROVED_DATE,
    CMH_USER,
    CMH_CURRENT_MONTH,
    CMH_CURRENT_YEAR,
    CMH_UPDATED_PAYROLL,
    CMH_RESERVED,
};
inline constexpr int kCommHistLength = 244;
extern const FieldTable kCommHistRecord;

// invmop: methods of payment (77 bytes of fields in 78-byte records).
enum InvMopField {
    MOP_ID = 1,
    MOP_NAME,
    MOP_GL_ACCOUNT,
    MOP_US_ACCOUNT,
    MOP_SYSTEM,
    MOP_BANK_DEPOSIT,
    MOP_TERMINAL,
    MOP_PAYMENT_TYPE,
    MOP_RESERVED,
};
inline constexpr int kInvMopLength = 78;
extern const FieldTable kInvMopRecord;
