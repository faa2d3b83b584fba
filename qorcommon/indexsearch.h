#pragma once
// The library's generic look-up over one file of another module: the search types, the options,
// the presets, and the search itself (collecting record addresses on the local index or through
// the application server, then listing the records by the type's row rules). The "Search" dialog
// holds the inputs and the list; everything it decides is here.

#include <string>
#include <vector>

struct FieldTable;

inline constexpr int kSearchTypeMax = 13;
inline constexpr int kSearchCollectMax = 600;

enum SearchOptions {
    SearchOnOpenWithPreset = 0x001,
    SearchFieldsHidden = 0x002,
    SearchNoButton = 0x008,
    SearchListOnTop = 0x010,
    SearchDisableInputs = 0x020,
    SearchDisableEmpty = 0x040,
    SearchDisablePreset = 0x080,
    SearchEmptyRunsFirst = 0x100,
    SearchOnOpen = 0x200,
};

enum SearchFieldFlags { SearchFlagServer = 0x01, SearchFlagPrefix = 0x02, SearchFlagUpper = 0x10 };

struct SearchFieldDef {
    int width = 0;
    char type = '@';
    int flags = 0;
    std::string title;
    std::string indexStem;
    std::string preset;
    int matchColumn = 0; // 0 the key, -1 type-ahead (every listed column), n > 0 field n
};

struct SearchColumnDef {
    int field = 0;
    int width = 0;
    char type = '@';
    std::string title;
};

struct SearchTypeDef {
    int keyField = 0; // -1: the search returns the record address
    std::string title;
    std::string stem;
    const FieldTable* layout = nullptr;
    bool server = false;
    std::vector<SearchFieldDef> fields;
    std::vector<SearchColumnDef> columns;
};

// The family's process-wide state.
struct IndexSearchState {
    int type = 0;
    std::string product, client, dataPath;
    int options = 0;
    bool defined = false; // a type of 1 to 13 was initialised
    SearchTypeDef def;
    std::string result;
};
IndexSearchState& indexsearch_state();

// The options word with the bits it implies.
int indexsearch_impliedOptions(int options);
// The definition of a type of 1 to 13 (type 1 has neither fields nor columns).
SearchTypeDef indexsearch_typeDef(int type);
// The preset as shown: without one trailing '?'.
std::string indexsearch_shownPreset(const std::string& preset);

// One listed record: its address, one text per column, and whether the row is marked (a GL
// account whose type code is not 9: no Account, the marking colour).
struct SearchRow {
    long address = 0;
    std::vector<std::string> cells;
    bool marked = false;
};
inline constexpr unsigned kSearchMarkedColour = 0xFFEFDC;

// One dialog's searches: the table object over the type's file, set up at the first search, and
// the collected addresses.
class CIndexSearch {
public:
    enum Outcome { Listed, NothingFilled, ServerFailed, NoType };
    explicit CIndexSearch(const IndexSearchState& state);
    ~CIndexSearch();
    CIndexSearch(const CIndexSearch&) = delete;
    CIndexSearch& operator=(const CIndexSearch&) = delete;

    // Searches with the inputs' texts (one per field, in field order; empty meaning empty).
    Outcome search(const std::vector<std::string>& texts, std::vector<SearchRow>& rows);
    // The result of choosing the record at the address: its key field's text, or the address.
    std::string resultFor(long address);
    const std::vector<long>& collected() const { return collected_; }

private:
    bool openTable(int field);
    void closeTable();
    void collectLocal(int field, const std::string& text);
    bool collectServer(int field, const std::string& text);
    bool columnsHold(const std::string& text, int flags);
    void listCollected(int field, const std::string& text, std::vector<SearchRow>& rows);

    const IndexSearchState& state_;
    struct Table;
    Table* table_ = nullptr;
    std::vector<long> collected_;
    bool capped_ = false;
    int collectedField_ = -1;
    std::string collectedText_;
};
