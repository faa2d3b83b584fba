#pragma once
// The C library in another locale for one test, and back afterwards: what a Qt program does to
// it on a French-speaking desktop, to show that numbers in records, files and print streams
// keep their '.' whatever the locale.

#include <clocale>
#include <string>

inline constexpr const char* kFrenchCanadianLocale = "fr_CA.UTF-8";
// Upper-cases 'i' as 'İ' and lower-cases 'I' as 'ı': the C library's toupper leaves both alone.
inline constexpr const char* kTurkishLocale = "tr_TR.UTF-8";

class LocaleSwitch {
public:
    explicit LocaleSwitch(const char* name) {
        const char* current = std::setlocale(LC_ALL, nullptr);
        saved_ = current ? current : "C";
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleSwitch() { std::setlocale(LC_ALL, saved_.c_str()); }
    LocaleSwitch(const LocaleSwitch&) = delete;
    LocaleSwitch& operator=(const LocaleSwitch&) = delete;

    // False when the locale is not generated on this machine (scripts/install-deps makes it).
    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

// The reason a test is skipped when the locale is missing.
inline const char* localeMissingReason() {
    return "the locale fr_CA.UTF-8 is not generated here (scripts/install-deps generates it)";
}
