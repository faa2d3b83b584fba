#pragma once
// A client for the report tests: the sample client with pending payments posted by the pay run
// without a window (qor-postrun), hand-packed records where a report needs what a pay run does
// not write, and the report's text read back from its print file.

#include "payreportfiles.h"
#include "tempfolder.h"

#include <filesystem>
#include <functional>
#include <string>

struct ReportClientOptions {
    int employees = 4;
    int posted = 3;  // pending payments posted before the report
    int pending = 0; // pending payments left in the time sheets
    bool manyDeductions = false; // the client gets 24 deductions, employee 1 a year to date in each
    bool payAlone = true;
};

class ReportClient {
public:
    explicit ReportClient(const ReportClientOptions& options = {});
    ~ReportClient();

    const std::filesystem::path& folder() const { return m_pay; }
    std::string file(const std::string& name) const { return (m_pay / name).string(); }
    // Opens the program-wide files as the program does.
    CPayReportFiles& open();
    PayReportContext& context() { return m_files.Context(); }
    // Runs the generator into a print file and returns the file's bytes.
    std::string run(const std::function<void()>& generate);

    // Appends a 40-byte record to the cheque list.
    void addCheque(const std::string& number, const std::string& employee, double cents, const std::string& date,
                   char status);
    // Rewrites a flat file from its header text and records.
    void writeFlat(const std::string& base, int size, const std::string& header, const std::vector<std::string>& records);
    std::vector<std::string> records(const std::string& base, int size) const;

private:
    TempFolder m_tmp;
    std::filesystem::path m_pay;
    CPayReportFiles m_files;
};

// The golden file's bytes; with QOR_UPDATE_GOLDEN set, the file is written from the text first.
std::string golden(const std::string& name, const std::string& text);
