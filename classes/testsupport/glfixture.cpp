/*
 * Writes a small account master through the kit: it creates the data file and two indexes, adds
 * one record and two keys per account, and closes the three files. The kit is stopped only if it
 * was started here, so a test with kit files of its own can call this in between.
 */
#include "glfixture.h"

#include "glmast.h"
#include "isam.h"

#include <algorithm>
#include <cstring>

namespace {

// Kit numbers far above the ones the programs use, so a test's own files stay open.
constexpr int kDataNumber = 440;
constexpr int kIndexNumber = 441;
constexpr int kSuffixNumber = 442;

// Pads the text and cuts it to exactly the width, so the fields behind it never shift: "Bank" in
// 25 places gets 21 blanks.
void put(std::string& record, int offset, const std::string& text, int width) {
    record.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(width),
                   (text + std::string(static_cast<std::size_t>(width), ' ')).substr(0, static_cast<std::size_t>(width)));
}

} // namespace

void glFixture_createChart(const std::filesystem::path& folder, const std::string& client,
                           const std::vector<GlFixtureAccount>& accounts, int recordLength) {
    const bool started = INTISAM(12, 12, 4) == 0;
    const std::string data = (folder / ("glmast." + client)).string();
    const std::string index = (folder / ("glidx." + client)).string();
    CREDAT(kDataNumber, data.c_str(), recordLength, 4096, ISAM_SHARED);
    CREIDX(kIndexNumber, index.c_str(), 7, 0, 0, 0, 4096, ISAM_SHARED);
    const std::string suffix = (folder / ("glidxf." + client)).string();
    CREIDX(kSuffixNumber, suffix.c_str(), 7, 0, 0, 0, 4096, ISAM_SHARED);
    const int accountOffset = kGlMasterLength - 4 - 7; // field 47 at 439
    for (const GlFixtureAccount& a : accounts) {
        // Built at full length at least and cut afterwards, so the account field can be placed
        // even when a shorter recordLength is asked for.
        std::string record(static_cast<std::size_t>(std::max(recordLength, kGlMasterLength)), ' ');
        put(record, 0, a.title, 25);
        put(record, 25, a.typeCode, 3);
        put(record, accountOffset, a.account, 7);
        record.resize(static_cast<std::size_t>(recordLength));
        const long address = NEWREC(kDataNumber);
        WRTREC(kDataNumber, address, record.data());
        std::string key = (a.account + "       ").substr(0, 7);
        ADDKEY(kIndexNumber, key.data(), address, 0);
        // The last three digits go before the first four: account 1234567 gets the suffix key
        // 5671234.
        std::string suffixKey = key.substr(4, 3) + key.substr(0, 4);
        ADDKEY(kSuffixNumber, suffixKey.data(), address, 0);
    }
    CLSFIL(kSuffixNumber, ISAM_SHARED);
    CLSFIL(kIndexNumber, ISAM_SHARED);
    CLSFIL(kDataNumber, ISAM_SHARED);
    if (started)
        CLISAM();
}
