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

QOR_DYNAMIC_LIBRARY(curlLibrary, "libcurl.so.4", DynamicLibrary::Place::System, QOR_CURL_FUNCTIONS)

} // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    return curlLibrary().Load() ? QOR_DYNAMIC_FUNCTION(curlLibrary, curl_global_init)(flags)
                                : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
    return curlLibrary().Load() ? QOR_DYNAMIC_FUNCTION(curlLibrary, curl_easy_init)() : nullptr;
}

// The option's number says what its one value is (curl.h's CURLOPTTYPE ranges).
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    const auto setopt = QOR_DYNAMIC_FUNCTION(curlLibrary, curl_easy_setopt);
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
    return QOR_DYNAMIC_FUNCTION(curlLibrary, curl_easy_perform)(curl);
}

void curl_easy_cleanup(CURL* curl) {
    QOR_DYNAMIC_FUNCTION(curlLibrary, curl_easy_cleanup)(curl);
}

char* curl_easy_escape(CURL* handle, const char* string, int length) {
    return QOR_DYNAMIC_FUNCTION(curlLibrary, curl_easy_escape)(handle, string, length);
}

void curl_free(void* p) {
    if (p)
        QOR_DYNAMIC_FUNCTION(curlLibrary, curl_free)(p);
}

} // extern "C"
