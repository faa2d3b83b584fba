#pragma once
// The inventory product's salespersons: the record file "invsalesperson" with its index by
// number, or the older text file "invsp.dat" where the record file does not exist. Both stay as
// the inventory product keeps them: the text file is only read. Passwords live in memory only
// while the list is loaded and are cleared with it.

#include "ctreedb.h"

#include <string>
#include <vector>

// invsalesperson: 20 fields, 377 bytes; its index "invsalesperson_id" by "Salesperson ID".
inline constexpr int kInvSalespersonLength = 377;
extern const FieldTable kInvSalespersonRecord;
constexpr int kSalespersonDataFile = 402;
constexpr int kSalespersonIndexFile = 403;
constexpr int kMaxSalespersons = 99;
constexpr int kDefaultSalespersonColour = 15247745;

struct SalespersonEntry {
    std::string number;   // 2 characters
    std::string name;     // up to 60
    std::string password; // up to 20
    char productSuffix = 0;
    char glSuffix = 0;
    int colour = kDefaultSalespersonColour;
    std::string email;
    char status = 0; // 'N' inactive
    long address = 0;
};

class CSalespersonList {
public:
    CSalespersonList() = default;
    ~CSalespersonList() { Clear(); }
    CSalespersonList(const CSalespersonList&) = delete;
    CSalespersonList& operator=(const CSalespersonList&) = delete;

    // Loads the folder's salespersons (the kit running; the data path need not be set), the
    // inactive ones too unless activeOnly. At most 99; the rest are named in the debug log.
    void Load(const std::string& folder, const std::string& client, bool activeOnly);
    // Forgets every entry, its password's bytes cleared first.
    void Clear();
    const std::vector<SalespersonEntry>& entries() const { return entries_; }

private:
    void add(SalespersonEntry entry);
    void loadRecords(const std::string& data, const std::string& index, bool activeOnly);
    void loadTextFile(const std::string& path);

    std::vector<SalespersonEntry> entries_;
};

// Passwords as the window compares them: ASCII letters lower-cased, at most 19 characters.
std::string salesperson_comparable(const std::string& password);
