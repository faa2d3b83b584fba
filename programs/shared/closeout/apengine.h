#pragma once
// The payables close-out: the vendors' month and year figures, the product-code months, the
// distribution and batch counters, the live transactions' and GL lines' flags, and at a month
// end the printed-cheque file and the cheque list cleared of what is done with.

#include <string>

// Kit numbers of the payables files in a close (each data file, then its keys).
enum CloseoutApFiles {
    CLOSE_APVENDOR_FILE = 220, // apvendor_number 221, apvendor_name 222
    CLOSE_APPCMAST_FILE = 223, // appcidx 224
    CLOSE_APLIVE_FILE = 225,   // aplive_dateID, _vendInvoice, _vendDate, _vendCheque: 226 to 229
};

inline constexpr const char* kApLiveSizeMessage = "AP Live record Size is Incorrect (%d)(%d)- Call QOR";
// The printed-cheque file: the count's text line in the first record's place, then records.
inline constexpr int kApChequeRecord = 76;
// The payables cheque list: the header "%d\n%.0f\n%.0f\n" in the first record's place.
inline constexpr int kApChequeListRecord = 40;

// The engine for g_closeout's close mode on the payables folder and client: 1 done; 0 when a
// file that is not made here is missing (after its message, before any change).
int closeout_runAP();
// The printed cheques a month end keeps: types other than 1, 4, 6 and 7 dated at most 180 days
// before today. The new file's bytes.
std::string apch_keptBytes(const std::string& bytes);
// The cheque list without its cashed ('1') and cancelled ('2') cheques. The new file's bytes.
std::string apchl_keptBytes(const std::string& bytes);
