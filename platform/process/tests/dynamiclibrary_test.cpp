/*
 * Checks that DynamicLibrary loads completely or not at all, with zlib and the C++ runtime as real
 * libraries and invented names for the failures. Each test builds its own objects, because an
 * object keeps the outcome of its first load.
 */
#include "dynamiclibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DynamicLibrary, ResolvesEveryNamedFunctionOfASystemLibrary) {
    DynamicLibrary zlib("libz.so.1", DynamicLibrary::Place::System, {"zlibVersion", "crc32"});
    ASSERT_TRUE(zlib.Load()) << zlib.Error();
    EXPECT_TRUE(zlib.Load()); // the first answer stands
    // Indexes follow the order of the names given to the constructor, so 0 is zlibVersion. The
    // pointer comes back untyped and must be cast to the function's exact signature before the
    // call.
    auto version = reinterpret_cast<const char* (*)()>(zlib.Function(0));
    EXPECT_EQ(version()[0], '1');
    EXPECT_NE(zlib.Function(1), nullptr);
    EXPECT_TRUE(zlib.Error().empty());
}

TEST(DynamicLibrary, MissingFileOrFunctionLeavesTheLibraryMissing) {
    struct Case {
        const char* what;
        const char* file;
        DynamicLibrary::Place place;
        const char* function;
        const char* errorNames;
    };
    const Case cases[] = {
        {"no such system library", "libqor-no-such-library.so.9", DynamicLibrary::Place::System, "f",
         "libqor-no-such-library.so.9"},
        {"no such library of ours", "libqor-no-such-library.so", DynamicLibrary::Place::Ours, "f",
         "libqor-no-such-library.so"},
        {"a function it lacks", "libz.so.1", DynamicLibrary::Place::System, "qor_noSuchFunction",
         "qor_noSuchFunction"},
    };
    for (const Case& c : cases) {
        // In the last case zlibVersion resolves and the second name does not, so the failure comes
        // after one function was already stored.
        DynamicLibrary library(c.file, c.place, {"zlibVersion", c.function});
        EXPECT_FALSE(library.Load()) << c.what;
        EXPECT_NE(library.Error().find(c.errorNames), std::string::npos) << c.what << ": " << library.Error();
    }
}

TEST(DynamicLibrary, OneOfOursAlreadyInTheProcessIsTaken) {
    // The test program links the C++ runtime: as a library "of ours" it is found in the process.
    DynamicLibrary runtime("libstdc++.so.6", DynamicLibrary::Place::Ours, {"__cxa_demangle"});
    ASSERT_TRUE(runtime.Load()) << runtime.Error();
    EXPECT_NE(runtime.Function(0), nullptr);
}

} // namespace
