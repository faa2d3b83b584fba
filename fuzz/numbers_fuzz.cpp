// Money and number pictures, number texts and the type forms of the record layouts.
#include "fuzzsupport.h"
#include "numtext.h"
#include "typeformat.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    // The signed byte keeps its sign through the remainder, giving -7 to 7: 0xFF is -1 and stays
    // -1.
    int decimals = static_cast<signed char>(in.byte()) % 8;
    std::string picture = in.line(64);
    std::string text = in.rest().substr(0, 256);
    // Through c_str() the text ends at its first zero byte.
    double value = num_parse(text.c_str());
    num_formatPicture(picture.c_str(), value);
    double bits = 0;
    if (text.size() >= sizeof bits) {
        // The first eight bytes become the raw bits of a double, so that NaN, infinities and huge
        // values reach the formatters too.
        std::memcpy(&bits, text.data(), sizeof bits);
        num_formatPicture(picture.c_str(), bits);
        char trimmed[32];
        num_formatTrimmed(trimmed, bits);
        num_roundCents(bits);
    }
    num_feetInchesToFeet(text.c_str());
    type_keepNumberChars(text);
    type_dropLeadingZeros(text);
    // The width runs from -28 to 28, so negative widths are tried as well.
    type_zeroPadStored(text, decimals * 4);
    type_numberDisplay(text, decimals, decimals & 1, decimals & 2);
    type_accountDisplay(type_accountDigits(text, decimals & 1));
    type_accountStored(text);
    type_moneyTwoDecimals(text);
    type_centsToMoney(text);
    return 0;
}
