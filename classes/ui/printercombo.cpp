/*
 * Keeps a combo box and a destination table in step: each item carries its table entry's number as
 * data, and the table, not the box, delivers the report.
 */
#include "printercombo.h"

#include "ansitext.h"
#include "reportdelivery.h"

#include <QSignalBlocker>

CPrinterCombo::CPrinterCombo(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, [this](int) { OnSelChange(); });
}

CPrinterCombo::~CPrinterCombo() = default;

void CPrinterCombo::LoadForModule(int module, const char* system, int slot) {
    FillList(system, printer_moduleKey(module), slot);
}

void CPrinterCombo::FillList(const char* system, const char* moduleKey, int slot) {
    slot = table_.fill(system, moduleKey, slot);
    {
        // Clearing and adding move the current index; blocked, listeners hear nothing until
        // SelectSlot settles the selection.
        QSignalBlocker quiet(this);
        clear();
        for (int entry : table_.listedEntries())
            addItem(ui_fromAnsi(table_.entries[entry].text), entry);
    }
    SelectSlot(slot);
}

void CPrinterCombo::SelectSlot(int slot) {
    const int entry = table_.entryForSlot(slot);
    {
        QSignalBlocker quiet(this);
        setCurrentIndex(findData(entry));
    }
    // activated fires only for the user's own choice, so a selection made by code is passed on
    // here.
    OnSelChange();
}

void CPrinterCombo::OnSelChange() {
    const int index = currentIndex();
    table_.select(index < 0 ? -1 : itemData(index).toInt());
    // This entry swaps the list instead of being a destination. The refill comes back here through
    // SelectSlot, which emits the signal, hence the return.
    if (table_.destination == "<SYSTOGGLE>") {
        FillList(table_.windowsPrinters ? "Unix" : "Win", "pay", 0);
        return;
    }
    emit destinationChanged();
}

int CPrinterCombo::DeliverReport(const char* serverName, const char* localPath, const char* destination,
                                 const char* subject, const char* address, const char* returnAddress) {
    return report_deliver(table_, serverName, localPath, destination, subject, address, returnAddress);
}
