#pragma once
// The record layouts of the other modules' files that the shared library's searches, the
// close-outs, the server stand-in and the mirror service read: receivables, payables,
// inventory and optometry. Those modules' own programs write the files; these tables bind
// our reading. The general ledger's account master is glmast.h.

#include "ctreedb.h"

// armast: receivables customer master.
inline constexpr int kArMastLength = 245;
extern const FieldTable kArMastRecord;

// arextra: receivables customer extra record.
inline constexpr int kArExtraLength = 922;
extern const FieldTable kArExtraRecord;

// apvendor: payables vendor master.
inline constexpr int kApVendorLength = 708;
extern const FieldTable kApVendorRecord;

// invmast: inventory item master.
inline constexpr int kInvMastLength = 392;
extern const FieldTable kInvMastRecord;

// invextra: inventory item extra record.
inline constexpr int kInvExtraLength = 837;
extern const FieldTable kInvExtraRecord;

// invsmast: inventory supersede, sale and alternate lines.
inline constexpr int kInvSMastLength = 70;
extern const FieldTable kInvSMastRecord;

// arpatient: optometry patient record.
inline constexpr int kArPatientLength = 355;
extern const FieldTable kArPatientRecord;

// invevent: inventory event (appointment) record.
inline constexpr int kInvEventLength = 646;
extern const FieldTable kInvEventRecord;

// invsvcheader: service order header.
inline constexpr int kInvSvcHeaderLength = 578;
extern const FieldTable kInvSvcHeaderRecord;

// invpkgheader: package header.
inline constexpr int kInvPkgHeaderLength = 513;
extern const FieldTable kInvPkgHeaderRecord;

// invstym: style sheets.
inline constexpr int kInvStyMLength = 341;
extern const FieldTable kInvStyMRecord;

// invpoheader: purchase order headers.
inline constexpr int kInvPoHeaderLength = 528;
extern const FieldTable kInvPoHeaderRecord;

// araddm: customer alternate addresses.
inline constexpr int kArAddMLength = 290;
extern const FieldTable kArAddMRecord;

// arov: receivables open invoices.
inline constexpr int kArOvLength = 102;
extern const FieldTable kArOvRecord;

// arpcmast: receivables product codes.
inline constexpr int kArPcMastLength = 180;
extern const FieldTable kArPcMastRecord;

// appcmast: payables product codes.
inline constexpr int kApPcMastLength = 180;
extern const FieldTable kApPcMastRecord;

// apinvoice: payables invoices.
inline constexpr int kApInvoiceLength = 172;
extern const FieldTable kApInvoiceRecord;

// invcdm: inventory cost designations.
inline constexpr int kInvCdmLength = 48;
extern const FieldTable kInvCdmRecord;

// arprocedure: optometry procedures.
inline constexpr int kArProcedureLength = 126;
extern const FieldTable kArProcedureRecord;

// ardiagnose: optometry diagnostic codes.
inline constexpr int kArDiagnoseLength = 90;
extern const FieldTable kArDiagnoseRecord;

// arrefdoc: referral doctors.
inline constexpr int kArRefDocLength = 382;
extern const FieldTable kArRefDocRecord;

// The layout of a file by its stem ("armast", "invmast", ..., "glmast" and the files of
// subledgerlayouts.h); null for another.
const FieldTable* otherLayout_find(const char* stem);

struct OtherLayoutEntry {
    const char* stem;
    const FieldTable* table;
};
// Every layout above, glmast's and subledgerlayouts.h's, in a fixed order.
const OtherLayoutEntry* otherLayout_all(int* count);
