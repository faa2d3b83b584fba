#pragma once
// The receivables close-out: the customers' month and year figures, the product-code months,
// the distribution and batch counters, the GL detail file, and the current-month or
// current-year flags of the live transactions, the live cash and the receivables' GL lines.

// Kit numbers of the receivables files in a close (each data file, then its keys).
enum CloseoutArFiles {
    CLOSE_ARMAST_FILE = 200, // aridx, arnidx, arphidx, arfnidx: 201 to 204
    CLOSE_ARPCMAST_FILE = 205, // arpcidx 206
    CLOSE_ARLIVE_FILE = 207, // arlivkey 208, arlivcik 209
    CLOSE_ARCASH_FILE = 210, // arlicasi, arlicasc, arlicasd, arlicadi: 211 to 214
};

inline constexpr const char* kArLiveSizeMessage = "AR Live record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data";
inline constexpr const char* kArCashSizeMessage =
    "AR Live Cash record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data";

// The engine for g_closeout's close mode on the receivables folder and client: 1 done; 0 when a
// file that is not made here is missing (after its message).
int closeout_runAR();
