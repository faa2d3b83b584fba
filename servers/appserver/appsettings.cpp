/*
 * Loads the server's settings and makes and checks the password hashes among them. A load starts
 * from the defaults, takes the file line by line, matching each key against a table of texts, a
 * table of numbers and then the prefixed families, and ends at the first line that fits none. The
 * control file is read after that, so it fills only what the settings left open, and the iteration
 * count for unknown users is worked out last from the accounts. Hashes stay stored as text: the
 * load parses them to refuse malformed ones early, and each password check parses its hash again.
 */
#include "appsettings.h"

#include "filetext.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used for fresh salts and for the dummy one. A stored hash may carry a salt of another length,
// since parsing asks only that it is not empty.
constexpr int kSaltBytes = 16;
// The digest length of SHA-256. Parsing refuses any other length, and the comparison in
// appserver_checkPassword reads this many bytes of the stored hash on the strength of that.
constexpr int kHashBytes = 32;

std::string base64(const unsigned char* bytes, int n) {
    // Four characters for each group of three bytes begun, and one more for the zero byte
    // EVP_EncodeBlock appends: 16 bytes give 4 * 6 = 24 characters in a buffer of 25, cut back to
    // 24 below.
    std::string out(static_cast<std::size_t>(4 * ((n + 2) / 3)) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, n);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Strict base 64: whole groups of four, '=' only as the last one or two characters.
bool unbase64(const std::string& text, std::string& out) {
    if (text.empty() || text.size() % 4 != 0)
        return false;
    std::size_t padding = 0;
    while (padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    if (padding > 2)
        return false;
    // EVP_DecodeBlock is more lenient, for example about blanks around the text, so each character
    // before the padding is checked here first. An '=' in the middle is refused here too.
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '/')
            return false;
    }
    // EVP_DecodeBlock counts padding as decoded bytes: 24 characters ending in "==" give 18, and
    // taking off the 2 leaves the real 16.
    out.assign(text.size() / 4 * 3 + 1, '\0');
    int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0 || static_cast<std::size_t>(length) < padding)
        return false;
    out.resize(static_cast<std::size_t>(length) - padding);
    return true;
}

// A whole decimal number from low to high; false for anything else.
bool wholeNumber(const std::string& text, long low, long high, long& value) {
    // Eighteen digits stay below the largest 64-bit long, so strtol cannot overflow. Signs and
    // blanks, which strtol would accept, fail the digit test; leading zeros pass. The value is
    // written even when the range test then fails.
    if (text.empty() || text.size() > 18)
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

// The buffer must have room for kHashBytes. Password and salt go in by length, so zero bytes in a
// binary salt count like any others.
bool derive(const std::string& password, const std::string& salt, int iterations, unsigned char* hash) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes, hash) == 1;
}

// Reads serverport and the module folders of the suite's control file.
bool readControlFile(const std::string& path, AppServerSettings& s, bool portGiven, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read the control file " + path;
        return false;
    }
    std::string line;
    while (file_readSettingLine(line, file) == 0) {
        // Lines that are not understood are passed over here, unlike in the settings file, and
        // keys are taken exactly as written, with no blanks trimmed.
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // The settings file wins: its port keeps serverport out, and emplace leaves a folder
        // already set by a "folder." line as it is. For the same reason the first of two equal
        // folder keys in the control file counts.
        if (key == "serverport" && !portGiven)
            s.port = std::atoi(value.c_str());
        else if (key == "gl" || key == "ar" || key == "ap" || key == "inv" || key == "pay")
            s.moduleFolders.emplace(key, value);
    }
    std::fclose(file);
    return true;
}

} // namespace

bool appserver_loadSettings(const std::string& path, AppServerSettings& s, std::string& error) {
    // Nothing of an earlier load survives. After a false return the structure may be partly filled
    // and is not to be used.
    s = AppServerSettings{};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read the settings file " + path;
        return false;
    }
    struct stat st {};
    // The open file is examined, not the path, so the file checked is the one read. Any group or
    // other permission bit refuses it: 0600 and 0400 pass, 0640 leaves 040 and fails.
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0 ||
        st.st_uid != geteuid()) {
        std::fclose(file);
        error =
            "the settings file " + path + " must be a file of this user that only its owner can read (0600)";
        return false;
    }
    std::string controlFile;
    bool portGiven = false;
    std::string line;
    int lineNumber = 0;
    while (file_readSettingLine(line, file) == 0) {
        ++lineNumber;
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        // The first '=' divides the line, so the '=' padding at the end of a base 64 hash stays in
        // the value. It cannot lie before start, because start is the first character that is not
        // a blank.
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            std::fclose(file);
            error = path + " line " + std::to_string(lineNumber) + ": no '='";
            return false;
        }
        // Blanks around the key are dropped but the value is kept as written: " port =6543" sets
        // the port, while "port= 6543" is refused because of the blank in its number.
        std::string key = line.substr(start, eq - start), value = line.substr(eq + 1);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.pop_back();
        struct Text {
            const char* name;
            std::string* field;
        };
        // Maps each plain text key to its field. A key given twice keeps its last value, and an
        // empty value is stored as it is.
        const Text texts[] = {{"address", &s.address},
                              {"socket", &s.socketPath},
                              {"printfolder", &s.printFolder},
                              {"imagefolder", &s.imageFolder},
                              {"scriptfolder", &s.scriptFolder},
                              {"backupfolder", &s.backupFolder},
                              {"basepath", &s.basePath},
                              {"sendmail", &s.sendmail},
                              {"smtp", &s.smtpUrl},
                              {"smtpuser", &s.smtpUser},
                              {"smtppassword", &s.smtpPassword},
                              {"mailfrom", &s.mailFrom},
                              {"convertaccount", &s.convertAccount},
                              {"infoaccount", &s.infoAccount},
                              {"reportsaccount", &s.reportsAccount},
                              {"copyaccount", &s.copyAccount},
                              {"serverversion", &s.serverVersion},
                              {"log", &s.logFile},
                              {"controlfile", &controlFile}};
        bool known = false;
        for (const Text& t : texts)
            if (key == t.name) {
                *t.field = value;
                known = true;
            }
        struct Number {
            const char* name;
            long low, high;
            int* field;
        };
        // These settings pass through int variables because the table holds int pointers. Their
        // lower bounds are above 0, so a 0 after the loop means the line was about something else
        // and the field keeps its value.
        int memoryMb = 0, sqlRows = 0, sqlReplyMb = 0;
        const Number numbers[] = {{"port", 0, 65535, &s.port},
                                  {"workers", 1, 1024, &s.workers},
                                  {"logkilobytes", 16, 4194304, &s.logKilobytes},
                                  {"firstlineseconds", 1, 3600, &s.firstLineSeconds},
                                  {"idleseconds", 1, 86400, &s.idleSeconds},
                                  {"sendseconds", 1, 3600, &s.sendSeconds},
                                  {"scriptseconds", 1, 86400, &s.scriptSeconds},
                                  {"mailseconds", 1, 3600, &s.mailSeconds},
                                  {"conversionmemory", 16, 65536, &memoryMb},
                                  {"pagelimit", 1, 1000000, &s.pageLimit},
                                  {"sqlseconds", 1, 3600, &s.sqlLimits.seconds},
                                  {"sqlrows", 1, 100000000, &sqlRows},
                                  {"sqlreplymb", 1, 4096, &sqlReplyMb}};
        for (const Number& n : numbers) {
            if (key != n.name)
                continue;
            long number = 0;
            if (!wholeNumber(value, n.low, n.high, number)) {
                std::fclose(file);
                error = path + " line " + std::to_string(lineNumber) + ": " + key +
                        " must be a number from " + std::to_string(n.low) + " to " + std::to_string(n.high);
                return false;
            }
            *n.field = static_cast<int>(number);
            known = true;
            // Even port=0 counts as given, so the control file cannot replace a port left to the
            // system to choose.
            if (key == "port")
                portGiven = true;
        }
        if (memoryMb > 0)
            s.conversionMemoryMb = memoryMb;
        if (sqlRows > 0)
            s.sqlLimits.rows = sqlRows;
        // Widened before multiplying: 4096 megabytes are 4294967296 bytes, more than an int holds.
        if (sqlReplyMb > 0)
            s.sqlLimits.replyBytes = static_cast<long>(sqlReplyMb) * 1024 * 1024;
        // The prefix is 8 characters long, and a bare "account." with no user name falls through
        // to the unknown setting error. A malformed hash stops the load here instead of refusing
        // that user's log-ins later.
        if (key.rfind("account.", 0) == 0 && key.size() > 8) {
            AppPasswordHash parsed;
            if (!appserver_parseHash(value, parsed)) {
                std::fclose(file);
                error = path + " line " + std::to_string(lineNumber) + ": the password hash of the account " +
                        key.substr(8) + " is not one qor-appserver --hash-password makes";
                return false;
            }
            s.accounts[key.substr(8)] = value;
            known = true;
        } else if (key == "search.ar" || key == "search.ap" || key == "search.inv") {
            AppPasswordHash parsed;
            if (!appserver_parseHash(value, parsed)) {
                std::fclose(file);
                error = path + " line " + std::to_string(lineNumber) + ": the password hash of " + key +
                        " is not one qor-appserver --hash-password makes";
                return false;
            }
            // Stored under the module alone, as "ar" for "search.ar", which is the text
            // appserver_searchModule hands back.
            s.searchPasswords[key.substr(7)] = value;
            known = true;
        } else if (key.rfind("folder.", 0) == 0 && key.size() > 7) {
            s.moduleFolders[key.substr(7)] = value;
            known = true;
        } else if (key.rfind("info.", 0) == 0 && key.size() > 5) {
            // A list, not a map, so these lines keep the order of the file and may repeat a key.
            s.infoLines.emplace_back(key.substr(5), value);
            known = true;
        }
        if (!known) {
            std::fclose(file);
            error = path + " line " + std::to_string(lineNumber) + ": unknown setting " + key;
            return false;
        }
    }
    std::fclose(file);
    // Read only after the whole settings file, so the precedence of its values does not depend on
    // where the controlfile line stands.
    if (!controlFile.empty() && !readControlFile(controlFile, s, portGiven, error))
        return false;
    // The number table has already bounded a port from the settings file; this catches one taken
    // from the control file, which atoi converts without a range check.
    if (s.port < 0 || s.port > 65535) {
        error = "port " + std::to_string(s.port) + " is not a port";
        return false;
    }
    // The iteration count most accounts share (the larger one on a tie).
    std::map<int, int> counts;
    for (const auto& [user, hash] : s.accounts) {
        AppPasswordHash parsed;
        appserver_parseHash(hash, parsed);
        ++counts[parsed.iterations];
    }
    int best = 0;
    // The map runs from small to large iteration counts, and >= lets a later one win a tie: two
    // accounts at 100000 and two at 200000 give 200000. With no accounts the default stays.
    for (const auto& [iterations, count] : counts)
        if (count >= best) {
            best = count;
            s.dummyIterations = iterations;
        }
    return true;
}

std::string appserver_hashPassword(const std::string& password, int iterations) {
    unsigned char salt[kSaltBytes];
    // An empty result means failure: a count out of range, no random bytes, or a failed
    // derivation. Callers must not store it.
    if (iterations < 1 || iterations > kMaxHashIterations || RAND_bytes(salt, kSaltBytes) != 1)
        return {};
    unsigned char hash[kHashBytes];
    std::string saltText(reinterpret_cast<char*>(salt), kSaltBytes);
    if (!derive(password, saltText, iterations, hash))
        return {};
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + base64(salt, kSaltBytes) + "$" +
           base64(hash, kHashBytes);
}

bool appserver_parseHash(const std::string& stored, AppPasswordHash& parsed) {
    const std::string prefix = "pbkdf2-sha256$";
    if (stored.rfind(prefix, 0) != 0)
        return false;
    // Exactly three '$' are accepted, the one in the prefix and the two found here; a fourth makes
    // the text malformed. On false, parsed may already hold some of the parts.
    std::size_t a = stored.find('$', prefix.size());
    std::size_t b = a == std::string::npos ? a : stored.find('$', a + 1);
    if (b == std::string::npos || stored.find('$', b + 1) != std::string::npos)
        return false;
    long iterations = 0;
    // The upper bound also caps the work one log-in can cost.
    if (!wholeNumber(stored.substr(prefix.size(), a - prefix.size()), 1, kMaxHashIterations, iterations))
        return false;
    parsed.iterations = static_cast<int>(iterations);
    return unbase64(stored.substr(a + 1, b - a - 1), parsed.salt) &&
           unbase64(stored.substr(b + 1), parsed.hash) && !parsed.salt.empty() &&
           parsed.hash.size() == kHashBytes;
}

bool appserver_checkPassword(const std::string& password, const std::string& stored) {
    AppPasswordHash parsed;
    if (!appserver_parseHash(stored, parsed))
        return false;
    unsigned char hash[kHashBytes];
    // The iteration count comes from the stored text, so existing hashes keep working when the
    // default for new ones changes.
    if (!derive(password, parsed.salt, parsed.iterations, hash))
        return false;
    // CRYPTO_memcmp goes through all the bytes whatever they hold, so its running time does not
    // show where the first difference lies.
    return CRYPTO_memcmp(hash, parsed.hash.data(), kHashBytes) == 0;
}

bool appserver_checkLogin(const AppServerSettings& settings, const std::string& user,
                          const std::string& password) {
    auto account = settings.accounts.find(user);
    if (account != settings.accounts.end())
        return appserver_checkPassword(password, account->second);
    // The derived hash is dropped; it is made only for the time it takes, which matches that of an
    // account with dummyIterations.
    static const std::string dummySalt(kSaltBytes, '\x5a');
    unsigned char hash[kHashBytes];
    derive(password, dummySalt, settings.dummyIterations, hash);
    return false;
}

std::string appserver_searchModule(const AppServerSettings& settings, const std::string& password) {
    // Modules are tried in key order, "ap", "ar", "inv", so if two share a password the earlier is
    // returned. Each try costs a full derivation, and a password that fits none costs one for
    // every module configured.
    for (const auto& [module, hash] : settings.searchPasswords)
        if (appserver_checkPassword(password, hash))
            return module;
    return {};
}
