#include "tempfolder.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qortest-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempFolder::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TempFolder::readOnceWritten(const std::string& name, const std::string& last) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        std::string bytes = read(name);
        std::size_t at = bytes.rfind(last);
        if (at != std::string::npos && bytes.find('\n', at) != std::string::npos)
            return bytes;
        if (std::chrono::steady_clock::now() > deadline)
            return bytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::filesystem::path referenceFolder() {
    // The reference data stands beside the clone in ../shared/reference.
    const char* src = std::getenv("QOR_SOURCE_DIR");
    std::filesystem::path base = src ? src : std::filesystem::current_path();
    std::filesystem::path ref = base / ".." / "shared" / "reference";
    std::error_code ec;
    if (std::filesystem::is_directory(ref, ec))
        return std::filesystem::canonical(ref, ec);
    return {};
}
