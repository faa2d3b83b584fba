#pragma once
// A client for the deposit program: the payroll fixture's three employees, each with a bank
// account, their pending payments posted by the posting driver on 15 January 2026 (three
// deposits), the payroll's GL accounts and the bank settings; started on either road.

#include "handover.h"
#include "tempfolder.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace banklinktest {

namespace fs = std::filesystem;


struct ClientOptions {
    bool reconcile = true;   // GLRECONCILE set for the client
    bool headOffice = false; // HEADOFFICEADP set and the format "Head Office"
    std::string format = "Royal";
    bool testMode = false;
};

class BankLinkClient {
public:
    explicit BankLinkClient(const ClientOptions& options = {});
    ~BankLinkClient();

    // The environment the menu hands a module, and the clock on 15 January 2026 at 10:00.
    void environment(Road road);
    // Line n (1 to 18) of paydepinfo rewritten.
    void setSetting(int n, const std::string& text);
    // The employee's bank record's fields.
    void setBankField(const std::string& employee, int field, const std::string& text);

    std::string payFile(const std::string& name) const { return (pay / name).string(); }
    // Every file under the data folders with its bytes (archives and the GL folder included).
    std::map<std::string, std::string> snapshot() const;

    TempFolder tmp;
    fs::path pay, gl, exportFolder;

private:
    fs::path m_old;
    std::vector<std::string> m_settings;
};

std::string readFile(const fs::path& path);
// The names of the files that differ between two snapshots (made, removed or changed).
std::vector<std::string> changedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after);

// Slots 1.. of payadepb as records.
struct BatchImage {
    std::string employee, payDate, submissionDate;
    int depositNumber = 0;
    double amount = 0.0;
    int submissionNumber = 0;
};
std::vector<BatchImage> batchRecords(const fs::path& file);

} // namespace banklinktest
