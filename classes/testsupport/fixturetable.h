#pragma once
// A table object over any layout with every key of it, created when missing, for writing a
// fixture's records field by field.

#include "ctreedb.h"

#include <initializer_list>
#include <string>
#include <utility>

class FixtureTable : public CQOR_CtreeDB {
public:
    // The data file takes `number`, its keys the numbers after it.
    FixtureTable(int number, const char* stem, const FieldTable& table) {
        SetFile(number, stem);
        SetFieldTable(&table);
        for (int k = 1; k <= table.keyCount; ++k)
            AddKey(number + k, &table.keys[k], table.keys[k].indexName);
        SetCreateWhenMissing(true);
    }
    // Writes a new record of the given fields; its address.
    long add(std::initializer_list<std::pair<int, std::string>> fields) {
        ClearFields();
        for (const auto& [field, text] : fields)
            SetField(field, text.c_str());
        WriteRecord(true);
        return GetRecordAddress();
    }
};
