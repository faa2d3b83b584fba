#pragma once
// What the customer, vendor and item searches through the server search and list: the search
// fields and the columns. Customers and items take theirs from a text file in the module's data
// folder ("custfinder.<client>", "stockfinder.<client>"), vendors have a fixed set. The shared
// library's search dialog and the server stand-in read the same file: the server learns from it
// how many search texts the dialog sends.
//
// The file: line 1 unused; for items line 2 the hide-zero-quantity value and line 3 the
// roll-unit pattern; then three lines per entry: the field ("41", "41E" for the extra record,
// then '!' to search it too or '#' to search it only), the title and the width. Lines starting
// with ';' are comments; carriage returns are dropped.

#include <string>
#include <vector>

enum GenericSearchKind { GenericSearchCustomers = 2, GenericSearchVendors = 3, GenericSearchItems = 4 };

inline constexpr int kGenericSearchFieldMax = 10;
inline constexpr int kGenericSearchColumnMax = 15;
inline constexpr int kGenericSearchTitleMax = 60;

// Where a field's text comes from.
enum GenericSearchSource { SourceMaster = 0, SourceExtra = 1 };

struct GenericSearchField {
    int field = 0;
    int source = SourceMaster;
    int width = 0; // also the input's length limit
    char type = '@';
    std::string title;
};

struct GenericSearchColumn {
    int field = 0;
    int source = SourceMaster;
    int width = 0;     // characters of the field's text the column keeps
    int listWidth = 0; // characters the list column is wide
    char type = '@';
    std::string title;
};

struct GenericSearchDefinition {
    int kind = 0;
    std::vector<GenericSearchField> fields;   // search field 0 first, at most 10
    std::vector<GenericSearchColumn> columns; // at most 15
    int hideZero = 0;                         // items
    std::string rollUnit = "SQ";              // items: the Unit Of Sale pattern of roll goods
    bool fromFile = false;                    // the definition file was read
};

// The kind's module as the session and the server name its folder: "ar", "ap", "inv".
const char* searchdef_module(int kind);
// The field holding the record's number: customers 22, vendors 53, items 33.
int searchdef_numberField(int kind);
// The definition file of customers and items: "<folder>/custfinder.<client>" or
// "<folder>/stockfinder.<client>"; empty for vendors.
std::string searchdef_fileName(int kind, const std::string& folder, const std::string& client);
// The kind's defaults, or the fixed vendor definition, then the definition file when one is
// given and can be read. Each build starts from empty slots: a file's entries replace the
// default columns rather than overlaying them. An entry for one of arextra's account and card
// fields (14, 15, 46, 47) is passed over.
GenericSearchDefinition searchdef_build(int kind, const std::string& file);
// The type letter of a field as its layout gives it ('?' read as '@'); items' 99 and 199 are
// numbers, 101 to 198 the type of item field n - 100.
char searchdef_fieldType(int kind, int source, int field);
// The online account and card fields (arextra 14, 15, 46, 47; apvendor's website log-in 33,
// 34), which no search reads or lists.
bool searchdef_secretField(int kind, int source, int field);
