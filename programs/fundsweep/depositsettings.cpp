/*
 * Loads and stores the deposit settings: the member stores, the bank file options, the number
 * files, the consolidation rules, the local account and the bank connection. depositSettings_load
 * fills the object from the settings store and the writer's own settings, and the mode decides
 * which name files and account rules apply. Account lists are kept as text, one account a line
 * with fields parted by bars, and the parse and text functions are each other's counterpart. The
 * bank password is stored encrypted under a key kept in a separate file, which is created when a
 * password is first protected.
 */
#include "depositsettings.h"

#include "banktransfer.h"
#include "companyfiles.h"
#include "controlfile.h"
#include "msgseam.h"
#include "payname.h"
#include "sessionenvironment.h"
#include "text.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

// The name has no folder, so it is looked up in the working directory. A password protected there
// can be read back only where the same key file is found.
const char* const kSecretKeyFile = "qoradp.key";

namespace {

// Tells an encrypted value from a plain one; secret_reveal decides by this prefix alone.
constexpr const char* kMark = "enc1:";
// Sizes in bytes for AES-256 in GCM mode. The stored blob is nonce, encrypted text, tag, so a
// password of 8 characters takes 12 + 8 + 16 = 36 bytes, or 48 base64 characters after the mark.
constexpr int kKeyLength = 32, kNonceLength = 12, kTagLength = 16;

std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool fileExists(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// Opens the key file without following a link; -1 after a message when it is not a plain file
// of this user that only its owner reads, since a planted key would let its planter read the
// password it protects.
int openKeyFile(bool& missing) {
    // Set only when no file exists under the name. installationKey makes a new key in that case
    // alone, so a file that is refused or unreadable is not replaced.
    missing = false;
    const std::string refused =
        std::string("The key file ") + kSecretKeyFile +
        " of the bank password must be a file of yours that only you can read (0600): "
        "remove it and enter the bank password again";
    const int fd = ::open(kSecretKeyFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        // O_NOFOLLOW makes opening a symbolic link fail with ELOOP, which gets the same message as
        // a file with the wrong owner or mode.
        if (errno == ELOOP)
            msg_box(refused, "Key File");
        else if (!missing)
            msg_box(std::string("The key file ") + kSecretKeyFile + " of the bank password cannot be read (" +
                        std::strerror(errno) + "): remove it and enter the bank password again",
                    "Key File");
        return -1;
    }
    struct stat st {};
    // The test is made on the open descriptor, so it concerns the same file that is read
    // afterwards. Any permission bit for group or others refuses it: 0600 and 0400 pass, 0640 does
    // not.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        ::close(fd);
        msg_box(refused, "Key File");
        return -1;
    }
    return fd;
}

// The installation key; made (0600) when there is none and create is set.
bool installationKey(unsigned char key[kKeyLength], bool create) {
    bool missing = false;
    int fd = openKeyFile(missing);
    if (fd < 0 && missing && create) {
        unsigned char fresh[kKeyLength];
        if (RAND_bytes(fresh, kKeyLength) != 1)
            return false;
        // Made beside under a unique name and linked into place, so two first uses agree on one key.
        std::string temporary = std::string(kSecretKeyFile) + ".XXXXXX";
        int out = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (out < 0)
            return false;
        // The bytes are flushed to disk before the file gets its final name, so the name does not
        // appear with an incomplete key behind it.
        const bool written =
            ::fchmod(out, 0600) == 0 && ::write(out, fresh, kKeyLength) == kKeyLength && ::fsync(out) == 0;
        OPENSSL_cleanse(fresh, sizeof fresh);
        ::close(out);
        // link fails when the name already exists, so a program that comes second leaves the first
        // one's key in place. The result needs no test, because the file is opened again below and
        // whichever key is there is used.
        if (written)
            ::link(temporary.c_str(), kSecretKeyFile);
        ::unlink(temporary.c_str());
        fd = openKeyFile(missing);
    }
    if (fd < 0)
        return false;
    // A file with fewer than 32 bytes is no key, and the call fails.
    const bool ok = ::read(fd, key, kKeyLength) == kKeyLength;
    ::close(fd);
    return ok;
}

std::string base64(const unsigned char* data, int length) {
    // Every started group of 3 bytes takes 4 characters, and EVP_EncodeBlock adds a closing zero
    // byte, hence the extra one. 36 bytes give 48 characters and 37 give 52; the resize drops the
    // zero.
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, length);
    out.resize(n);
    return out;
}

bool unbase64(const std::string& text, std::string& out) {
    if (text.empty() || text.size() % 4 != 0)
        return false;
    out.assign(3 * text.size() / 4 + 1, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so one byte is taken off for each
    // equals sign: "QQ==" decodes to 3 bytes, of which 1 is real.
    size_t padding = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        ++padding;
    out.resize(static_cast<size_t>(n) - padding);
    return true;
}

std::string cut(const char* field, size_t length) {
    std::string s = field ? field : "";
    return s.size() > length ? s.substr(0, length) : s;
}

// Splits one line at the bars into at most eight fields, which are copied out of the fixed slots.
std::vector<std::string> splitFields(const std::string& line) {
    constexpr int kSlots = 8;
    char slots[kSlots * kTextFieldSlot] = {};
    int count = 0;
    text_splitFields(line.c_str(), '|', &count, slots, kSlots);
    std::vector<std::string> fields;
    for (int i = 0; i < count; ++i)
        fields.emplace_back(slots + i * kTextFieldSlot);
    return fields;
}

// Missing trailing fields become empty and long ones are cut to 25, 5, 4 and 18 characters, the
// same widths localAccount_store applies before it writes.
BankAccountLine accountOf(const std::vector<std::string>& f) {
    BankAccountLine a;
    a.description = cut(f.size() > 0 ? f[0].c_str() : "", 25);
    a.transit = cut(f.size() > 1 ? f[1].c_str() : "", 5);
    a.institution = cut(f.size() > 2 ? f[2].c_str() : "", 4);
    a.account = cut(f.size() > 3 ? f[3].c_str() : "", 18);
    return a;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // The bound includes the end of the text, so a text ending in a newline yields a last empty
    // line: "a", newline, "b", newline gives "a", "b" and "". Callers pass over empty lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

} // namespace

// At least two digits, three from 100 on: 7 gives "07" and 112 gives "112". File names and store
// keys are built from this form.
std::string store_clientText(int client) {
    char text[16];
    std::snprintf(text, sizeof text, client > 99 ? "%03d" : "%02d", client);
    return text;
}

// A new random nonce is drawn at each call, so protecting the same password twice gives different
// texts. On failure the stored text is left as it was.
bool secret_protect(const std::string& plain, std::string& stored) {
    unsigned char key[kKeyLength];
    unsigned char nonce[kNonceLength];
    if (!installationKey(key, true) || RAND_bytes(nonce, kNonceLength) != 1)
        return false;
    std::string blob(reinterpret_cast<char*>(nonce), kNonceLength);
    blob.resize(kNonceLength + plain.size() + kTagLength);
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, tail = 0;
    // The chain stops at the first failing step, and a missing context counts as one, so the
    // clean-up below runs in each case. GCM adds no padding: the encrypted text is as long as the
    // plain one and the tag follows right behind it.
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
              EVP_EncryptUpdate(ctx, out + kNonceLength, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx, out + kNonceLength + n, &tail) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagLength, out + kNonceLength + plain.size()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key, sizeof key);
    if (!ok)
        return false;
    stored = kMark + base64(out, static_cast<int>(blob.size()));
    return true;
}

// A value without the mark is handed back unchanged as plain text. A marked one needs the key that
// protected it, so the key is only read and not created, since a new key could not open an old
// text. The output is set only on success.
bool secret_reveal(const std::string& stored, std::string& plain) {
    if (stored.compare(0, std::strlen(kMark), kMark) != 0) {
        plain = stored;
        return true;
    }
    std::string blob;
    unsigned char key[kKeyLength];
    if (!unbase64(stored.substr(std::strlen(kMark)), blob) ||
        blob.size() < static_cast<size_t>(kNonceLength + kTagLength) || !installationKey(key, false))
        return false;
    const auto* in = reinterpret_cast<const unsigned char*>(blob.data());
    const int length = static_cast<int>(blob.size()) - kNonceLength - kTagLength;
    std::string out(static_cast<size_t>(length) + 16, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, tail = 0;
    // The tag is set before the final step, which compares it with the decrypted data. A changed
    // text or a different key fails there, and the decrypted bytes are then not handed out.
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, in) == 1 &&
              EVP_DecryptUpdate(ctx, o, &n, in + kNonceLength, length) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagLength,
                                  const_cast<unsigned char*>(in + kNonceLength + length)) == 1 &&
              EVP_DecryptFinal_ex(ctx, o + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key, sizeof key);
    if (!ok)
        return false;
    out.resize(static_cast<size_t>(n + tail));
    plain = out;
    return true;
}

// Gives the default when no settings store is attached or the store returns null, so the result
// can be used without a test for either.
std::string CDepositSettings::Get(const char* key, const char* defaultValue) const {
    if (!store)
        return defaultValue;
    const char* v = store->GetText(key, defaultValue);
    return v ? v : defaultValue;
}

bool CDepositSettings::IsConfigured(int client) const {
    for (const ConfiguredStore& s : configured)
        if (s.client == client)
            return true;
    return false;
}

// Adds a store to the table of members or of others; a full table ignores the call. The name comes
// from the company file of the mode and stays empty when that file does not exist, so callers must
// accept a nameless store. Duplicates are not checked for.
void CDepositSettings::storeTable_add(int client, bool isConfigured) {
    std::vector<ConfiguredStore>& table = isConfigured ? configured : others;
    if (table.size() >= static_cast<size_t>(kStoreListLength))
        return;
    ConfiguredStore s;
    s.client = client;
    s.text = store_clientText(client);
    if (payables()) {
        const std::string path = inFolder(g_session.apPath, "apname." + s.text);
        if (fileExists(path)) {
            ApCompanyRecord record;
            apname_read(path.c_str(), record);
            s.name = record.name();
        }
    } else {
        const std::string path = inFolder(g_session.payPath, "payname." + s.text);
        if (fileExists(path)) {
            CompanyHeader header {};
            payname_readHeader(path.c_str(), &header, s.text.c_str());
            s.name = header.companyName;
        }
    }
    table.push_back(s);
}

void CDepositSettings::depositSettings_load() {
    configured.clear();
    others.clear();
    const std::string list = Get(storeListKey());
    // The position in the list is the client number and position 0 is not used: "0101" makes
    // clients 1 and 3 members. A shorter list simply ends early.
    for (int i = 1; i < kStoreListLength && i < static_cast<int>(list.size()); ++i)
        if (list[static_cast<size_t>(i)] == '1')
            storeTable_add(i, true);

    const char* info = db_makeModuleFileName("PAY", "paydepinfo", "");
    writer.ReadSettings(info ? std::string(info).c_str() : "");
    // Set after the settings are read, so payables use this code whatever the file gave.
    if (payables())
        writer.creditTransactionCode = 700;
    format152 = writer.Setting(1) == "RBCSTD";
    testFlag = !writer.Setting(16).empty() && writer.Setting(16)[0] == 'Y';
    bankConnection = !Get("ConType").empty() && Get("ConType")[0] == 'S';
    uploadPath = Get("ConPathUL", "/");
    downloadPath = Get("ConPathDL", "/");

    const char numberMode = writer.Setting(12).empty() ? ' ' : writer.Setting(12)[0];
    // Mode Y gives the stem with the ending .cmn in the payroll folder; the other modes use the
    // module's own file name, or the bare stem when none can be made.
    auto numberFile = [&](const char* stem) {
        if (numberMode == 'Y' || numberMode == 'S') {
            // Common numbering lives in the payroll folder beside all clients.
            if (numberMode == 'Y')
                return inFolder(g_session.payPath, std::string(stem) + ".cmn");
        }
        const char* name = db_makeModuleFileName("PAY", stem, "");
        return std::string(name ? name : stem);
    };
    // Mode S keeps deposits and withdrawals in separate number files. In the other modes both
    // paths name the same file.
    if (numberMode == 'S') {
        depositNumberFile = numberFile("autofcD");
        withdrawalNumberFile = numberFile("autofcW");
    } else {
        depositNumberFile = withdrawalNumberFile = numberFile("autofc");
    }

    consolidate_reload();

    localConfigured = false;
    localAccount = {};
    if (payables()) {
        // The account is read only when the setup flag says Y, so one that was stored incomplete
        // stays out of use after a load.
        const std::string setup = Get("NoDepAcctSetup", "N");
        if (!setup.empty() && setup[0] == 'Y')
            localAccount_parse(Get("NoDepAcct"));
    }
}

// Replaces the accounts with those in the text. Lines with an empty first field are skipped, which
// also covers the empty line at the end. False means there were more than the limit; the accounts
// up to it are kept.
bool CDepositSettings::consolidateList_parse(const std::string& text) {
    accounts.clear();
    for (const std::string& line : lines(text)) {
        const std::vector<std::string> f = splitFields(line);
        if (f.empty() || f[0].empty())
            continue;
        if (accounts.size() >= static_cast<size_t>(kMaxConsolidationAccounts))
            return false;
        accounts.push_back(accountOf(f));
    }
    return true;
}

void CDepositSettings::localAccount_parse(const std::string& text) {
    localConfigured = false;
    if (!payables())
        return;
    for (const std::string& line : lines(text)) {
        if (line.empty())
            continue;
        // Each filled line overwrites the one before, so the last one counts.
        localAccount = accountOf(splitFields(line));
    }
    // The description may be empty; the three bank fields may not.
    localConfigured = !localAccount.transit.empty() && !localAccount.institution.empty() &&
                      !localAccount.account.empty();
}

bool CDepositSettings::transfer_configure(CBankTransfer& transfer, std::string* message) {
    transfer.host = Get("ConHost");
    transfer.BuildUrl("", "");
    transfer.port = Get("ConPort");
    transfer.userName = Get("ConUser");
    std::string password;
    // Host, port and user are already set when the password cannot be read, so after a false
    // result the transfer is only partly configured and should not be started.
    if (!secret_reveal(Get("ConPass"), password)) {
        if (message)
            *message = kUnreadablePassword;
        return false;
    }
    transfer.password = password;
    // Wipes the local copy of the password from memory once it has been passed on.
    OPENSSL_cleanse(password.data(), password.size());
    transfer.caFile = Get("ConCAFile");
    const std::string trace = Get("ConTrace");
    transfer.trace = !trace.empty() && (trace[0] == 'Y' || trace[0] == '1');
    const std::string type = Get("ConType");
    // Only a type beginning with S changes the scheme; otherwise the transfer keeps the one it
    // came with.
    if (!type.empty() && type[0] == 'S')
        transfer.schemeKind = CBankTransfer::SchemeFtps;
    transfer.BuildUrl("", "");
    return true;
}

// Writes the form that consolidateList_parse reads, for example "Rent|00011|0022|12345" and a
// newline. Entries marked as removed end here, because they are left out of the text.
std::string CDepositSettings::ConsolidateListText() const {
    std::string text;
    for (const BankAccountLine& a : accounts) {
        if (a.removed)
            continue;
        text += a.description + "|" + a.transit + "|" + a.institution + "|" + a.account + "\n";
    }
    return text;
}

// The checks come before the first write, so a refused call leaves the stored rules and the
// accounts as they were. Without a settings store it fails and sets no message.
bool CDepositSettings::consolidate_apply(char type, const std::vector<BankAccountLine>& list, std::string* message) {
    size_t kept = 0;
    for (const BankAccountLine& a : list)
        kept += a.removed ? 0 : 1;
    // Only the limited mode needs accounts; the other types may be stored with an empty list.
    if (type == 'L' && kept == 0) {
        if (message)
            *message = kLimitedWithoutAccounts;
        return false;
    }
    if (!store)
        return false;
    const char typeText[2] = {type, '\0'};
    store->PutText("ConsolidateType", typeText);
    accounts = list;
    store->PutText("ConsolidateList", ConsolidateListText().c_str());
    // Reading the stored text back drops the removed entries and cuts the fields, so memory then
    // matches what the next load will see.
    consolidate_reload();
    return true;
}

void CDepositSettings::consolidate_reload() {
    const std::string type = Get("ConsolidateType", "N");
    // A missing or empty type counts as N, meaning no consolidation.
    consolidateType = type.empty() ? 'N' : type[0];
    accounts.clear();
    if (!type.empty())
        consolidateList_parse(Get("ConsolidateList"));
}

void CDepositSettings::localAccount_store(const BankAccountLine& account) {
    BankAccountLine a = account;
    a.description = cut(a.description.c_str(), 25);
    a.transit = cut(a.transit.c_str(), 5);
    a.institution = cut(a.institution.c_str(), 4);
    a.account = cut(a.account.c_str(), 18);
    // Judged on the cut fields. An incomplete account is still stored, but with the flag N.
    const bool configuredNow = !a.transit.empty() && !a.institution.empty() && !a.account.empty();
    if (store) {
        store->PutText("NoDepAcctSetup", configuredNow ? "Y" : "N");
        store->PutText("NoDepAcct",
                       (a.description + "|" + a.transit + "|" + a.institution + "|" + a.account).c_str());
    }
    localAccount = a;
    localAccount_parse(Get("NoDepAcct"));
    // The parse leaves this false outside payables, so an account stored in payroll mode is not
    // taken as configured.
    localConfigured = localConfigured && configuredNow;
}

// The counterpart of the loop in depositSettings_load: clients 1 and 3 give "0101" followed by
// zeros up to the full length. Numbers outside the list are ignored and a repeated number changes
// nothing.
std::string CDepositSettings::StoreListText(const std::vector<int>& clients) {
    std::string text(kStoreListLength, '0');
    for (int c : clients)
        if (c >= 1 && c < kStoreListLength)
            text[static_cast<size_t>(c)] = '1';
    return text;
}
