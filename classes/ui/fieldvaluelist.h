#pragma once
// A list of one record's fields, a row each: the field's name and its value, edited in place
// with the field's own type and length. Used where a support person edits a stored record by
// hand.

#include "reportctrl.h"

#include <string>
#include <utility>
#include <vector>

class CQOR_CtreeDB;
struct FieldTable;

class CFieldValueList : public CReportCtrl {
public:
    static constexpr ColorRef kNameShade = 0xF9ECE5;

    explicit CFieldValueList(QWidget* parent = nullptr);

    // Rows for every field of the layout, keyed by field number; the file's fields are the
    // ones loaded and stored.
    void Attach(CQOR_CtreeDB* file, const FieldTable* layout);
    // The row of a field, -1 when it has none.
    int FieldRow(int field) const { return FindRowByKey(field); }
    void RemoveField(int field);
    // A drop-down of (stored value, shown text) pairs in place of the typed editor.
    void SetFieldChoices(int field, std::vector<std::pair<std::string, std::string>> choices);
    // The file's current fields into the value cells, in display form.
    void LoadFields();
    // Ends any edit and copies each value cell into its field, in stored form.
    void StoreFields();

private:
    CQOR_CtreeDB* m_file = nullptr;
    const FieldTable* m_layout = nullptr;
};
