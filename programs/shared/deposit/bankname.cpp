#include "bankname.h"

#include <cstdio>

namespace {

// The letters with marks of Windows-1252 0xC0 to 0xFF by their base letter; 0 where the byte
// is none (Æ, ×, ß, ÷ and the like, which have their own forms or none).
constexpr char kBase[65] = "AAAAAA\0CEEEEIIII\0NOOOOO\0OUUUUY\0\0aaaaaa\0ceeeeiiii\0nooooo\0ouuuuy\0y";

// The plain form of a byte past ASCII; null when it has none.
const char* plainForm(unsigned char c) {
    switch (c) {
    case 0x82: // single low, single and angle quotes
    case 0x91:
    case 0x92:
    case 0x8B:
    case 0x9B:
        return "'";
    case 0x84: // double low, double quotes and guillemets
    case 0x93:
    case 0x94:
    case 0xAB:
    case 0xBB:
        return "\"";
    case 0x96: // en and em dashes, soft hyphen
    case 0x97:
    case 0xAD:
        return "-";
    case 0x85:
        return "...";
    case 0xA0:
        return " ";
    case 0x8A:
        return "S";
    case 0x9A:
        return "s";
    case 0x8E:
        return "Z";
    case 0x9E:
        return "z";
    case 0x9F:
        return "Y";
    case 0x8C:
        return "OE";
    case 0x9C:
        return "oe";
    case 0xC6:
        return "AE";
    case 0xE6:
        return "ae";
    case 0xDF:
        return "ss";
    case 0xD0:
        return "D";
    case 0xF0:
        return "d";
    case 0xDE:
        return "TH";
    case 0xFE:
        return "th";
    default:
        return nullptr;
    }
}

// A name typed in upper case: letters, none of them a lower-case ASCII letter. The letters
// with marks are left out of the test, since upper-casing a name in ASCII leaves them as typed
// ("MUñOZ").
bool upperCaseName(const std::string& name) {
    bool letters = false;
    for (char c : name) {
        if (c >= 'a' && c <= 'z')
            return false;
        letters = letters || (c >= 'A' && c <= 'Z');
    }
    return letters;
}

} // namespace

bool bank_mapName(const std::string& name, std::string& out, char* refused) {
    out.clear();
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c <= 0x7E) {
            out += ch;
        } else if (c >= 0xC0 && kBase[c - 0xC0] != '\0') {
            out += kBase[c - 0xC0];
        } else if (const char* plain = plainForm(c)) {
            out += plain;
        } else {
            if (refused)
                *refused = ch;
            return false;
        }
    }
    if (upperCaseName(name))
        for (char& c : out)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    return true;
}

std::string bank_nameProblem(const std::string& name, const std::string& field, const std::string& owner) {
    std::string mapped;
    char refused = 0;
    if (bank_mapName(name, mapped, &refused))
        return std::string();
    const unsigned char c = static_cast<unsigned char>(refused);
    std::string shown;
    if (c < 0x20 || c == 0x7F) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", c);
        shown = code;
    } else {
        shown = std::string("\"") + refused + "\"";
    }
    return field + " of " + owner + " holds " + shown + ", which the bank cannot read";
}
