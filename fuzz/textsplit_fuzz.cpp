// Text patterns and the splits of fields, names, addresses and telephone numbers, each given
// buffers of the sizes its contract asks.
#include "fuzzsupport.h"
#include "text.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    char delimiter = static_cast<char>(in.byte());
    // The start runs from 0 to 79 whatever the text's length, so it can lie past the end.
    int start = in.byte() % 80;
    std::string pattern = in.line(64);
    std::string text = in.rest().substr(0, 512);
    text_findPattern(pattern.c_str(), text.c_str(), start);
    // The eight slots match the limit of 8 passed to text_splitFields; change both together.
    std::vector<char> fields(8 * kTextFieldSlot);
    int count = 0;
    text_splitFields(text.c_str(), delimiter, &count, fields.data(), 8);
    // The splitters get writable copies with their terminator. Each part has room for the whole
    // text, since either may receive all of it.
    std::vector<char> name(text.c_str(), text.c_str() + text.size() + 1), last(text.size() + 1),
        first(text.size() + 1);
    text_splitName(name.data(), last.data(), first.data());
    std::vector<char> address(text.c_str(), text.c_str() + text.size() + 1), city(text.size() + 1),
        province(text.size() + 1);
    addr_splitCityProvince(address.data(), city.data(), province.data());
    char area[4] = "416";
    // Short texts still give number eight bytes, the least it is handed.
    std::vector<char> number(std::max<std::size_t>(8, text.size() + 1)), extension(text.size() + 1);
    phone_split(text.c_str(), area, number.data(), extension.data());
    return 0;
}
