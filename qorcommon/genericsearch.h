#pragma once
// The customer, vendor and item search through the server: the definition, the texts sent,
// the exchange, and each found record read from the local files and cut into the list's cells.
// The dialog (CGenericSearchDlg) holds only widgets and wiring. The kind's files must be open
// (armast and arextra; apvendor; invmast and invextra) with the module's MKN_SETUP.

#include "searchdefinition.h"

#include <string>
#include <utility>
#include <vector>

// The addresses one search keeps of the server's answer.
inline constexpr int kGenericSearchAddressMax = 500;

// A house brand: the vendor's name, the house name shown for it, and up to 24 pairs of the
// vendor's style name and the house style name that stands for it.
struct HouseBrand {
    std::string vendorName;
    std::string houseName;
    std::vector<std::pair<std::string, std::string>> styles; // vendor style, house style
};
// The house-brand file ("invhouse.<client>" of the inventory folder); none when it is missing.
std::vector<HouseBrand> housebrand_read(const std::string& path);

// A roll good's quantity as feet and inches ("56.03" is 56 feet 3 inches): when the Unit Of
// Sale, upper-cased, holds the pattern, the square yards are divided by the roll width (12 when
// it is 0), times 9, and the hundredths of a foot become inches. Otherwise the value's text
// unchanged.
std::string genericsearch_rollLength(const std::string& valueText, const std::string& unitOfSale,
                                     const std::string& pattern, double rollWidth);

struct GenericSearchRow {
    std::string number;             // the record's number without leading zeros
    std::vector<std::string> cells; // one per column of the definition
};

class CGenericSearch {
public:
    enum Outcome { Listed, NothingFound, Failed, ServerError };

    // The definition of the kind for the session's module folder and client; items also read
    // the house brands.
    explicit CGenericSearch(int kind);
    // For tests: a definition and brands given.
    CGenericSearch(GenericSearchDefinition definition, std::vector<HouseBrand> brands, std::string client);

    const GenericSearchDefinition& definition() const { return def_; }
    int kind() const { return def_.kind; }
    // The search field of the kind's number field (-1: none), where a start text goes.
    int numberSearchField() const;

    // The texts as sent for the inputs' texts: a phone field's digits only, house names and
    // styles turned into the vendor's, everything upper-cased. Notes the phone search and the
    // current brand for the listing.
    std::vector<std::string> textsToSend(const std::vector<std::string>& inputs);
    // Asks the server; up to 500 addresses in its order.
    Outcome ask(const std::vector<std::string>& inputs, int hideZero, std::vector<long>& addresses);
    // Reads the record at the address and its extra record: false when it is passed over
    // (deleted, or inactive while those are hidden).
    bool listRecord(long address, bool hideInactive, GenericSearchRow& row);

    int currentBrand() const { return brand_; }
    const std::string& phoneDigits() const { return phone_; }

private:
    std::string cellText(const GenericSearchColumn& column) const;
    const char* fieldOf(int source, int field) const;

    GenericSearchDefinition def_;
    std::vector<HouseBrand> brands_;
    std::string client_;
    int brand_ = -1;
    std::string phone_; // the phone search's digits, empty when none
};
