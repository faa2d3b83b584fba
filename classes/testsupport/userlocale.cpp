// Every suite runs with the C library in the user's locale, as a Qt program's is once its
// application object exists: run under LANG=fr_CA.UTF-8, a suite shows what a clerk's French
// desktop does to numbers in records, files and print streams.
#include <clocale>

namespace {

[[maybe_unused]] const bool g_userLocaleAdopted = std::setlocale(LC_ALL, "") != nullptr;

} // namespace
