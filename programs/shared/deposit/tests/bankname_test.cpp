// Names as the bank reads them: the mapping, and the names through both writers.

#include "bankfixture.h"
#include "bankname.h"
#include "cpa005writer.h"
#include "std152writer.h"

#include <memory>

namespace {

// The two texts can differ in length: the ligatures and the sharp s are one byte in name and two
// letters in bank, in the case of the letters around them, so L\xE6titia gives Laetitia and
// L\xE6TITIA gives LAETITIA.
struct NameCase {
    // The literals are split after a hex escape because \x takes in every hex digit that follows;
    // unsplit, "\x92Brien" would read the B as part of the number.
    const char* name; // Windows-1252
    const char* bank;
};

// Each character with a plain form, in mixed and in upper-case names.
const NameCase kNames[] = {
    {"O\x92" "Brien Sean", "O'Brien Sean"},
    {"O\x92" "BRIEN SEAN", "O'BRIEN SEAN"},
    {"\x93" "Bud\x94" " Smith", "\"Bud\" Smith"},
    {"\xAB" "Max\xBB" " Roy", "\"Max\" Roy"},
    {"Smith\x96" "Jones", "Smith-Jones"},
    {"Smith\x97" "Jones", "Smith-Jones"},
    {"Muller\xA0" "Ann", "Muller Ann"},
    {"Mu\xF1" "oz Jose", "Munoz Jose"},
    {"MU\xF1" "OZ JOSE", "MUNOZ JOSE"},
    {"MU\xD1" "OZ JOSE", "MUNOZ JOSE"},
    {"S\xF8" "rensen", "Sorensen"},
    {"S\xF8" "RENSEN", "SORENSEN"},
    {"\xC6" "lfric", "AElfric"},
    {"L\xE6" "titia", "Laetitia"},
    {"L\xE6" "TITIA", "LAETITIA"},
    {"C\x9C" "ur Anne", "Coeur Anne"},
    {"C\x9C" "UR ANNE", "COEUR ANNE"},
    {"Stra\xDF" "er Paul", "Strasser Paul"},
    {"STRA\xDF" "ER PAUL", "STRASSER PAUL"},
    {"\xC9" "MILE C\xD4" "T\xC9", "EMILE COTE"},
    {"Ren\xE9" "e Labb\xE9", "Renee Labbe"},
    {"\x8A" "koda \x9E" "ak", "Skoda zak"},
};

TEST(BankName, MarksLigaturesAndQuotesTakeTheirPlainForms) {
    for (const NameCase& c : kNames) {
        std::string out;
        EXPECT_TRUE(bank_mapName(c.name, out)) << c.bank;
        EXPECT_EQ(out, c.bank);
        // An empty text means no problem. The function maps the name on its own account, so it has
        // to agree with bank_mapName for the same input.
        EXPECT_EQ(bank_nameProblem(c.name, "Payee Name", "employee 7"), "") << c.bank;
    }
    // Bytes without a plain form make the mapping fail. The message quotes the byte itself for
    // \x80 and \xD7, but gives the tab as 0x09 since a control character would not show.
    struct Refused {
        const char* name;
        char character;
        const char* message;
    } refused[] = {
        {"A \x80" " B", '\x80', "Payee Name of employee 7 holds \"\x80\", which the bank cannot read"},
        {"2\xD7" "4 Ltd", '\xD7', "Payee Name of employee 7 holds \"\xD7\", which the bank cannot read"},
        {"A\tB", '\t', "Payee Name of employee 7 holds 0x09, which the bank cannot read"},
    };
    for (const Refused& r : refused) {
        std::string out;
        // Zero is in none of the rows, so a call that leaves the character unset fails the
        // comparison below.
        char character = 0;
        EXPECT_FALSE(bank_mapName(r.name, out, &character)) << r.message;
        EXPECT_EQ(character, r.character) << r.message;
        EXPECT_EQ(bank_nameProblem(r.name, "Payee Name", "employee 7"), r.message);
    }
}

TEST(BankName, BothWritersWriteTheMappedNames) {
    for (bool std152 : {false, true}) {
        for (const NameCase& c : kNames) {
            // Names the format and the name in a failure message, which the two nested loops would
            // otherwise leave unclear.
            SCOPED_TRACE(std::string(std152 ? "152 " : "CPA ") + c.bank);
            TempFolder folder;
            auto lines = bankSettings();
            lines[3] = c.name; // the company name takes the same mapping
            const std::string settings = writeBankSettings(folder, lines);
            std::unique_ptr<CBankFileWriter> writer;
            if (std152)
                writer = std::make_unique<CStd152Writer>();
            else
                writer = std::make_unique<CCpa005Writer>();
            writer->testFlag = 1;
            const std::string path = folder.file("bank.out");
            ASSERT_TRUE(writeBankFile(*writer, settings, path,
                                      {{12.34, "004", "12345", "1234567", c.name, "E:1"}}))
                << writer->Error();
            const std::string bytes = readBytes(path);
            expectRecords(bytes, std152 ? 152 : 1464, c.bank);
            std::string payee = c.bank;
            // Pads to the 30 characters of the payee field: Munoz Jose has 10, so 20 blanks must
            // follow it in the file.
            payee.resize(30, ' ');
            EXPECT_NE(bytes.find(payee), std::string::npos);
            std::string company = std::string(c.bank).substr(0, 15);
            company.resize(15, ' ');
            EXPECT_NE(bytes.find(company), std::string::npos);
            // Taken as unsigned so that a byte left unmapped is printed with its value, 241 for
            // \xF1, and not as a negative number.
            for (unsigned char b : bytes)
                ASSERT_TRUE((b >= 0x20 && b <= 0x7E) || b == '\r' || b == '\n') << int(b);
        }
    }
}

} // namespace
