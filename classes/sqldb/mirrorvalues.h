#pragma once
// A data file's record as the row of its mirror table: one column per mirrored field, named as
// in the layout, typed for the searches' comparisons.

#include "mirrortables.h"

#include <optional>
#include <string>
#include <vector>

enum class MirrorColumnKind { Text, Id, Digits, Number, Date, DateTime };

struct MirrorColumn {
    int field;        // 1-based field number of the layout
    std::string name; // the field's name
    MirrorColumnKind kind;
    int width; // the field's width in the record
    int offset;
};

// The mirrored columns of an entry, in field order.
std::vector<MirrorColumn> mirror_columns(const MirrorTableEntry& entry);

// CREATE TABLE IF NOT EXISTS for the table: `CtreeDRN` BIGINT primary key first.
std::string mirror_createStatement(const std::string& table, const std::vector<MirrorColumn>& columns);

// A column's name as an identifier in backquotes.
std::string mirror_quoteIdentifier(const std::string& name);

// One value of a row: text (Windows-1252) or a number; no value is NULL.
struct MirrorValue {
    bool null = false;
    bool isNumber = false;
    double number = 0;
    std::string text;
};

// The column's value in a record image of the entry's length.
MirrorValue mirror_value(const MirrorColumn& column, const char* record);
