#pragma once
// The destination combo of every dialog that prints: the printers of the application server or
// of this computer, and the pseudo destinations. DeliverReport hands the finished print file to
// the chosen one.

#include "printerdestinations.h"

#include <QComboBox>

class CPrinterCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CPrinterCombo(QWidget* parent = nullptr);
    ~CPrinterCombo() override;

    // module 1 "gl", 2 "ar", 3 "ap", 5 "pay", anything else "inv"; then FillList.
    void LoadForModule(int module, const char* system, int slot);
    // system "Unix" (the control file) or "Win" (this computer's printers).
    void FillList(const char* system, const char* moduleKey, int slot);
    // An entry by its slot, or a pseudo destination by its negative code (-1 selects "<PDF>").
    void SelectSlot(int slot);
    // The selected slot; with asCode and a pseudo destination selected, minus its index.
    int GetSelectedSlot(int asCode) const { return table_.selectedSlot(asCode); }
    int IsPseudoDestination(int slot) const { return table_.isPseudoDestination(slot); }
    int PseudoDestinationIndex(int slot) const { return table_.pseudoDestinationIndex(slot); }

    // Called before FillList.
    void HideScreen() { table_.hideScreen = true; }
    void HideEmail() { table_.hideEmail = true; }
    void HideLocalEmail() { table_.hideLocalEmail = true; }
    void HideLocal() { table_.hideLocal = true; }
    void HidePdf() { table_.hidePdf = true; }
    void UseNinePrinters() { table_.ninePrinters = true; }
    void SetPdfDocumentMode(bool on) { table_.pdfDocument = on; }
    void SetToggle(bool on) { table_.toggle = on; }

    // The selection.
    const std::string& selectedText() const { return table_.text; }
    const std::string& selectedDestination() const { return table_.destination; }
    bool emailSelected() const { return table_.emailSelected; }
    const PrinterDestinations& destinations() const { return table_; }

    // 1 when the report was handed to its destination, 0 when cancelled or failed.
    int DeliverReport(const char* serverName, const char* localPath, const char* destination,
                      const char* subject, const char* address, const char* returnAddress);

signals:
    // The selection changed (the dialog's own handler runs on it).
    void destinationChanged();

private:
    void OnSelChange();

    PrinterDestinations table_;
};
