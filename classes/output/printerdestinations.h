#pragma once
// The destinations a report can be sent to: the printers of the application server from the
// client's printer control file, or the printers of this computer, followed by the pseudo
// destinations (screen, e-mail, the desktop mail program, the user's own PC, PDF and the switch
// between the two printer lists). The destination combo shows this table; tests use it alone.

#include <string>
#include <vector>

// Indexes of the pseudo destinations; GetSelectedSlot gives their negatives.
enum PseudoDestination {
    PseudoNone = 0,
    PseudoScreen = 1,
    PseudoEmail = 2,
    PseudoLocalEmail = 3,
    PseudoLocal = 4,
    PseudoPdf = 5,
    PseudoToggle = 6,
};

// The module key sent with every print or conversion request: 1 "gl", 2 "ar", 3 "ap",
// 5 "pay", anything else "inv".
const char* printer_moduleKey(int module);

class PrinterDestinations {
public:
    static constexpr int kEntries = 40;   // entry 0 unused
    static constexpr int kTextSize = 128; // display texts and destinations keep 127 characters

    struct Entry {
        std::string text;
        std::string destination;
    };

    PrinterDestinations();

    // "Unix": the control file and the pseudo destinations; "Win": this computer's printers
    // (the default printer's slot replaces slot). Resets the table; returns the slot to select.
    int fill(const char* system, const char* moduleKey, int slot);
    // The control file "qorctl.<client>" in the data folder, else "qor.ctl" there. Without a
    // data folder and client: "MKN_SETUP not run.. cannot continue" and exit code 1. Neither file:
    // a message naming the last one tried; only the pseudo destinations are listed then.
    void readPrinterFile();
    // This computer's printers (with a local queue the PC's "printer.info"); the default
    // printer's slot, 0 when there is none.
    int loadWindowsPrinters();

    // The entries the combo lists, in order.
    std::vector<int> listedEntries() const;
    bool isListed(int entry) const;

    // The entry a stored slot selects: a negative slot is a pseudo destination by its code,
    // -1 (a stored Screen choice) meaning "<PDF>" unless screenAsPdf is false; -1 when it
    // names nothing.
    int entryForSlot(int slot, bool screenAsPdf = true) const;
    // Records entry as the selection (-1: none).
    void select(int entry);
    // The selected slot, or with asCode and a pseudo destination selected, minus its index.
    int selectedSlot(int asCode) const;
    int isPseudoDestination(int slot) const;
    int pseudoDestinationIndex(int slot) const;

    // The table.
    Entry entries[kEntries];
    int count = 0;
    bool windowsPrinters = false;
    int pseudoIndex[8];

    // Set before fill.
    bool hideScreen = true;
    bool hideEmail = false;
    bool hideLocalEmail = false;
    bool hideLocal = false;
    bool hidePdf = false;
    bool ninePrinters = false;
    bool pdfDocument = false; // the print files are PDF documents already
    bool toggle = false;      // offer the switch between the printer lists
    std::string moduleKey;

    // The selection.
    int slot = -1;
    std::string text;
    std::string destination;
    bool emailSelected = false;

private:
    void reset();
    void add(const std::string& text, const std::string& destination, int pseudo = PseudoNone);
    void appendPseudoDestinations();
};
