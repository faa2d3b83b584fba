#pragma once
// What every harness shares: a private work folder for the files a reader is handed, the input
// split into the parts a harness feeds a function, and a message seam that shows nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The harness's own folder (made at first use, in the temporary folder) and a file in it.
const std::string& fuzz_folder();
std::string fuzz_file(const std::string& name);
// Writes the bytes as the file and gives its path.
std::string fuzz_writeFile(const std::string& name, std::string_view bytes);
// Messages and questions answered at once, as a test's scripted seam does.
void fuzz_quietMessages();

// The input taken apart: a byte, a line (up to the first line feed, at most limit bytes), the rest.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, std::size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}
    unsigned char byte() {
        if (bytes_.empty())
            return 0;
        unsigned char b = static_cast<unsigned char>(bytes_[0]);
        bytes_.remove_prefix(1);
        return b;
    }
    std::string line(std::size_t limit = 256) {
        std::size_t end = bytes_.find('\n');
        std::string out(bytes_.substr(0, std::min<std::size_t>({end, limit, bytes_.size()})));
        bytes_.remove_prefix(
            std::min(end == std::string_view::npos ? bytes_.size() : end + 1, bytes_.size()));
        return out;
    }
    std::string rest() {
        std::string out(bytes_);
        bytes_ = {};
        return out;
    }
    bool empty() const { return bytes_.empty(); }

private:
    std::string_view bytes_;
};
