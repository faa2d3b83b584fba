#include "dynamiclibrary.h"

#include <dlfcn.h>

#include <string_view>

DynamicLibrary::DynamicLibrary(const char* file, Place place, std::initializer_list<const char*> functions)
    : m_file(file), m_place(place), m_names(functions) {}

bool DynamicLibrary::Load() {
    std::call_once(m_once, [this] { open(); });
    return m_loaded;
}

void DynamicLibrary::open() {
    void* handle = nullptr;
    if (m_place == Place::Ours) {
        // In the process already, else beside the object holding us, else wherever the dynamic
        // loader's search (a test program's run path) finds it.
        handle = dlopen(m_file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        Dl_info self{};
        if (!handle && dladdr(reinterpret_cast<void*>(&DynamicLibrary::anchor), &self) && self.dli_fname) {
            std::string_view path = self.dli_fname;
            const size_t slash = path.find_last_of('/');
            const std::string folder =
                slash == std::string_view::npos ? "." : std::string(path.substr(0, slash));
            handle = dlopen((folder + "/" + m_file).c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        if (!handle)
            handle = dlopen(m_file.c_str(), RTLD_NOW | RTLD_LOCAL);
    } else {
        handle = dlopen(m_file.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) {
        const char* why = dlerror();
        m_error = why ? why : m_file + ": cannot be opened";
        if (m_error.find(m_file) == std::string::npos)
            m_error = m_file + ": " + m_error;
        return;
    }
    m_functions.reserve(m_names.size());
    for (const char* name : m_names) {
        dlerror();
        void* f = dlsym(handle, name);
        if (!f) {
            m_error = m_file + ": " + name + " is missing";
            m_functions.clear();
            dlclose(handle);
            return;
        }
        m_functions.push_back(f);
    }
    m_loaded = true; // kept open for the rest of the process: callers hold its functions
}

// An address inside this object, for dladdr to name the file that holds it.
void DynamicLibrary::anchor() {}
