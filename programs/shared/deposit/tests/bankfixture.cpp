/*
 * Supplies the bank file tests with their settings and payments, runs a writer through a whole
 * file and inspects the result. Settings start as a map by line number, which a test may change
 * before it is written out as the text file that ReadSettings takes. The writer then goes through
 * dates, settings, open, header, items, trailer and close in that order, stopping at the first
 * refusal. The finished bytes are read back unchanged for the record checks and the golden
 * comparison.
 */
#include "bankfixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

std::map<int, std::string> bankSettings() {
    return {{1, "Royal"},      {2, "1234567890"},  {3, "ACME PAYROLL LTD"}, {4, "00120"},
            {5, "200"},        {6, "deposit.txt"}, {7, "/tmp"},             {8, "000312345"},
            {9, "5550001"},    {10, "000198765"},  {11, "7770002"},         {12, "N"},
            {16, "Y"},         {17, "9876543210"}, {18, "N"}};
}

std::string writeBankSettings(const TempFolder& folder, const std::map<int, std::string>& lines) {
    std::string text;
    for (int n = 1; n <= kBankSettingsLines; ++n) {
        auto it = lines.find(n);
        text += (it == lines.end() ? "" : it->second) + "\n";
    }
    folder.write("paydepinfo.01", text);
    return folder.file("paydepinfo.01");
}

// The order matters: six payments fill a CPA record, so the seventh is the one that starts
// another.
std::vector<TestPayment> testPayments() {
    return {{1234.56, "004", "12345", "1234567", "SMITH JOHN", "E:1"},
            {100.00, "001", "00011", "000123456789", "DUPONT MARIE", "E:2"},
            {0.01, "0815", "54321", "99", "TREMBLAY LUC", "E:3"},
            {2500.5, "003", "11111", "22222", "GAGNE ANNE", "E:4"},
            {75.25, "010", "33333", "44444444", "\xC9MILE C\xD4T\xC9", "S:5"},
            {99999999.99, "004", "12345", "123456789012", "BIG EARNER", "M:E:6"},
            {12.345, "002", "67890", "1", "LAST ONE", "E:7"}};
}

bool writeBankFile(CBankFileWriter& writer, const std::string& settings, const std::string& path,
                   const std::vector<TestPayment>& payments) {
    writer.SetDates("0301C4", "0315C4");
    if (!writer.ReadSettings(settings.c_str()) || !writer.OpenOutput(path.c_str()) || !writer.WriteHeader())
        return false;
    for (const TestPayment& p : payments) {
        // Renewed for each payment, since WriteItem changes the buffer.
        char date[] = "0315C4";
        if (writer.WriteItem(p.amount, p.institution, p.transit, p.account, date, p.payee, p.reference) == 0)
            return false;
    }
    // After a failed trailer the close is not called, so nothing reaches the path.
    return writer.WriteTrailer() && writer.CloseOutput();
}

// A failed ASSERT leaves only this function, and the calling test goes on. Empty input passes, as
// there is no record to check.
void expectRecords(const std::string& bytes, size_t recordLength, const std::string& name) {
    size_t at = 0;
    int record = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        ASSERT_NE(end, std::string::npos) << name << ": the last record has no line end";
        std::string line = bytes.substr(at, end - at);
        ++record;
        // The transmission line is exempt from the length and CR checks, because its length
        // differs and it may end in LF alone.
        if (line.rfind("$$", 0) == 0) {
            EXPECT_EQ(record, 1) << name << ": a transmission line after the first record";
        } else {
            ASSERT_FALSE(line.empty()) << name << ": record " << record << " is empty";
            EXPECT_EQ(line.back(), '\r') << name << ": record " << record << " lacks its CR";
            EXPECT_EQ(line.size(), recordLength + 1) << name << ": record " << record;
        }
        at = end + 1;
    }
}

std::string readBytes(const std::string& path) {
    // Binary mode keeps CR LF as written, which the offsets and lengths rely on.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string goldenBytes(const std::string& name) {
    return readBytes(std::string(DEPOSIT_GOLDEN) + "/" + name);
}

std::vector<std::string> folderNames(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, and callers compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}
