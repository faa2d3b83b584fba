#pragma once
// A shared library opened at its first use rather than at the program's start: a program pays
// for loading a library (and all it brings) only when it calls into it. Either every function
// the caller names resolves, or the library counts as missing and says why.

#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

class DynamicLibrary {
public:
    // Where the file is looked for. A system library goes by its file name through the dynamic
    // loader's own search; one of ours is taken from the process when it is there already, else
    // from beside the object that holds this code (the program or the shared library), else
    // through the loader's search (a test program's run path names the build's folder).
    enum class Place { System, Ours };

    DynamicLibrary(const char* file, Place place, std::initializer_list<const char*> functions);
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Opens the library once; later calls give the first answer. Safe from any thread.
    bool Load();
    // The index-th named function; only after Load() said true.
    void* Function(size_t index) const { return m_functions[index]; }
    // Why Load() failed: the loader's own words.
    const std::string& Error() const { return m_error; }

private:
    void open();
    static void anchor();

    std::string m_file;
    Place m_place;
    std::vector<const char*> m_names;
    std::vector<void*> m_functions;
    std::once_flag m_once;
    bool m_loaded = false;
    std::string m_error;
};

// The shape of a library opened at first use, written once: LIST is an X-macro naming the
// functions, accessor() the library, F_<function> each one's index, and
// QOR_DYNAMIC_FUNCTION(accessor, function) that function of the library, typed as the
// declaration of its header. For a file's anonymous namespace.
#define QOR_DYNAMIC_ENUM(name) F_##name,
#define QOR_DYNAMIC_NAME(name) #name,
#define QOR_DYNAMIC_LIBRARY(accessor, file, place, LIST)                                                     \
    enum accessor##Function{LIST(QOR_DYNAMIC_ENUM)};                                                         \
    DynamicLibrary& accessor() {                                                                             \
        static DynamicLibrary library(file, place, {LIST(QOR_DYNAMIC_NAME)});                                \
        return library;                                                                                      \
    }
#define QOR_DYNAMIC_FUNCTION(accessor, name) reinterpret_cast<decltype(&name)>(accessor().Function(F_##name))
