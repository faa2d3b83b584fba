/*
 * Answers questions about options kept in per-module text files, scanning the file afresh for each
 * lookup, so nothing read from it is cached. A lookup turns the module code into a path through
 * g_session, finds the option's line and hands back its second word, either as a value or as flags
 * indexed by client number. The module folders must therefore be in g_session before the first
 * question.
 */
#include "setupinf.h"

#include "sessionenvironment.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The setup file of a module code, or empty when the code has none or its folder is unknown.
std::string setupFile(const std::string& code) {
    const SessionEnvironment& s = g_session;
    struct File {
        const char* code;
        const std::string* folder;
        const char* name;
    };
    // The table points at the strings in g_session, so a folder changed there counts from the next
    // call on. Codes match exactly, case included.
    const File files[] = {{"ALL", &s.winBasePath, "qorsetup.inf"}, {"INV", &s.invPath, "invsetup.inf"},
                          {"AR", &s.arPath, "arsetup.inf"},        {"AP", &s.apPath, "apsetup.inf"},
                          {"GL", &s.glPath, "glsetup.inf"},        {"PAY", &s.payPath, "pysetup.inf"}};
    for (const File& f : files)
        if (code == f.code)
            return f.folder->empty() ? std::string() : *f.folder + "/" + f.name;
    return std::string();
}

// The flags word of the first line whose first word is the option; false when there is none.
bool findOption(const std::string& code, const std::string& option, std::string& word) {
    const std::string path = setupFile(code);
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first != option)
            continue;
        // Extraction at the end of a line can leave the string untouched, so it is emptied first;
        // an option alone on its line is found with an empty word.
        word.clear();
        words >> word;
        return true;
    }
    return false;
}

// Owned by setupinf_readValue: its result.
std::string& valueBuffer() {
    static std::string buffer;
    return buffer;
}

} // namespace

int setupinf_isEnabledFor(const char* moduleCode, const char* option, const char* client) {
    const int number = client ? std::atoi(client) : 0;
    std::string flags;
    if (number <= 0 || !moduleCode || !option || !findOption(moduleCode, option, flags))
        return 0;
    // The number indexes the word directly and character 0 is never read: with "0101", client "03"
    // reads flags[3] and gives 1, while client "4" lies past the end and gives 0.
    return static_cast<size_t>(number) < flags.size() && flags[number] == '1' ? 1 : 0;
}

int setupinf_isEnabled(const char* moduleCode, const char* option) {
    const std::string code = moduleCode ? moduleCode : "";
    const SessionEnvironment& s = g_session;
    // "ALL" and unknown codes fall through to the inventory client, as "INV" does.
    const std::string& client = code == "AR"    ? s.arClient
                                : code == "AP"  ? s.apClient
                                : code == "GL"  ? s.glClient
                                : code == "PAY" ? s.payClient
                                                : s.invClient;
    return setupinf_isEnabledFor(moduleCode, option, client.c_str());
}

const char* setupinf_readValue(const char* moduleCode, const char* option) {
    std::string& value = valueBuffer();
    value.clear();
    if (moduleCode && option && !findOption(moduleCode, option, value))
        value.clear();
    return value.c_str();
}
