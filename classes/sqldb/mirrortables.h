#pragma once
// Which data files the SQL mirror holds, under which table names, and which of their fields it
// leaves out. The mirror service fills these tables and the searches read them.

#include "ctreedb.h"

#include <string>
#include <string_view>

struct MirrorTableEntry {
    const char* stem;        // data file name before its client extension: "armast"
    const char* tablePrefix; // the table is the prefix followed by the client: "AR_Customers_"
    const FieldTable* layout;
    int recordLength;
    const int* skippedFields; // field numbers never mirrored (passwords, card numbers), 0 ends
};

// The entry of a data file stem; null for a file the mirror does not hold.
const MirrorTableEntry* mirror_findTable(const char* stem);
// Every entry, in a fixed order.
const MirrorTableEntry* mirror_allTables(int* count);

// A client number becomes part of a table name: only two digits are one.
bool mirror_isClientNumber(std::string_view client);
// The prefix followed by the client ("AR_Customers_" and "01"); empty unless the client is a
// client number. Every table name built from a module's client goes through here.
std::string mirror_clientTable(std::string_view prefix, std::string_view client);
// The table name of an entry for a client; empty unless the client is two digits.
std::string mirror_tableName(const MirrorTableEntry& entry, const std::string& client);

// Whether field n (1-based) of the entry's layout has a column.
bool mirror_fieldMirrored(const MirrorTableEntry& entry, int field);
