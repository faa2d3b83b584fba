#pragma once
// The multi-store deposit program's settings: the member stores with their company names, the
// client's bank settings in the shared writer, the bank connection and the payee consolidation
// rules. They live in section "QORADP" of the payroll settings file.

#include "cpa005writer.h"
#include "settingsstore.h"

#include <string>
#include <vector>

class CBankTransfer;

struct ConfiguredStore {
    int client = 0;
    std::string text; // "%02d", or "%03d" above 99
    std::string name; // the store's company name; empty when its company file is missing
};

struct BankAccountLine {
    std::string description; // at most 25
    std::string transit;     // at most 5
    std::string institution; // at most 4
    std::string account;     // at most 18
    bool removed = false;
};

inline constexpr int kMaxConsolidationAccounts = 50;
inline constexpr int kStoreListLength = 500;

// The client's text for lists and file extensions.
std::string store_clientText(int client);

// The server password at rest: "enc1:" and base64 of nonce, AES-256-GCM cipher text and tag,
// under a key file made on first use in the installation's work folder (the current folder),
// so client backups and the mirror never carry what opens it. The key file is read only when
// it is a plain file of this user, 0600; False when it cannot be read (after a message when it
// is there but refused).
bool secret_protect(const std::string& plain, std::string& stored);
// A value without the mark is a plain text of older settings and comes back as it stands.
bool secret_reveal(const std::string& stored, std::string& plain);
// The key file's name in the work folder.
extern const char* const kSecretKeyFile;

class CDepositSettings {
public:
    // 'P' payroll or 'A' payables.
    char mode = 'P';
    CSettingsStore* store = nullptr; // section "QORADP" selected

    std::vector<ConfiguredStore> configured;
    std::vector<ConfiguredStore> others;
    CCpa005Writer writer;
    bool format152 = false;
    bool testFlag = false;
    bool bankConnection = false;
    std::string uploadPath, downloadPath;
    std::string depositNumberFile, withdrawalNumberFile;
    char consolidateType = 'N';
    std::vector<BankAccountLine> accounts;
    BankAccountLine localAccount;
    bool localConfigured = false;

    bool payables() const { return mode == 'A'; }
    const char* storeListKey() const { return payables() ? "APStoreList" : "StoreList"; }
    std::string Get(const char* key, const char* defaultValue = "") const;

    void depositSettings_load();
    void storeTable_add(int client, bool isConfigured);
    bool IsConfigured(int client) const;
    // False, with the accounts up to the 50th kept, when the text holds more than 50.
    bool consolidateList_parse(const std::string& text);
    void localAccount_parse(const std::string& text);
    // The stored connection; false with the message to show when the password cannot be read.
    bool transfer_configure(CBankTransfer& transfer, std::string* message = nullptr);
    // The consolidation accounts as stored: "%s|%s|%s|%s\n" each, removed ones left out.
    std::string ConsolidateListText() const;
    // "Apply" of the consolidation rules: type and accounts stored and parsed back. False with
    // the message (nothing stored) for a limited type without accounts.
    bool consolidate_apply(char type, const std::vector<BankAccountLine>& list, std::string* message = nullptr);
    // The type and the accounts as stored, dropping what was changed and not applied.
    void consolidate_reload();
    // The local account as answered: stored at once, configured only with transit, institution
    // and account all given.
    void localAccount_store(const BankAccountLine& account);
    // The text stored for the member list of the ticked clients.
    static std::string StoreListText(const std::vector<int>& clients);
};

inline constexpr const char* kTooManyAccounts = "At most 50 consolidation accounts";
inline constexpr const char* kLimitedWithoutAccounts = "Limited mode requires one or more accounts";

inline constexpr const char* kUnreadablePassword =
    "The bank password cannot be read on this installation, please enter it again";
