/*
 * Describes the record layouts and indexes of the receivables, payables and inventory files, and
 * finds a layout by its file stem. Each file has a field list, a width assertion and a key list,
 * which are joined in a FieldTable further down; kLayouts then ties the stem to that table. The
 * tables are constant data, and otherLayout_find and otherLayout_all hand out pointers into them
 * without opening a file. Key segments name fields by plain position from 1, so a field list and
 * its key list have to be changed together.
 */
#include "otherlayouts.h"

#include "fieldlayout.h"
#include "glmast.h"
#include "subledgerlayouts.h"

#include <cstring>

namespace {

// The position of each call is the field's number, and the keys below use it: 1 is Name 1, 7 the
// phone, 22 the customer number. A field inserted in the middle moves the later numbers, and the
// count 22 then has to change here, in the assertion and in kArMastRecord.
constexpr auto kArMastFields = [] {
    layout::Fields<22> f;
    f.add(25, '@', "Name 1");
    f.add(25, '@', "Name 2");
    f.add(25, '@', "Address 1");
    f.add(25, '@', "Address 2");
    f.add(25, '@', "City & Province");
    f.add(7, '@', "Postal Code");
    f.add(12, '@', "Phone Number");
    f.add(1, '@', "Statement");
    f.add(4, '@', "Service Charge");
    f.add(2, '@', "Salesperson");
    f.add(2, '@', "Territory");
    f.add(2, '@', "Taxable");
    f.add(9, '@', "Phone Ext");
    f.add(1, '@', "Terms Code");
    f.add(6, '@', "Credit Limit");
    f.add(18, '@', "Comments");
    f.add(11, 'D', "Current Credits");
    f.add(12, 'D', "Balance Due");
    f.add(12, 'D', "YTD Volume");
    f.add(6, 'G', "Last Sales Date");
    f.add(6, 'G', "Last Payment Date");
    // The customer number comes last among the fields, at byte 236, although it is the file's main
    // key.
    f.add(5, 'A', "Customer Number");
    return f;
}();
static_assert(layout::widthOf(kArMastFields.defs.data(), 22) == 241); // 4 unnamed bytes end the record
// As in c-tree generally, keys that allow duplicates are four bytes longer than their segments, to
// hold the record address. arnidx takes the first 16 characters of Name 1, 16 + 4 = 20, while
// arfnidx takes all 25, 25 + 4 = 29. Names that differ only after the sixteenth character are
// therefore equal in arnidx but not in arfnidx.
constexpr KeyDef kArMastKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyUnique, "aridx", {layout::segment(kArMastFields.defs.data(), 22)}),
    layout::key(20, KeyDuplicates, "arnidx", {layout::segmentPart(kArMastFields.defs.data(), 1, 0, 16)}),
    layout::key(16, KeyDuplicates, "arphidx", {layout::segment(kArMastFields.defs.data(), 7)}),
    layout::key(29, KeyDuplicates, "arfnidx", {layout::segment(kArMastFields.defs.data(), 1)}),
};

// A second record for the customer, tied to armast by the customer number, which has the same
// width and type code in both but stands first here. The fields have no enumerators, so their
// order is the only link between a number and its field.
constexpr auto kArExtraFields = [] {
    layout::Fields<63> f;
    f.add(5, 'A', "Customer Number");
    f.add(1, '@', "Credit Status");
    f.add(25, '@', "Credit Note");
    f.add(5, '@', "Sort Field");
    f.add(14, '@', "Cell Number");
    f.add(6, '@', "Cell Ext");
    f.add(14, '@', "Fax Number");
    f.add(6, '@', "Fax Ext");
    f.add(14, '@', "Work Number");
    f.add(6, '@', "Work Ext");
    f.add(3, '@', "Province");
    f.add(3, '@', "Country");
    f.add(1, '@', "US Customer");
    f.add(15, '@', "Online Username");
    f.add(15, '@', "Online Password");
    f.add(10, '@', "Ship Via");
    f.add(25, '@', "Courier Name");
    f.add(25, '@', "Courier Number");
    f.add(25, '@', "Billing Contact");
    f.add(14, '@', "Billing Phone");
    f.add(11, '@', "Billing Phone Ext");
    f.add(60, '@', "Billing Email");
    f.add(1, '@', "Email Statement");
    f.add(60, '@', "Email Address");
    f.add(12, 'C', "Deposit Amount");
    f.add(1, '@', "Work Order Form");
    f.add(1, '@', "Invoice Form");
    f.add(60, '@', "Customer Website");
    f.add(6, 'G', "Account Creation Date");
    // Has the width and type code of the vendor number in apvendor, which holds an AR Customer
    // Number in return.
    f.add(5, 'A', "AP Account Number");
    f.add(5, '@', "Secondary ZIP Code");
    f.add(30, '@', "Company");
    f.add(20, '@', "Company 2");
    f.add(20, '@', "First Name");
    f.add(20, '@', "Last Name");
    f.add(4, '@', "Initials");
    f.add(10, '@', "Title");
    f.add(45, '@', "Salutation");
    f.add(1, '@', "Gender");
    // The one date here that is 8 wide and has the type code J; the others are 6 wide with G.
    f.add(8, 'J', "Date of Birth");
    // Fields 41 and 42 exist to be indexed: they are the whole of arextra_name and arextra_phone.
    f.add(60, '@', "Name search key");
    f.add(60, '@', "Phone search key");
    f.add(1, '@', "Auto Payment Type");
    f.add(4, '@', "Institution Code");
    f.add(5, '@', "Transit Number");
    f.add(16, '@', "Card Number");
    f.add(4, '@', "Card Expiry");
    f.add(6, 'G', "Closed Date");
    f.add(1, '@', "Closed Flag");
    f.add(15, '@', "PST Number");
    f.add(15, '@', "GST Number");
    f.add(1, '@', "Requires PO");
    f.add(1, '@', "Active Flag");
    f.add(3, '@', "Client Number");
    f.add(3, '@', "Preferred Contact");
    f.add(10, '@', "Prohibited Methods");
    f.add(5, '@', "Dispatch Method");
    f.add(25, '@', "Dispatch Args");
    f.add(20, '@', "Custom Field 1");
    f.add(20, '@', "Custom Field 2");
    f.add(20, '@', "Custom Field 3");
    f.add(10, '@', "Custom Field 4");
    f.add(5, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kArExtraFields.defs.data(), 63) == 922);
// All three indexes are unique and carry no record address, so each is exactly as long as its
// field. Two customers cannot hold the same stored name search key or phone search key, which a
// program filling these fields has to ensure.
constexpr KeyDef kArExtraKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyUnique, "arextra_cust", {layout::segment(kArExtraFields.defs.data(), 1)}),
    layout::key(60, KeyUnique, "arextra_name", {layout::segment(kArExtraFields.defs.data(), 41)}),
    layout::key(60, KeyUnique, "arextra_phone", {layout::segment(kArExtraFields.defs.data(), 42)}),
};

// Fifty-three fields in 708 bytes, with the vendor number last, at byte 703.
constexpr auto kApVendorFields = [] {
    layout::Fields<53> f;
    f.add(25, '@', "Name 1");
    f.add(25, '@', "Name 2");
    f.add(25, '@', "Address 1");
    f.add(25, '@', "Address 2");
    f.add(25, '@', "City and Province");
    f.add(7, '@', "Postal Code");
    f.add(20, '@', "Phone Number");
    f.add(20, '@', "Fax Number");
    f.add(15, '@', "Contact Person");
    f.add(4, '@', "Discount");
    f.add(3, '@', "Terms");
    f.add(1, '@', "Territory");
    f.add(15, '@', "Comments");
    f.add(11, 'C', "Current Month Balance");
    f.add(12, 'C', "Balance Due");
    f.add(12, 'C', "YTD Volume");
    f.add(6, 'G', "Last Purch Date");
    f.add(6, 'G', "Last Payment Date");
    f.add(6, 'G', "Date Added");
    f.add(12, 'C', "Deferred Invoice Total");
    f.add(12, 'C', "Deferred Payment Total");
    f.add(3, '@', "Country");
    f.add(3, '@', "Province");
    f.add(60, '@', "Email Address");
    f.add(20, '@', "Secondary Phone");
    f.add(30, '@', "Purchasing Contact");
    f.add(20, '@', "Purchasing Phone");
    f.add(60, '@', "Purchasing Email");
    f.add(5, 'A', "AR Customer Number");
    f.add(5, '@', "Secondary Zip Code");
    f.add(1, '@', "Requires Purchase Order");
    f.add(1, '@', "Purchase Order Form");
    f.add(20, '@', "Website Username");
    f.add(20, '@', "Website Password");
    f.add(60, '@', "Vendor Website");
    f.add(10, '@', "FOB");
    f.add(11, '@', "Terms Comment");
    f.add(14, '@', "Ship Via");
    f.add(13, '@', "Freight");
    // Another vendor's number, with the same width and type code as the Vendor Number that ends
    // the record.
    f.add(5, 'A', "Bill to Vendor");
    f.add(15, '@', "Vendor Account");
    f.add(1, '@', "Allow Quick Payments");
    f.add(1, '@', "Splits Default Style");
    f.add(1, 'B', "Splits Default Count");
    f.add(10, '@', "Buying Group ID");
    f.add(1, '@', "Vendor Type");
    f.add(1, '@', "CRA ID Type");
    f.add(15, '@', "CRA ID");
    f.add(1, '@', "Active Status");
    f.add(1, '@', "Reserved1");
    f.add(2, 'A', "Preferred MOP");
    f.add(6, '@', "Reserved2");
    f.add(5, 'A', "Vendor Number");
    return f;
}();
static_assert(layout::widthOf(kApVendorFields.defs.data(), 53) == 708);
// Vendors are unique by number only. apvendor_name holds the first 16 of the name's 25 characters
// and the four address bytes, so vendors with the same beginning are allowed, and a search by name
// has to compare the rest in the record.
constexpr KeyDef kApVendorKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyUnique, "apvendor_number", {layout::segment(kApVendorFields.defs.data(), 53)}),
    layout::key(20, KeyDuplicates, "apvendor_name",
                {layout::segmentPart(kApVendorFields.defs.data(), 1, 0, 16)}),
};

// Thirty-three fields in 392 bytes. The part number that identifies the item is the last one, at
// byte 377.
constexpr auto kInvMastFields = [] {
    layout::Fields<33> f;
    f.add(15, '@', "Alternate Item");
    f.add(43, '?', "Description");
    f.add(20, '@', "Colour/Type");
    f.add(10, '@', "Product Group");
    f.add(6, '@', "Bin Number");
    f.add(5, '?', "Unit Of Sale");
    f.add(10, 'C', "Re-Order Level");
    f.add(10, 'C', "Qty On Hand");
    f.add(10, 'C', "Qty On Order");
    f.add(10, 'C', "Qty Committed");
    f.add(12, 'C', "Selling Price 1");
    f.add(12, 'C', "Selling Price 2");
    f.add(12, 'C', "Selling Price 3");
    f.add(12, 'C', "Selling Price 4");
    f.add(12, 'C', "Selling Price 5");
    f.add(12, 'C', "Cost Price");
    f.add(12, 'C', "Manufacturer Price");
    f.add(12, 'C', "Average Price");
    f.add(30, '@', "Comment 1");
    f.add(30, '@', "Comment 2");
    f.add(6, 'G', "Last Sales Date");
    f.add(6, 'G', "Last Order Date");
    f.add(10, 'C', "EQN Order Qty");
    f.add(12, 'C', "Sales MTD Qty");
    f.add(12, 'C', "Sales YTD Qty");
    f.add(2, '@', "Tax Flag");
    // This and the product codes and ledger accounts that follow are keys into other files; their
    // widths match the key fields of apvendor, arpcmast, appcmast and glmast, and have to stay
    // equal to them.
    f.add(5, 'A', "Vendor Number");
    f.add(7, 'A', "A/R Product Code");
    f.add(7, 'A', "A/P Product Code");
    f.add(7, 'E', "G/L Cost Account");
    f.add(7, 'E', "G/L Withdrawal Account");
    f.add(1, '@', "Stock Counted Flag");
    f.add(15, 'A', "Part Number");
    return f;
}();
static_assert(layout::widthOf(kInvMastFields.defs.data(), 33) == 392);
// The part number, field 33, is indexed twice: plainly in invidx and again in invkidx, flagged as
// numeric text. invpidx puts the product group in front, 10 + 15 = 25, which lists a group's items
// together and is unique because the part number in it is. invdesc holds the whole description, 43
// + 4 = 47.
constexpr KeyDef kInvMastKeys[] = {
    layout::unusedKeyZero(),
    layout::key(15, KeyUnique, "invidx", {layout::segment(kInvMastFields.defs.data(), 33)}),
    layout::key(
        25, KeyUnique, "invpidx",
        {layout::segment(kInvMastFields.defs.data(), 4), layout::segment(kInvMastFields.defs.data(), 33)}),
    layout::key(47, KeyDuplicates, "invdesc", {layout::segment(kInvMastFields.defs.data(), 2)}),
    layout::key(15, KeyNumericText, "invkidx", {layout::segment(kInvMastFields.defs.data(), 33)}),
};

// A second record for the item with the fields that invmast has no room for; its Item Number has
// the width and type code of invmast's Part Number.
constexpr auto kInvExtraFields = [] {
    layout::Fields<68> f;
    f.add(15, 'A', "Item Number");
    f.add(6, 'G', "Last Stock Count");
    f.add(6, 'G', "Last Received");
    f.add(6, 'G', "Last Year End");
    f.add(5, 'A', "Last Vendor");
    f.add(12, '@', "Last Invoice");
    f.add(7, '@', "Last Work Order");
    f.add(10, 'C', "Received YTD");
    f.add(10, 'C', "Last Year Received");
    // Quantities here use type code B or C from field to field, as Received YTD and Last Year On
    // Hand show, so the code cannot be assumed from the name.
    f.add(10, 'B', "Last Year On Hand");
    f.add(12, 'C', "Last Year Sales");
    f.add(12, 'C', "Last Year Cost");
    f.add(6, 'G', "Creation Date");
    f.add(6, 'G', "Deletion Date");
    f.add(7, 'B', "Minimum Order Qty");
    f.add(7, 'B', "Multiple Order Qty");
    f.add(5, '@', "Unit Of Order");
    f.add(12, 'C', "US Cost");
    f.add(20, '@', "Item Type");
    f.add(10, '@', "Sub Group");
    f.add(25, '@', "MFG Number");
    f.add(8, 'C', "Freight Cost");
    f.add(25, '@', "Colour Name");
    f.add(25, '@', "Dye Lot");
    f.add(6, '@', "Style Number");
    f.add(6, '@', "SKU");
    f.add(15, '@', "Size");
    f.add(8, '@', "Weight");
    f.add(1, '@', "Active Item");
    f.add(1, '@', "Stocking Item");
    f.add(7, 'B', "Case Qty");
    f.add(12, 'C', "Case Cost Price");
    f.add(5, '@', "Case Unit Of Purchase");
    f.add(10, 'B', "Reserved - Not Picked");
    f.add(10, 'B', "Reserved - Picked");
    f.add(10, 'B', "Reserved - On Hold");
    f.add(1, '@', "Print Label");
    f.add(5, 'C', "Sell Price 1 Factor");
    f.add(5, 'C', "Sell Price 2 Factor");
    f.add(5, 'C', "Sell Price 3 Factor");
    f.add(5, 'C', "Sell Price 4 Factor");
    f.add(5, 'C', "Sell Price 5 Factor");
    f.add(30, '@', "User Defined 1");
    f.add(30, '@', "User Defined 2");
    f.add(30, '@', "User Defined 3");
    f.add(30, '@', "User Defined 4");
    f.add(30, '@', "User Defined 5");
    f.add(10, 'B', "Reserved - Back Ordered");
    f.add(1, '@', "Zeroed Flag");
    f.add(6, 'G', "Zeroed Date");
    f.add(10, 'B', "Zeroed On Hand");
    f.add(12, 'C', "Zeroed Cost Price");
    f.add(10, 'B', "Stock Count Quantity");
    f.add(8, 'C', "Differ Cost");
    f.add(25, '@', "Make");
    f.add(25, '@', "Model");
    f.add(15, '@', "UPC");
    f.add(2, '@', "ED");
    f.add(2, '@', "Depth");
    f.add(1, '@', "Fixed Cost");
    f.add(1, '@', "Include in Valuation");
    f.add(12, 'C', "Standard Cost");
    f.add(1, '@', "Scale Item");
    f.add(5, 'A', "Alternate Vendor");
    f.add(1, '@', "Web Flag");
    f.add(60, '@', "Reserved 1");
    f.add(60, '@', "Reserved 2");
    // Narrower than the two reserved fields before it; 60 + 60 + 36 bring the record to 837.
    f.add(36, '@', "Reserved 3");
    return f;
}();
static_assert(layout::widthOf(kInvExtraFields.defs.data(), 68) == 837);
// Reached by item number alone. None of the other fields, such as UPC, SKU or MFG Number, has an
// index here, so finding an item by one of them means reading through the file.
constexpr KeyDef kInvExtraKeys[] = {
    layout::unusedKeyZero(),
    layout::key(15, KeyUnique, "invextra_item", {layout::segment(kInvExtraFields.defs.data(), 1)}),
};

// One line of special pricing for an item, limited by dates and quantity. It has two item numbers:
// the keys use the Original Item Number, field 8, not the New Item Number in field 1.
constexpr auto kInvSMastFields = [] {
    layout::Fields<9> f;
    f.add(15, 'A', "New Item Number");
    f.add(6, 'G', "Start Date");
    f.add(6, 'G', "End Date");
    f.add(4, '@', "Discount Percent");
    f.add(8, 'C', "Sale Price");
    f.add(6, 'B', "Quantity");
    f.add(5, 'A', "Customer or Discount");
    f.add(15, 'A', "Original Item Number");
    f.add(3, '@', "Line ID");
    return f;
}();
static_assert(layout::widthOf(kInvSMastFields.defs.data(), 9) == 68); // 2 unnamed bytes end the record
// The Line ID makes the unique key, 15 + 3 = 18, so one item can have several lines.
// invsidx_custpart puts the Customer or Discount field in front, 5 + 15 + 3 + 4 = 27, and so finds
// the lines for one customer and item together.
constexpr KeyDef kInvSMastKeys[] = {
    layout::unusedKeyZero(),
    layout::key(
        18, KeyUnique, "invsidx",
        {layout::segment(kInvSMastFields.defs.data(), 8), layout::segment(kInvSMastFields.defs.data(), 9)}),
    layout::key(27, KeyDuplicates, "invsidx_custpart",
                {layout::segment(kInvSMastFields.defs.data(), 7),
                 layout::segment(kInvSMastFields.defs.data(), 8),
                 layout::segment(kInvSMastFields.defs.data(), 9)}),
};

// The first 21 fields take 311 bytes, so the bytes that the disk record is short of the layout's
// 357 fall inside the closing Reserved field and cost no named data.
constexpr auto kArPatientFields = [] {
    layout::Fields<22> f;
    f.add(5, 'A', "Patient Number");
    f.add(10, '@', "Health Care Number");
    f.add(6, 'G', "Last Exam Date");
    f.add(6, 'G', "Recall Date");
    f.add(50, '@', "Recall Reason");
    f.add(5, 'A', "Physician ID");
    f.add(1, '@', "Coverage Code");
    f.add(14, '@', "Insurance Number");
    f.add(14, '@', "Secondary Insurance");
    f.add(1, '@', "Referral Source");
    f.add(5, 'A', "Referral ID");
    f.add(6, 'G', "Referral Date");
    f.add(50, '@', "Memo");
    f.add(32, '@', "Reserved 1");
    f.add(1, '@', "Relation Flag");
    f.add(5, 'A', "Relation ID");
    f.add(20, '@', "Custom Field 1");
    f.add(20, '@', "Custom Field 2");
    f.add(20, '@', "Custom Field 3");
    f.add(20, '@', "Custom Field 4");
    f.add(20, '@', "Custom Field 5");
    f.add(46, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kArPatientFields.defs.data(), 22) ==
              357); // the last field keeps only 44 bytes on disk
// The health care number allows duplicates, so several patients may share a value or have none.
// arpatient_relate joins the relation flag and id, 1 + 5 + 4 = 10, and needs the flag known before
// it can search by id.
constexpr KeyDef kArPatientKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyUnique, "arpatient_id", {layout::segment(kArPatientFields.defs.data(), 1)}),
    layout::key(14, KeyDuplicates, "arpatient_hcn", {layout::segment(kArPatientFields.defs.data(), 2)}),
    layout::key(10, KeyDuplicates, "arpatient_relate",
                {layout::segment(kArPatientFields.defs.data(), 15),
                 layout::segment(kArPatientFields.defs.data(), 16)}),
};

// The first 15 fields take 395 bytes, so here too only the closing Reserved field is cut short by
// the record's end.
constexpr auto kInvEventFields = [] {
    layout::Fields<16> f;
    f.add(7, '@', "Event ID");
    f.add(1, '@', "Status");
    // The five times are 14 wide where the dates in the other files are 6, though the type code G
    // is the same; the width has to be taken from the layout, not from the code.
    f.add(14, 'G', "Start Date Time");
    f.add(14, 'G', "End Date Time");
    f.add(14, 'G', "Created Date Time");
    f.add(14, 'G', "Modified Date Time");
    f.add(14, 'G', "Completed Date Time");
    f.add(40, '@', "Creator");
    f.add(1, '@', "Priority");
    f.add(5, 'A', "Category");
    f.add(7, '@', "Order");
    f.add(5, 'A', "Labourer");
    f.add(255, '@', "Comments");
    f.add(3, 'A', "Client Number");
    f.add(1, '@', "Event Type");
    f.add(252, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kInvEventFields.defs.data(), 16) ==
              647); // the last field keeps only 251 bytes on disk
// Start, end and modified times are indexed whole, 14 + 4 = 18, without the rearranging that
// arov's six-digit dates get. invevent_labourerDates joins labourer, start, end and status, 5 + 14
// + 14 + 1 + 4 = 38, so a labourer's events can be read in the order of their start. Created and
// completed times have no index.
constexpr KeyDef kInvEventKeys[] = {
    layout::unusedKeyZero(),
    layout::key(7, KeyUnique, "invevent_id", {layout::segment(kInvEventFields.defs.data(), 1)}),
    layout::key(9, KeyDuplicates, "invevent_category", {layout::segment(kInvEventFields.defs.data(), 10)}),
    layout::key(18, KeyDuplicates, "invevent_sDate", {layout::segment(kInvEventFields.defs.data(), 3)}),
    layout::key(18, KeyDuplicates, "invevent_eDate", {layout::segment(kInvEventFields.defs.data(), 4)}),
    layout::key(18, KeyDuplicates, "invevent_mDate", {layout::segment(kInvEventFields.defs.data(), 6)}),
    layout::key(11, KeyDuplicates, "invevent_order", {layout::segment(kInvEventFields.defs.data(), 11)}),
    layout::key(
        38, KeyDuplicates, "invevent_labourerDates",
        {layout::segment(kInvEventFields.defs.data(), 12), layout::segment(kInvEventFields.defs.data(), 3),
         layout::segment(kInvEventFields.defs.data(), 4), layout::segment(kInvEventFields.defs.data(), 2)}),
};

// The service order number that identifies the record is field 13, in the middle of the layout, so
// fields may be added behind it without disturbing the keys; the 199 reserved bytes at the end are
// the room for that.
constexpr auto kInvSvcHeaderFields = [] {
    layout::Fields<33> f;
    f.add(15, 'A', "Package ID");
    f.add(25, '@', "Description");
    f.add(6, 'B', "Qty Ordered");
    f.add(5, 'A', "Customer Number");
    f.add(10, '@', "PO Number");
    f.add(6, 'G', "Order Date");
    f.add(6, 'G', "Date In");
    f.add(6, 'G', "Date Out");
    f.add(1, '@', "Status Flag");
    f.add(17, '@', "Comments");
    f.add(1, '@', "Type Flag");
    f.add(2, '@', "Cost Code");
    f.add(7, 'A', "Service Order Number");
    f.add(1, 'C', "Default Price Level");
    f.add(1, '@', "Extended Type Flag");
    f.add(7, '@', "Last Invoice Number");
    // Not indexed: invsvcheader_cust covers field 4, the order's own customer, so orders billed to
    // someone else are not found under the payer.
    f.add(5, 'A', "BillTo Customer Number");
    f.add(60, '@', "Contact Email Address");
    f.add(2, '@', "Salesperson");
    f.add(10, '@', "FOB");
    f.add(11, '@', "Terms");
    f.add(14, '@', "Ship Via");
    f.add(6, 'G', "Date Requested");
    f.add(25, '@', "Contact Name");
    f.add(12, '@', "Contact Home Phone");
    f.add(12, '@', "Contact Work Phone");
    f.add(12, '@', "Contact Fax");
    f.add(12, '@', "Contact Cell Phone");
    f.add(20, '@', "Keys");
    f.add(40, '@', "Location");
    f.add(20, '@', "Writer");
    f.add(1, '@', "Require Confirmation");
    f.add(199, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kInvSvcHeaderFields.defs.data(), 33) == 577); // 1 unnamed bytes end the record
// invsvcheader_packageID allows duplicates, so several service orders can name the same package,
// whose own record in invpkgheader is unique by that ID.
constexpr KeyDef kInvSvcHeaderKeys[] = {
    layout::unusedKeyZero(),
    layout::key(7, KeyUnique, "invsvcheader_wonum", {layout::segment(kInvSvcHeaderFields.defs.data(), 13)}),
    layout::key(9, KeyDuplicates, "invsvcheader_cust", {layout::segment(kInvSvcHeaderFields.defs.data(), 4)}),
    layout::key(19, KeyDuplicates, "invsvcheader_packageID",
                {layout::segment(kInvSvcHeaderFields.defs.data(), 1)}),
};

// Twenty fields in 511 bytes. The Package ID has the same width and type code as the one in
// invsvcheader, which is how an order leads to its package.
constexpr auto kInvPkgHeaderFields = [] {
    layout::Fields<20> f;
    f.add(15, 'A', "Package ID");
    f.add(15, 'A', "Primary Component ID");
    f.add(12, '@', "Primary Component Type");
    f.add(15, 'A', "Primary Component Item");
    f.add(5, 'A', "Primary Component Owner");
    f.add(43, '@', "Description");
    f.add(6, 'G', "Date Created");
    f.add(6, 'G', "Date Deliver");
    f.add(6, 'G', "Date Shipped");
    f.add(20, '@', "Hull Number");
    f.add(20, '@', "Vessel Registration");
    f.add(1, '@', "Status");
    f.add(3, '@', "Finance Code");
    f.add(6, 'G', "Date Invoiced");
    f.add(30, '@', "Custom 1");
    f.add(30, '@', "Custom 2");
    f.add(30, '@', "Custom 3");
    f.add(30, '@', "Custom 4");
    f.add(30, '@', "Custom 5");
    f.add(188, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kInvPkgHeaderFields.defs.data(), 20) == 511); // 2 unnamed bytes end the record
// Only the Package ID must be unique. Owner, description and vessel registration are indexed for
// searching, each with the four address bytes: 5 + 4, 43 + 4 and 20 + 4. The hull number has no
// index.
constexpr KeyDef kInvPkgHeaderKeys[] = {
    layout::unusedKeyZero(),
    layout::key(15, KeyUnique, "invpkgheader_id", {layout::segment(kInvPkgHeaderFields.defs.data(), 1)}),
    layout::key(9, KeyDuplicates, "invpkgheader_owner",
                {layout::segment(kInvPkgHeaderFields.defs.data(), 5)}),
    layout::key(47, KeyDuplicates, "invpkgheader_desc",
                {layout::segment(kInvPkgHeaderFields.defs.data(), 6)}),
    layout::key(24, KeyDuplicates, "invpkgheader_reg",
                {layout::segment(kInvPkgHeaderFields.defs.data(), 11)}),
};

// Thirty-eight fields in 341 bytes, with prices by cut and by roll. The Stock Number that
// identifies the style is last, at byte 326.
constexpr auto kInvStyMFields = [] {
    layout::Fields<38> f;
    f.add(25, '@', "Description");
    f.add(6, '@', "Style Number");
    f.add(15, '@', "Vendor Label");
    f.add(8, 'C', "Cut Price");
    f.add(8, 'C', "Roll Price");
    f.add(8, 'C', "Special Cut Price");
    f.add(8, 'C', "Special Roll Price");
    f.add(20, '@', "Comment 1");
    f.add(20, '@', "Comment 2");
    f.add(8, 'C', "Sell Price 1");
    f.add(8, 'C', "Sell Price 2");
    f.add(8, 'C', "Sell Price 3");
    f.add(8, 'C', "Sell Price 4");
    f.add(15, '@', "Pad Item Number");
    f.add(8, 'C', "US Cut Price");
    f.add(6, 'B', "Width");
    // Cut and roll specials have their own start and end dates, four fields in all, so one can run
    // while the other does not.
    f.add(6, 'G', "Cut Start Date");
    f.add(6, 'G', "Cut End Date");
    f.add(6, 'G', "Roll Start Date");
    f.add(6, 'G', "Roll End Date");
    f.add(6, '@', "Unit Of Order");
    f.add(5, '@', "Unit Of Sale");
    f.add(2, '@', "Labour Rate Code");
    f.add(8, 'C', "US Roll Price");
    f.add(8, '@', "Admin Cost");
    f.add(8, '@', "Freight Cost");
    f.add(2, '@', "Sku");
    f.add(5, '@', "Ounce");
    f.add(20, '@', "Fibre");
    f.add(6, '@', "Backing");
    f.add(10, '@', "Treatment");
    f.add(10, '@', "Product Group");
    f.add(5, 'A', "Vendor Number");
    f.add(7, 'A', "AR Product Code");
    f.add(7, 'A', "AP Product Code");
    f.add(7, 'E', "GL Cost Account");
    f.add(7, 'E', "GL Withdrawal Account");
    f.add(15, 'A', "Stock Number");
    return f;
}();
static_assert(layout::widthOf(kInvStyMFields.defs.data(), 38) == 341);
// invstyd takes only the first 20 of the description's 25 characters, 20 + 4 = 24, so descriptions
// that differ in the last five are equal in the index. The Style Number, field 2, allows
// duplicates; the unique key is the Stock Number, field 38.
constexpr KeyDef kInvStyMKeys[] = {
    layout::unusedKeyZero(),
    layout::key(15, KeyUnique, "invstyi", {layout::segment(kInvStyMFields.defs.data(), 38)}),
    layout::key(24, KeyDuplicates, "invstyd", {layout::segmentPart(kInvStyMFields.defs.data(), 1, 0, 20)}),
    layout::key(10, KeyDuplicates, "invstys", {layout::segment(kInvStyMFields.defs.data(), 2)}),
    layout::key(19, KeyDuplicates, "invstyp", {layout::segment(kInvStyMFields.defs.data(), 3)}),
    layout::key(9, KeyDuplicates, "invstyv", {layout::segment(kInvStyMFields.defs.data(), 33)}),
};

// The order's own header only: vendor, purchaser and ship-to details are stored as text in it, so
// later changes in the vendor record do not reach an existing order by themselves.
constexpr auto kInvPoHeaderFields = [] {
    layout::Fields<28> f;
    f.add(6, 'G', "Order Date");
    f.add(6, 'G', "Required Date");
    f.add(5, 'A', "Vendor Number");
    f.add(20, '@', "Vendor Phone");
    f.add(25, '@', "Contact Name");
    f.add(25, '@', "Purchaser Name");
    f.add(3, '@', "Tax");
    f.add(1, '@', "Time Shipments");
    f.add(25, '@', "Comments");
    f.add(7, 'A', "Purchase Order Number");
    f.add(1, '@', "Completion Flag");
    f.add(1, '@', "Creation Flag");
    f.add(20, '@', "Contact Phone");
    f.add(60, '@', "Contact Email");
    f.add(20, '@', "Purchaser Phone");
    f.add(60, '@', "Purchaser Email");
    f.add(25, '@', "Shipto Name 1");
    f.add(25, '@', "Shipto Name 2");
    f.add(25, '@', "Shipto Address 1");
    f.add(25, '@', "Shipto Address 2");
    f.add(25, '@', "Shipto City");
    f.add(7, '@', "Shipto Postal Code");
    f.add(10, '@', "FOB");
    f.add(11, '@', "Terms");
    f.add(14, '@', "Ship Via");
    f.add(13, '@', "Freight");
    f.add(20, '@', "Reference Number");
    f.add(43, '@', "Tag Name");
    return f;
}();
static_assert(layout::widthOf(kInvPoHeaderFields.defs.data(), 28) == 528);
// Field 10, the order number, is unique; the vendor key, 5 + 4 = 9, gathers a vendor's orders
// without any order by date.
constexpr KeyDef kInvPoHeaderKeys[] = {
    layout::unusedKeyZero(),
    layout::key(7, KeyUnique, "invpoheader_ponum", {layout::segment(kInvPoHeaderFields.defs.data(), 10)}),
    layout::key(9, KeyDuplicates, "invpoheader_vendor", {layout::segment(kInvPoHeaderFields.defs.data(), 3)}),
};

// Additional addresses of a customer. City and province are separate fields here, 22 and 3 wide,
// where armast holds both in one field of 25.
constexpr auto kArAddMFields = [] {
    layout::Fields<15> f;
    f.add(25, '@', "Name 1");
    f.add(25, '@', "Name 2");
    f.add(25, '@', "Address 1");
    f.add(25, '@', "Address 2");
    f.add(22, '@', "City");
    f.add(3, '@', "Province");
    f.add(7, '@', "Postal Code");
    f.add(12, '@', "Phone Number");
    f.add(5, 'A', "Customer Number");
    f.add(12, '@', "Fax Number");
    f.add(35, '@', "Email Address");
    f.add(16, '@', "Direct Line");
    f.add(25, '@', "Contact Info");
    f.add(25, '@', "Business Hours");
    f.add(25, '@', "Shipping Info");
    return f;
}();
static_assert(layout::widthOf(kArAddMFields.defs.data(), 15) == 287); // 3 unnamed bytes end the record
// The single key joins customer number, ten characters of the city, postal code and ten of the
// phone: 5 + 10 + 7 + 10 = 32. It is unique, so two addresses of one customer that agree in all
// four parts cannot both be stored, even when the street differs. Changing any of these fields
// also changes the key.
constexpr KeyDef kArAddMKeys[] = {
    layout::unusedKeyZero(),
    layout::key(32, KeyUnique, "araddi",
                {layout::segment(kArAddMFields.defs.data(), 9),
                 layout::segmentPart(kArAddMFields.defs.data(), 5, 0, 10),
                 layout::segment(kArAddMFields.defs.data(), 7),
                 layout::segmentPart(kArAddMFields.defs.data(), 8, 0, 10)}),
};

// One record per receivables invoice, which also holds the credit, the adjustment and the service
// charge with their dates.
constexpr auto kArOvFields = [] {
    layout::Fields<14> f;
    f.add(7, '@', "Invoice Number");
    f.add(6, 'G', "Invoice Date");
    f.add(6, 'G', "Due Date");
    f.add(12, 'C', "Invoice Amount");
    f.add(9, 'C', "Discount Amount");
    f.add(6, 'G', "Credit Date");
    f.add(12, 'C', "Credit Amount");
    f.add(6, 'G', "Adjustment Date");
    f.add(12, 'C', "Adjustment Amount");
    f.add(9, 'C', "Service Charge");
    f.add(4, '@', "Salesperson");
    f.add(2, '@', "Territory");
    f.add(6, '@', "Interest Invoice");
    f.add(5, 'A', "Customer Number");
    return f;
}();
static_assert(layout::widthOf(kArOvFields.defs.data(), 14) == 102);
// The invoice number alone is unique. arcv sorts a customer's invoices by date: it takes
// characters 5 and 6 of the date before the first four, so 123105 is indexed as 051231, and the
// length is 5 + 2 + 4 + 4 = 15. With a two-digit year, dates from 2000 on sort before those of the
// 1990s.
constexpr KeyDef kArOvKeys[] = {
    layout::unusedKeyZero(),
    layout::key(7, KeyUnique, "ariv", {layout::segment(kArOvFields.defs.data(), 1)}),
    layout::key(15, KeyDuplicates, "arcv",
                {layout::segment(kArOvFields.defs.data(), 14),
                 layout::segmentPart(kArOvFields.defs.data(), 2, 4, 2),
                 layout::segmentPart(kArOvFields.defs.data(), 2, 0, 4)}),
};

// The product code stands last, at byte 169, and the ledger account it posts to first. The twelve
// prior months are separate fields, 6 to 17, so month n is field n + 5.
constexpr auto kArPcMastFields = [] {
    layout::Fields<18> f;
    f.add(7, 'E', "GL Account");
    f.add(25, '@', "Description");
    f.add(9, 'C', "Current Month");
    f.add(10, 'C', "Current Year");
    f.add(10, 'C', "Prior Year");
    f.add(9, 'C', "Prior Month 1");
    f.add(9, 'C', "Prior Month 2");
    f.add(9, 'C', "Prior Month 3");
    f.add(9, 'C', "Prior Month 4");
    f.add(9, 'C', "Prior Month 5");
    f.add(9, 'C', "Prior Month 6");
    f.add(9, 'C', "Prior Month 7");
    f.add(9, 'C', "Prior Month 8");
    f.add(9, 'C', "Prior Month 9");
    f.add(9, 'C', "Prior Month 10");
    f.add(9, 'C', "Prior Month 11");
    f.add(9, 'C', "Prior Month 12");
    f.add(7, 'A', "Product Code");
    return f;
}();
static_assert(layout::widthOf(kArPcMastFields.defs.data(), 18) == 176); // 4 unnamed bytes end the record
// Only the product code is indexed; going from a ledger account to its codes means reading the
// file through.
constexpr KeyDef kArPcMastKeys[] = {
    layout::unusedKeyZero(),
    layout::key(7, KeyUnique, "arpcidx", {layout::segment(kArPcMastFields.defs.data(), 18)}),
};

// The payables product codes are laid out as the receivables ones.
constexpr auto& kApPcMastFields = kArPcMastFields;
// Position 18 is the Product Code because the payables share the receivables field list. A change
// to that list therefore changes both files, and only the index name differs here.
constexpr KeyDef kApPcMastKeys[] = {
    layout::unusedKeyZero(),
    layout::key(7, KeyUnique, "appcidx", {layout::segment(kApPcMastFields.defs.data(), 18)}),
};

// The payables side of an invoice, 172 bytes. Its invoice number is 10 wide, against 7 in arov, so
// the two cannot be treated as the same kind of key.
constexpr auto kApInvoiceFields = [] {
    layout::Fields<20> f;
    f.add(10, '@', "Invoice Number");
    f.add(6, 'G', "Invoice Date");
    f.add(6, 'G', "Due Date");
    f.add(12, 'C', "Invoice Amount");
    f.add(4, '@', "Reserved");
    f.add(8, 'C', "Discount Amount");
    f.add(6, 'G', "Credit Date");
    f.add(12, 'C', "Credit Amount");
    f.add(6, 'G', "Adjustment Date");
    f.add(12, 'C', "Adjustment Amount");
    f.add(10, 'A', "PO Number");
    f.add(12, '@', "Comment Line");
    f.add(1, '@', "Flag");
    f.add(5, 'A', "Vendor Number");
    f.add(1, '@', "Deferred Invoice");
    f.add(1, '@', "Deferred Payment");
    f.add(15, '@', "Original Invoice");
    f.add(15, '@', "Reserved 1");
    f.add(15, '@', "Reserved 2");
    f.add(15, '@', "Reserved 3");
    return f;
}();
static_assert(layout::widthOf(kApInvoiceFields.defs.data(), 20) == 172);
// Different vendors can use the same invoice number, so apinvoice_invvend is unique only on number
// and vendor together, 10 + 5. The two other keys start with the vendor and put the date's last
// two digits first, as arcv does: one by invoice date, field 2, the other by due date, field 3,
// where 013106 is indexed as 060131.
constexpr KeyDef kApInvoiceKeys[] = {
    layout::unusedKeyZero(),
    layout::key(15, KeyUnique, "apinvoice_invvend",
                {layout::segment(kApInvoiceFields.defs.data(), 1),
                 layout::segment(kApInvoiceFields.defs.data(), 14)}),
    layout::key(15, KeyDuplicates, "apinvoice_venddate",
                {layout::segment(kApInvoiceFields.defs.data(), 14),
                 layout::segmentPart(kApInvoiceFields.defs.data(), 2, 4, 2),
                 layout::segmentPart(kApInvoiceFields.defs.data(), 2, 0, 4)}),
    layout::key(15, KeyDuplicates, "apinvoice_venddue",
                {layout::segment(kApInvoiceFields.defs.data(), 14),
                 layout::segmentPart(kApInvoiceFields.defs.data(), 3, 4, 2),
                 layout::segmentPart(kApInvoiceFields.defs.data(), 3, 0, 4)}),
};

// Six fields in 48 bytes; the two rates are type @ and not C as the prices in the other layouts
// are.
constexpr auto kInvCdmFields = [] {
    layout::Fields<6> f;
    f.add(25, '@', "Comment");
    f.add(8, '@', "Retail Rate");
    f.add(8, '@', "Cost Rate");
    f.add(1, '@', "Pst Taxable");
    f.add(1, '@', "Employee");
    f.add(5, 'A', "Cost Designation");
    return f;
}();
static_assert(layout::widthOf(kInvCdmFields.defs.data(), 6) == 48);
// The designation is field 6, the last one, at byte 43.
constexpr KeyDef kInvCdmKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyUnique, "invcdi", {layout::segment(kInvCdmFields.defs.data(), 6)}),
};

// Each procedure carries its ledger account and receivables product code, in the widths and type
// codes that glmast and arpcmast use for theirs.
constexpr auto kArProcedureFields = [] {
    layout::Fields<8> f;
    f.add(9, 'A', "Procedure ID");
    f.add(25, '@', "Description");
    f.add(5, '@', "Fee Code");
    f.add(1, '@', "Billing Code");
    f.add(12, 'C', "Billing Amount");
    f.add(7, 'E', "GL Account");
    f.add(7, 'A', "AR Product Code");
    f.add(60, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kArProcedureFields.defs.data(), 8) == 126);
constexpr KeyDef kArProcedureKeys[] = {
    layout::unusedKeyZero(),
    layout::key(9, KeyUnique, "arprocedure_id", {layout::segment(kArProcedureFields.defs.data(), 1)}),
};

// The ID is type @ here, not A as the procedure's and the doctor's are, so one formatting routine
// cannot be assumed for all three.
constexpr auto kArDiagnoseFields = [] {
    layout::Fields<3> f;
    f.add(7, '@', "Diagnose ID");
    f.add(43, '@', "Description");
    f.add(40, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kArDiagnoseFields.defs.data(), 3) == 90);
constexpr KeyDef kArDiagnoseKeys[] = {
    layout::unusedKeyZero(),
    layout::key(7, KeyUnique, "ardiagnose_id", {layout::segment(kArDiagnoseFields.defs.data(), 1)}),
};

// First and last name are separate fields, 3 and 4, and the index uses the last name only.
constexpr auto kArRefDocFields = [] {
    layout::Fields<19> f;
    f.add(5, 'A', "RefDoc ID");
    f.add(5, '@', "Title");
    f.add(20, '@', "First Name");
    f.add(20, '@', "Last Name");
    f.add(25, '@', "Address");
    f.add(25, '@', "City");
    f.add(2, '@', "Province");
    f.add(7, '@', "Postal");
    f.add(20, '@', "Phone");
    f.add(20, '@', "Cell");
    f.add(20, '@', "Work");
    f.add(20, '@', "Fax");
    f.add(60, '@', "Email");
    f.add(40, '@', "Comment");
    f.add(1, '@', "Type");
    f.add(11, '@', "MSP Payee Number");
    f.add(11, '@', "MSP Practitioner");
    f.add(10, '@', "Data Center");
    f.add(60, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kArRefDocFields.defs.data(), 19) == 382);
// Last names may repeat, 20 + 4 = 24, so a search by name can return several records and the ID
// has to settle which one is meant.
constexpr KeyDef kArRefDocKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyUnique, "arrefdoc_id", {layout::segment(kArRefDocFields.defs.data(), 1)}),
    layout::key(24, KeyDuplicates, "arrefdoc_name", {layout::segment(kArRefDocFields.defs.data(), 4)}),
};

// Ties each file stem to its layout. Twenty-one of the tables are defined below, glmast's in its
// own source, and the last ten come from the subledger layouts. The entries hold only addresses,
// so the list does not depend on the order in which the tables are initialised. A new layout is
// found by otherLayout_find only after it has a line here.
const OtherLayoutEntry kLayouts[] = {
    {"armast", &kArMastRecord},
    {"arextra", &kArExtraRecord},
    {"apvendor", &kApVendorRecord},
    {"invmast", &kInvMastRecord},
    {"invextra", &kInvExtraRecord},
    {"invsmast", &kInvSMastRecord},
    {"arpatient", &kArPatientRecord},
    {"invevent", &kInvEventRecord},
    {"invsvcheader", &kInvSvcHeaderRecord},
    {"invpkgheader", &kInvPkgHeaderRecord},
    {"invstym", &kInvStyMRecord},
    {"invpoheader", &kInvPoHeaderRecord},
    {"araddm", &kArAddMRecord},
    {"arov", &kArOvRecord},
    {"arpcmast", &kArPcMastRecord},
    {"appcmast", &kApPcMastRecord},
    {"apinvoice", &kApInvoiceRecord},
    {"invcdm", &kInvCdmRecord},
    {"arprocedure", &kArProcedureRecord},
    {"ardiagnose", &kArDiagnoseRecord},
    {"arrefdoc", &kArRefDocRecord},
    {"glmast", &kGlMasterRecord},
    {"arlivmas", &kArLiveRecord},
    {"arlicash", &kArCashRecord},
    {"aplive", &kApLiveRecord},
    {"invlive", &kInvLiveRecord},
    {"invstmas", &kStockCountRecord},
    {"invrecvHead", &kRecvHeadRecord},
    {"invlivesummary", &kLiveSummaryRecord},
    {"invsaleApproval", &kSaleApprovalRecord},
    {"invcommhist", &kCommHistRecord},
    {"invmop", &kInvMopRecord},
};

} // namespace

// Each table gives the field count, the key count, the record length, the fields and the keys. The
// key count leaves out the filler entry 0, so armast has 4 for an array of five. Both counts are
// written by hand and must follow the lists above. The length is the one on disk, which can differ
// from the sum of the fields.
const FieldTable kArMastRecord = {22, 4, kArMastLength, kArMastFields.defs.data(), kArMastKeys};
const FieldTable kArExtraRecord = {63, 3, kArExtraLength, kArExtraFields.defs.data(), kArExtraKeys};
const FieldTable kApVendorRecord = {53, 2, kApVendorLength, kApVendorFields.defs.data(), kApVendorKeys};
const FieldTable kInvMastRecord = {33, 4, kInvMastLength, kInvMastFields.defs.data(), kInvMastKeys};
const FieldTable kInvExtraRecord = {68, 1, kInvExtraLength, kInvExtraFields.defs.data(), kInvExtraKeys};
const FieldTable kInvSMastRecord = {9, 2, kInvSMastLength, kInvSMastFields.defs.data(), kInvSMastKeys};
const FieldTable kArPatientRecord = {22, 3, kArPatientLength, kArPatientFields.defs.data(), kArPatientKeys};
// Seven keys, the most of the tables here; a key added to kInvEventKeys stays out of use until
// this number is raised as well.
const FieldTable kInvEventRecord = {16, 7, kInvEventLength, kInvEventFields.defs.data(), kInvEventKeys};
const FieldTable kInvSvcHeaderRecord = {33, 3, kInvSvcHeaderLength, kInvSvcHeaderFields.defs.data(),
                                        kInvSvcHeaderKeys};
const FieldTable kInvPkgHeaderRecord = {20, 4, kInvPkgHeaderLength, kInvPkgHeaderFields.defs.data(),
                                        kInvPkgHeaderKeys};
const FieldTable kInvStyMRecord = {38, 5, kInvStyMLength, kInvStyMFields.defs.data(), kInvStyMKeys};
const FieldTable kInvPoHeaderRecord = {28, 2, kInvPoHeaderLength, kInvPoHeaderFields.defs.data(),
                                       kInvPoHeaderKeys};
const FieldTable kArAddMRecord = {15, 1, kArAddMLength, kArAddMFields.defs.data(), kArAddMKeys};
const FieldTable kArOvRecord = {14, 2, kArOvLength, kArOvFields.defs.data(), kArOvKeys};
const FieldTable kArPcMastRecord = {18, 1, kArPcMastLength, kArPcMastFields.defs.data(), kArPcMastKeys};
// Shares its fields with arpcmast but has its own length constant and keys, so a change in the
// record length has to be made for both.
const FieldTable kApPcMastRecord = {18, 1, kApPcMastLength, kApPcMastFields.defs.data(), kApPcMastKeys};
const FieldTable kApInvoiceRecord = {20, 3, kApInvoiceLength, kApInvoiceFields.defs.data(), kApInvoiceKeys};
const FieldTable kInvCdmRecord = {6, 1, kInvCdmLength, kInvCdmFields.defs.data(), kInvCdmKeys};
const FieldTable kArProcedureRecord = {8, 1, kArProcedureLength, kArProcedureFields.defs.data(),
                                       kArProcedureKeys};
const FieldTable kArDiagnoseRecord = {3, 1, kArDiagnoseLength, kArDiagnoseFields.defs.data(),
                                      kArDiagnoseKeys};
const FieldTable kArRefDocRecord = {19, 2, kArRefDocLength, kArRefDocFields.defs.data(), kArRefDocKeys};

// Compares the whole stem with case, so "invrecvHead" is found but "invrecvhead" is not, and
// neither is a name with the client still attached, such as "armast.001". A null or unknown stem
// gives a null pointer, which the caller has to test. The table returned is static and must not be
// freed.
const FieldTable* otherLayout_find(const char* stem) {
    if (stem == nullptr)
        return nullptr;
    for (const OtherLayoutEntry& e : kLayouts)
        if (std::strcmp(e.stem, stem) == 0)
            return e.table;
    return nullptr;
}

// The list has no closing entry, so a caller that walks it needs the count, 32 at present; count
// may be null for one that does not. The pointer stays valid for the whole run.
const OtherLayoutEntry* otherLayout_all(int* count) {
    if (count)
        *count = static_cast<int>(sizeof kLayouts / sizeof kLayouts[0]);
    return kLayouts;
}
