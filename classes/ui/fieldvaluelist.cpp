/*
 * Shows a record as a two-column list of field names and editable values. Attach builds the rows
 * from a layout and gives each its field number as row key; later steps find the field by that
 * key, so removing a row does not upset the others. LoadFields then fills the value cells from the
 * file and StoreFields writes them back; neither copies a value until Attach has supplied both a
 * file and a layout.
 */
#include "fieldvaluelist.h"

#include "combobox.h"
#include "ctreedb.h"
#include "datetext.h"

#include <QComboBox>

namespace {

constexpr int kValueColumn = 1;
constexpr int kDropList = 1;

} // namespace

CFieldValueList::CFieldValueList(QWidget* parent) : CReportCtrl(parent) {}

void CFieldValueList::Attach(CQOR_CtreeDB* file, const FieldTable* layout) {
    m_file = file;
    m_layout = layout;
    DeleteRows(RPT_ALL);
    DeleteAllColumns();
    CReportColumnDef name;
    name.title = "Field";
    name.width = 24;
    AddColumn(name);
    CReportColumnDef value;
    value.title = "Value";
    value.width = 40;
    AddColumn(value);
    EnableHeaderSort(false);
    SetAlternateRowColor(true, 0xF7F7F7);
    if (!layout)
        return;
    // Field numbers run from 1 to fieldCount; 0 is no field here.
    for (int f = 1; f <= layout->fieldCount; ++f) {
        const FieldDef& def = layout->fields[f];
        const int row = InsertRow(GetRowCount(), def.name);
        SetRowKey(row, f);
        SetCellBackColor(row, 0, kNameShade, false);
        SetCellEditable(row, kValueColumn, 1, def.type, def.length, 0);
    }
    EnableEdit(1);
}

void CFieldValueList::RemoveField(int field) {
    const int row = FieldRow(field);
    if (row >= 0)
        DeleteRow(row, false);
}

void CFieldValueList::SetFieldChoices(int field, std::vector<std::pair<std::string, std::string>> choices) {
    const int row = FieldRow(field);
    if (row < 0)
        return;
    // The choices are moved into the callback, which owns them after this call returns. The cast
    // relies on the kDropList editor being a CQOR_ComboBox.
    SetCellEditor(row, kValueColumn, kDropList, field, 0, [choices = std::move(choices)](QWidget* combo) {
        auto* box = static_cast<CQOR_ComboBox*>(combo);
        for (const auto& [code, text] : choices)
            box->AddItem(code, text);
    });
}

void CFieldValueList::LoadFields() {
    if (!m_file || !m_layout)
        return;
    for (int row = 0; row < GetRowCount(); ++row) {
        const int f = GetRowKey(row);
        if (f < 1 || f > m_layout->fieldCount)
            continue;
        const FieldDef& def = m_layout->fields[f];
        SetCellTextTyped(row, kValueColumn, m_file->GetField(f), def.type, def.length, "");
    }
}

void CFieldValueList::StoreFields() {
    // Comes first, so text still being typed reaches its cell before the cells are read.
    EndEdit(true);
    if (!m_file || !m_layout)
        return;
    for (int row = 0; row < GetRowCount(); ++row) {
        const int f = GetRowKey(row);
        if (f < 1 || f > m_layout->fieldCount)
            continue;
        const FieldDef& def = m_layout->fields[f];
        std::string value = GetCellValueTyped(row, kValueColumn, def.type, def.length);
        if (def.type == 'G' && value.size() == 6) {
            // The cell gives a plain year; dates are stored with the decade letter, which the
            // date keys' order depends on.
            char date[8] = {};
            // copy adds no terminator; the zeroed buffer ends the six characters.
            value.copy(date, 6);
            date_addDays(date, 0);
            value = date;
        }
        m_file->SetField(f, value.c_str());
    }
}
