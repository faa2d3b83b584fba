/*
 * Reads the answer file and decides whether its version matters to a province. A missing file or
 * version line leaves our own version in place, which update_concerns takes as nothing new.
 */
#include "updateanswer.h"

#include "numtext.h"
#include "text.h"

#include <fstream>

namespace {

// Only the end is trimmed, so a line with leading blanks matches no key.
std::string trimmedLine(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

} // namespace

UpdateAnswer update_readAnswer(const std::string& path) {
    UpdateAnswer answer;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line = trimmedLine(line);
        // When a key is repeated, its last line wins.
        if (line.rfind("version=", 0) == 0)
            answer.version = line.substr(8);
        else if (line.rfind("affected=", 0) == 0)
            answer.affected = line.substr(9);
        else if (line.rfind("payyear=", 0) == 0) {
            answer.hasPayYear = true;
            answer.payYear = line.substr(8);
        }
    }
    return answer;
}

bool update_concerns(const UpdateAnswer& answer, const std::string& province) {
    if (num_parse(answer.version.c_str()) <= num_parse(kProgramVersion))
        return false;
    if (answer.affected.rfind("ALL", 0) == 0)
        return true;
    // Without a province, only a list beginning with "ALL" applies.
    return !province.empty() && text_findPattern(province.c_str(), answer.affected.c_str(), 1) > 0;
}

