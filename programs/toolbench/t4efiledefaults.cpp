/*
 * Maps a T4 field tag to a value from the company record or to a fixed text, and puts a contact
 * phone into its stored form. A chain of exact tag comparisons picks the source; city, province
 * and phone parts are split out of one stored text on each call, so nothing is kept between calls.
 */
#include "t4efiledefaults.h"

#include "payname.h"
#include "text.h"

#include <cstdio>
#include <vector>

namespace {

struct CityProvince {
    std::string city, province;
};

CityProvince splitCity(const CompanyHeader& company) {
    // The copy's last byte is forced to null, so a city that fills its whole array still ends;
    // both outputs are as large as the input.
    std::vector<char> text(company.city, company.city + sizeof company.city);
    text.back() = '\0';
    std::vector<char> city(text.size()), province(text.size());
    addr_splitCityProvince(text.data(), city.data(), province.data());
    return {city.data(), province.data()};
}

struct PhoneParts {
    std::string area, number, extension;
};

PhoneParts splitPhone(const CompanyHeader& company) {
    char area[4] = "";
    char number[sizeof company.phone + 8] = "";
    char extension[sizeof company.phone + 8] = "";
    phone_split(company.phone, area, number, extension);
    return {area, number, extension};
}

} // namespace

std::string t4efile_defaultValue(const std::string& tag, const CompanyHeader& company) {
    if (tag == "sbmt_ref_id")
        return "2025";
    if (tag == "bn")
        return company.businessNumber;
    if (tag == "rpt_tcd")
        return "O";
    if (tag == "l1_nm")
        return company.companyName;
    if (tag == "addr_l1_txt")
        return company.address;
    if (tag == "cty_nm")
        return splitCity(company).city;
    if (tag == "prov_cd")
        return splitCity(company).province;
    if (tag == "cntry_cd" || tag == "TransmitterCountryCode")
        return "CAN";
    // The code goes out without spaces, so "A1B 2C3" becomes "A1B2C3".
    if (tag == "pstl_cd") {
        std::string out;
        for (const char* p = company.postalCode; *p; ++p)
            if (*p != ' ')
                out += *p;
        return out;
    }
    if (tag == "cntc_nm")
        return company.contactName;
    if (tag == "cntc_area_cd")
        return splitPhone(company).area;
    if (tag == "cntc_phn_nbr")
        return splitPhone(company).number;
    if (tag == "cntc_extn_nbr")
        return splitPhone(company).extension;
    if (tag == "cntc_email_area")
        return company.line22;
    return {};
}

// "5551234" becomes "555" + "-" + "1234". The result has eight characters, so storing it again
// leaves it alone.
std::string t4efile_storedValue(const std::string& tag, const std::string& value) {
    if (tag != "cntc_phn_nbr" || value.size() != 7)
        return value;
    return value.substr(0, 3) + "-" + value.substr(3, 4);
}
