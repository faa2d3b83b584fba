/*
 * Maps a data file stem to its mirror table and decides which clients and fields are accepted. The
 * entries are constants with static lifetime, so the pointers handed out stay valid and are not to
 * be freed. Table names pass through one check of the client, and an empty name signals refusal.
 */
#include "mirrortables.h"

#include "otherlayouts.h"

#include <cctype>
#include <cstring>

namespace {

// Field numbers start at 1, so 0 is free to end these lists; without it a reader would run past
// the end.
constexpr int kNone[] = {0};
// The online log-in and the card, which the searches never show.
constexpr int kArExtraSkipped[] = {14, 15, 46, 47, 0};
constexpr int kApVendorSkipped[] = {33, 34, 0};

const MirrorTableEntry kTables[] = {
    {"armast", "AR_Customers_", &kArMastRecord, kArMastLength, kNone},
    {"arextra", "AR_CustExtra_", &kArExtraRecord, kArExtraLength, kArExtraSkipped},
    {"apvendor", "AP_Vendors_", &kApVendorRecord, kApVendorLength, kApVendorSkipped},
    {"invmast", "INV_Items_", &kInvMastRecord, kInvMastLength, kNone},
    {"invextra", "INV_ItemExtra_", &kInvExtraRecord, kInvExtraLength, kNone},
    {"invsvcheader", "INV_ServiceHeader_", &kInvSvcHeaderRecord, kInvSvcHeaderLength, kNone},
    {"invpkgheader", "INV_PackageHeader_", &kInvPkgHeaderRecord, kInvPkgHeaderLength, kNone},
};

} // namespace

const MirrorTableEntry* mirror_findTable(const char* stem) {
    if (stem == nullptr)
        return nullptr;
    for (const MirrorTableEntry& entry : kTables) {
        if (std::strcmp(entry.stem, stem) == 0)
            return &entry;
    }
    return nullptr;
}

const MirrorTableEntry* mirror_allTables(int* count) {
    if (count)
        *count = static_cast<int>(std::size(kTables));
    return kTables;
}

bool mirror_isClientNumber(std::string_view client) {
    // Compares with '0' and '9' directly, so the locale plays no part; "1" and "001" already fail
    // on length.
    return client.size() == 2 && client[0] >= '0' && client[0] <= '9' && client[1] >= '0' && client[1] <= '9';
}

std::string mirror_clientTable(std::string_view prefix, std::string_view client) {
    if (!mirror_isClientNumber(client))
        return {};
    return std::string(prefix) + std::string(client);
}

std::string mirror_tableName(const MirrorTableEntry& entry, const std::string& client) {
    return mirror_clientTable(entry.tablePrefix, client);
}

bool mirror_fieldMirrored(const MirrorTableEntry& entry, int field) {
    // Numbers outside the layout are refused first. After that a field is mirrored unless the
    // entry's list names it, as it does 14 for arextra.
    if (field < 1 || field > entry.layout->fieldCount)
        return false;
    for (const int* skipped = entry.skippedFields; *skipped != 0; ++skipped) {
        if (*skipped == field)
            return false;
    }
    return true;
}
