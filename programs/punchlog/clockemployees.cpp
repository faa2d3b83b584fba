/*
 * Turns records of the employee master into ClockEmployee values. An index search or walk yields a
 * record address, the address goes into the shared paymast record, and the record's fields are
 * then unpacked from there. Because that record is shared, each lookup replaces the employee
 * loaded before it, and the results are copies that outlive it. The files have to be opened before
 * the first search.
 */
#include "clockemployees.h"

#include "datapath.h"
#include "isam.h"
#include "paymast.h"
#include "text.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kIncludeOnBoard = 117;

// Text made only of zeros, blanks, slashes and dashes, such as "00/00/00", counts as no date, and
// so do null and empty text.
bool dateIsZero(const char* text) {
    const std::string t = text ? text : "";
    return t.find_first_not_of("0 /-") == std::string::npos;
}

ClockEmployee current() {
    paymast_unpackFields(1);
    ClockEmployee e;
    e.number = paymast_field(EMP_NUMBER);
    e.name = paymast_field(EMP_NAME);
    e.terminated = !dateIsZero(paymast_field(EMP_TERM_DATE));
    e.excluded = paymast_field(kIncludeOnBoard)[0] == 'N';
    return e;
}

std::vector<ClockEmployee> walk(int key) {
    std::vector<ClockEmployee> list;
    char found[128] = {};
    for (long at = FRSKEY(key, found); at > 0; at = NXTKEY(key, found)) {
        paymast_record().address = at;
        list.push_back(current());
    }
    return list;
}

} // namespace

void clockemployees_open() {
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    db_openFile("paynidx", PAYMAST_NAME_KEY, 3);
    paymast_checkRecordSize(1);
}

void clockemployees_close() {
    paymast_close();
}

std::string clockemployees_normalise(const std::string& typed) {
    char number[16] = {};
    text_copyBounded(number, typed.c_str(), 6);
    text_trimRight(number);
    text_zeroPadUpper(number, 5);
    return number;
}

bool clockemployees_find(const std::string& typed, ClockEmployee& out) {
    const std::string number = clockemployees_normalise(typed);
    // A number of nothing but zeros names no employee, so a typed "0" is refused before the index
    // is searched.
    if (number.empty() || number.find_first_not_of('0') == std::string::npos)
        return false;
    char key[8] = {};
    // At most five characters go into the zeroed eight-byte buffer, so the key stays terminated.
    std::memcpy(key, number.data(), std::min<size_t>(5, number.size()));
    const long at = EQLKEY(PAYMAST_ACCOUNT_KEY, key);
    if (at <= 0)
        return false;
    paymast_record().address = at;
    out = current();
    return true;
}

std::string clockemployees_name(const std::string& number) {
    ClockEmployee e;
    return clockemployees_find(number, e) ? e.name : std::string();
}

std::vector<ClockEmployee> clockemployees_punchList() {
    std::vector<ClockEmployee> list;
    for (ClockEmployee& e : walk(PAYMAST_NAME_KEY))
        if (!e.terminated && !e.excluded)
            list.push_back(std::move(e));
    return list;
}

std::vector<ClockEmployee> clockemployees_byNumber() {
    return walk(PAYMAST_ACCOUNT_KEY);
}

std::string clockemployees_comboText(const ClockEmployee& employee) {
    char text[128];
    std::snprintf(text, sizeof text, "%-5.5s - %s", employee.number.c_str(), employee.name.c_str());
    return text;
}
