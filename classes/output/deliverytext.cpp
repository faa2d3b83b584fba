/*
 * Refuses texts that would break a line-based request and turns titles into usable file names.
 */
#include "deliverytext.h"

#include "msgseam.h"

bool delivery_singleLineFields(std::initializer_list<std::string_view> fields) {
    for (std::string_view field : fields) {
        // The explicit length 3 keeps the NUL in the search set; a plain literal would end before
        // it.
        if (field.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
            msg_box("A text of this request holds a line break and cannot be sent.");
            return false;
        }
    }
    return true;
}

bool delivery_singleLineFields(const std::vector<std::string>& fields) {
    for (const std::string& field : fields)
        if (!delivery_singleLineFields({std::string_view(field)}))
            return false;
    return true;
}

std::string delivery_fileNamePart(std::string_view text) {
    std::string part(text.substr(0, 100));
    if (part.empty())
        return "report";
    for (char& c : part) {
        // Unsigned, because a byte from 0x80 could otherwise be negative and count as a control
        // character.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f)
            c = '_';
    }
    if (part[0] == '.')
        part[0] = '_';
    return part;
}
