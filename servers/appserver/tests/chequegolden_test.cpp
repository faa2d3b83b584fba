// The pay run's golden cheque and stub streams, converted as the server converts print files and
// read back: amount, words, date, payee and MICR line where a clerk looks for them.
#include "pclpdf.h"
#include "pdftools.h"
#include "tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// A file that cannot be opened yields an empty string, which the test below turns into a failure
// naming the case. Binary mode keeps the escape sequences and line ends byte for byte.
std::string golden(const std::string& name) {
    std::ifstream in(std::string(QOR_CHEQUE_GOLDEN_DIR) + "/" + name + ".pcl", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

TEST(ChequeGoldenStreams, ConvertToPagesWithTheirTexts) {
    if (!pdftools_available())
        GTEST_SKIP() << "poppler-utils and qpdf are needed to read the PDFs back";
    struct Case {
        const char* name;
        bool impact; // an impact printer returns the carriage at every line feed
        int pages;
        std::vector<std::string> texts;
    };
    // Texts are looked for in all the pages of a case joined together, so a match does not say
    // which page it stands on: "1234" and "1236" of style22_pcl_four may lie on either of its two
    // pages.
    const std::vector<Case> cases = {
        {"style66_form_stub", false, 1, {"STATEMENT OF EARNINGS", "JANE Q PUBLIC", "788.29", "15-Jan-26"}},
        {"style22_pcl_four", false, 2, {"Cheque:", "1234", "1235", "1236", "NET PAY"}},
        {"style22_impact", true, 1, {"Cheque:", "1235"}},
        {"cheque_top_pcl", false, 1, {"SEVEN HUNDRED EIGHTY EIGHT DOLLARS AND 29 CENTS", "788.29", "0 1 1 5 2 0 2 6",
                                      "JANE Q PUBLIC", "TORONTO, ON M4C 1B5"}},
        {"cheque_middle_pcl", false, 1, {"SEVEN HUNDRED EIGHTY EIGHT", "JANE Q PUBLIC", "NET PAY"}},
        {"impact_text_cheque", true, 1, {"SEVEN HUNDRED EIGHTY EIGHT DOLLARS AND 29 CENTS", "788.29",
                                         "JANE Q PUBLIC"}},
        {"pcl_two_copies", false, 2, {"JANE Q PUBLIC"}},
        {"pcl_duplicate", false, 1, {"SEVEN HUNDRED EIGHTY EIGHT"}},
        {"micr_blank_stock", false, 1, {"C001234C", "A12345D001A", "1234567C", "DOMINION BANK", "PER",
                                        "SEVEN HUNDRED EIGHTY EIGHT", "JANE Q PUBLIC"}},
        {"auto_deposit_impact", true, 1, {"Cheque:"}},
        {"auto_deposit_pcl", false, 1, {"STATEMENT OF EARNINGS", "JANE Q PUBLIC"}},
    };
    TempFolder folder;
    const char* keep = std::getenv("QOR_KEEP_CHEQUE_PDFS");
    for (const Case& c : cases) {
        std::string bytes = golden(c.name);
        ASSERT_FALSE(bytes.empty()) << c.name;
        // This PCL escape makes a line feed also return the carriage. Without it each line of an
        // impact stream would start at the column where the line before it ended.
        if (c.impact)
            bytes = "\033&k2G" + bytes;
        folder.write(std::string(c.name) + ".pcl", bytes);
        const std::string pdf = folder.file(std::string(c.name) + ".pdf");
        PclConversion result;
        ASSERT_TRUE(pcl_convertToPdf(folder.file(std::string(c.name) + ".pcl"), pdf, "", result)) << result.error;
        // The streamed message is evaluated only when the expectation fails, so begin() is
        // dereferenced only when there is an entry to name.
        EXPECT_TRUE(result.skipped.empty()) << c.name << " skipped " << result.skipped.begin()->first;
        EXPECT_EQ(pdftools_info(pdf).pages, c.pages) << c.name;
        std::string text;
        // Pages count from 1, up to the expected number and not the number found; a wrong count
        // has already been reported above.
        for (int page = 1; page <= c.pages; ++page)
            text += pdftools_text(pdf, page);
        for (const std::string& want : c.texts)
            EXPECT_NE(text.find(want), std::string::npos) << c.name << " lacks " << want;
        // Set to a folder that exists, the variable leaves the PDFs there for a look by eye;
        // copy_file throws when the folder is missing. Copies from an earlier run are replaced.
        if (keep)
            std::filesystem::copy_file(pdf, std::string(keep) + "/" + c.name + ".pdf",
                                       std::filesystem::copy_options::overwrite_existing);
    }
}
