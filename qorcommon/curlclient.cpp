// libcurl, opened when the phone server is first called rather than at every program's start
// (it brings its TLS, LDAP and SSH libraries with it). These are the calls the phone server's
// client makes, each handing on to the library's own. Before a handle exists only the global
// set-up and curl_easy_init can run: without the library they fail as curl itself would, and
// the client reports that it could not create its session.

#define CURL_DISABLE_TYPECHECK
#include "dynamiclibrary.h"

#include <curl/curl.h>

#include <cstdarg>

namespace {

#define QOR_CURL_FUNCTIONS(X)                                                                                \
    X(curl_easy_cleanup)                                                                                     \
    X(curl_easy_escape)                                                                                      \
    X(curl_easy_init)                                                                                        \
    X(curl_easy_perform)                                                                                     \
    X(curl_easy_setopt)                                                                                      \
    X(curl_free)                                                                                             \
    X(curl_global_init)

enum Function {
#define QOR_ENUM(name) F_##name,
    QOR_CURL_FUNCTIONS(QOR_ENUM)
#undef QOR_ENUM
};

DynamicLibrary& curlLibrary() {
#define QOR_NAME(name) #name,
    static DynamicLibrary library("libcurl.so.4", DynamicLibrary::Place::System,
                                  {QOR_CURL_FUNCTIONS(QOR_NAME)});
#undef QOR_NAME
    return library;
}

template <typename F> F real(Function f) {
    return reinterpret_cast<F>(curlLibrary().Function(f));
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    return curlLibrary().Load() ? real<decltype(&curl_global_init)>(F_curl_global_init)(flags)
                                : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
    return curlLibrary().Load() ? real<decltype(&curl_easy_init)>(F_curl_easy_init)() : nullptr;
}

// The option's number says what its one value is (curl.h's CURLOPTTYPE ranges).
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    using Setopt = decltype(&curl_easy_setopt);
    const Setopt setopt = real<Setopt>(F_curl_easy_setopt);
    va_list values;
    va_start(values, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = setopt(curl, option, va_arg(values, long));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        result = setopt(curl, option, va_arg(values, curl_off_t));
    else
        result = setopt(curl, option, va_arg(values, void*));
    va_end(values);
    return result;
}

CURLcode curl_easy_perform(CURL* curl) {
    return real<decltype(&curl_easy_perform)>(F_curl_easy_perform)(curl);
}

void curl_easy_cleanup(CURL* curl) {
    real<decltype(&curl_easy_cleanup)>(F_curl_easy_cleanup)(curl);
}

char* curl_easy_escape(CURL* handle, const char* string, int length) {
    return real<decltype(&curl_easy_escape)>(F_curl_easy_escape)(handle, string, length);
}

void curl_free(void* p) {
    if (p)
        real<decltype(&curl_free)>(F_curl_free)(p);
}

} // extern "C"
