// Date texts as the controls and the files hand them over.
#include "datetext.h"
#include "fuzzsupport.h"
#include "typeformat.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    int amount = static_cast<signed char>(in.byte()) * 97;
    std::string text = in.line(64);
    std::string other = in.rest().substr(0, 64);
    date_check(text.c_str());
    char shown[10];
    date_toDisplay(text.c_str(), shown, sizeof shown);
    date_dayNumber(text.c_str());
    date_daysBetween(text.c_str(), other.c_str());
    date_yearsBetween(text.c_str(), other.c_str());
    date_toTm(text.c_str(), amount & 31, amount & 63, 0);
    int weekYear = 0, week = 0;
    date_isoWeek(text.c_str(), &weekYear, &week);
    date_toKeyOrder(text.c_str());
    if (text.size() <= 8) {
        // The helpers that change a date in place need room for the long form.
        char date[16] = {};
        std::memcpy(date, text.data(), text.size());
        date_toLongForm(date, amount & 1);
        std::memcpy(date, text.data(), text.size());
        date[text.size()] = '\0';
        if (std::strlen(date) == 6 && date_check(date) == 0 && date[0] != '\0') {
            date_addDays(date, amount);
            date_addMonths(date, amount);
        }
    }
    std::string stored = type_dateStored(text);
    if (!stored.empty() && stored.size() != 6)
        __builtin_trap(); // a stored date is six characters
    type_dateDisplay(text);
    type_dateDecadeLetter(text, amount & 1);
    long long seconds = 0;
    type_parseMoment(text, &seconds);
    return 0;
}
