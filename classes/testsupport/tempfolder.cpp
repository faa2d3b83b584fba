#include "tempfolder.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A death test of the "threadsafe" style runs the test again in a child process, which ends by
// exit() inside the test and so never destroys its folders. The child names them after the
// test process, which removes them once its own folder goes (the child has ended by then).
bool inDeathTestChild() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return args.find("--gtest_internal_run_death_test") != std::string::npos;
}

std::string childPrefix(pid_t testProcess) {
    return "qortest-child" + std::to_string(testProcess) + "-";
}

} // namespace

TempFolder::TempFolder() {
    static const bool child = inDeathTestChild();
    const std::string name = child ? childPrefix(getppid()) + "XXXXXX" : "qortest-XXXXXX";
    std::string pattern = (std::filesystem::temp_directory_path() / name).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    const std::string prefix = childPrefix(getpid());
    std::vector<std::filesystem::path> children;
    for (std::filesystem::directory_iterator it(path_.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0)
            children.push_back(it->path());
    for (const auto& child : children)
        std::filesystem::remove_all(child, ec);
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

void placeProgram(const std::filesystem::path& program, const std::filesystem::path& as) {
    // Stand-in programs are tens of megabytes and a suite places dozens at once: a hard link
    // costs no disk; a copy is the fallback across file systems.
    std::error_code ec;
    std::filesystem::remove(as, ec);
    std::filesystem::create_hard_link(program, as, ec);
    if (ec)
        std::filesystem::copy_file(program, as, std::filesystem::copy_options::overwrite_existing);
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
