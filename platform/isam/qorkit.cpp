// qorkit: looks into and changes kit files from the command line, for support staff and tests.

#include "isam.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kData = 1;
constexpr int kFirstIndex = 2;

int usage() {
    std::fprintf(stderr, "usage:\n"
                         "  qorkit create-data FILE RECORD-LENGTH [var]\n"
                         "  qorkit create-index FILE KEY-LENGTH [dup]\n"
                         "  qorkit add DATA-FILE RECORD-TEXT [INDEX-FILE KEY-TEXT]...\n"
                         "  qorkit delete DATA-FILE ADDRESS [INDEX-FILE KEY-TEXT]...\n"
                         "  qorkit keys INDEX-FILE\n"
                         "  qorkit dump DATA-FILE ADDRESS\n"
                         "  qorkit count DATA-FILE\n"
                         "  qorkit info FILE\n"
                         "  qorkit lock DATA-FILE ADDRESS [SECONDS]\n"
                         "Key texts are padded with blanks to the key length; bytes outside\n"
                         "printable ASCII are shown and may be given as \\xHH.\n");
    return 64;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += static_cast<char>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string escape(const char* bytes, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

int report(const char* what, const std::string& name) {
    std::fprintf(stderr, "qorkit: %s %s: error %d\n", what, name.c_str(), isam_error());
    return 1;
}

// The key text padded to the entry length (the address takes the last four bytes of a duplicates
// entry).
std::string keyBytes(int keyNumber, const std::string& text) {
    std::string key = unescape(text);
    key.resize(static_cast<size_t>(GETFIL(keyNumber, 0)), ' ');
    return key;
}

bool openIndexes(const std::vector<std::string>& args, size_t from) {
    for (size_t i = from, n = kFirstIndex; i + 1 < args.size(); i += 2, ++n) {
        if (OPNFIL(static_cast<int>(n), args[i].c_str(), ISAM_SHARED) != 0) {
            report("cannot open", args[i]);
            return false;
        }
    }
    return true;
}

int add(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() % 2 != 0)
        return usage();
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    if (!openIndexes(args, 2))
        return 1;
    std::string image = unescape(args[1]);
    bool variable = (GETFIL(kData, 3) & ISAM_VARIABLE) != 0;
    long address = 0;
    if (variable) {
        if (image.size() < static_cast<size_t>(GETFIL(kData, 0)))
            image.resize(static_cast<size_t>(GETFIL(kData, 0)), ' ');
        address = NEWVREC(kData, static_cast<unsigned>(image.size()));
    } else {
        image.resize(static_cast<size_t>(GETFIL(kData, 0)), ' ');
        address = NEWREC(kData);
    }
    if (address == 0)
        return report("cannot add a record to", args[0]);
    int n = kFirstIndex;
    for (size_t i = 2; i + 1 < args.size(); i += 2, ++n) {
        if (ADDKEY(n, keyBytes(n, args[i + 1]).data(), address, 0) != 0) {
            int error = isam_error();
            for (int back = kFirstIndex; back < n; ++back)
                DELCHK(back, keyBytes(back, args[2 + 2 * (back - kFirstIndex) + 1]).data(), address);
            variable ? RETVREC(kData, address) : RETREC(kData, address);
            std::fprintf(stderr, "qorkit: cannot add key to %s: error %d\n", args[i].c_str(), error);
            return 1;
        }
    }
    int rc = variable ? WRTVREC(kData, address, image.data(), static_cast<unsigned>(image.size()))
                      : WRTREC(kData, address, image.data());
    if (rc != 0)
        return report("cannot write to", args[0]);
    std::printf("%ld\n", address);
    return 0;
}

int removeRecord(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() % 2 != 0)
        return usage();
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    if (!openIndexes(args, 2))
        return 1;
    long address = std::atol(args[1].c_str());
    int n = kFirstIndex;
    for (size_t i = 2; i + 1 < args.size(); i += 2, ++n) {
        if (DELCHK(n, keyBytes(n, args[i + 1]).data(), address) != 0)
            return report("cannot delete the key from", args[i]);
    }
    bool variable = (GETFIL(kData, 3) & ISAM_VARIABLE) != 0;
    if ((variable ? RETVREC(kData, address) : RETREC(kData, address)) != 0)
        return report("cannot delete the record from", args[0]);
    return 0;
}

int keys(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return usage();
    if (OPNFIL(kFirstIndex, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    size_t length = static_cast<size_t>(GETFIL(kFirstIndex, 0));
    std::vector<char> key(length + 1, '\0');
    for (long a = FRSKEY(kFirstIndex, key.data()); a != 0; a = NXTKEY(kFirstIndex, key.data()))
        std::printf("%s\t%ld\n", escape(key.data(), length).c_str(), a);
    return isam_error() == 0 ? 0 : report("cannot read", args[0]);
}

int dump(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return usage();
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    long address = std::atol(args[1].c_str());
    std::vector<char> image;
    if (GETFIL(kData, 3) & ISAM_VARIABLE) {
        long length = GTVLEN(kData, address);
        image.resize(static_cast<size_t>(length > 0 ? length : 1));
        if (length <= 0 || REDVREC(kData, address, image.data(), static_cast<unsigned>(length)) != 0)
            return report("no record at that address in", args[0]);
    } else {
        image.resize(static_cast<size_t>(GETFIL(kData, 0)));
        if (READREC(kData, address, image.data()) != 0)
            return report("no record at that address in", args[0]);
    }
    std::printf("%s\n", escape(image.data(), image.size()).c_str());
    return 0;
}

int count(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return usage();
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    long n = DATENT(kData);
    if (isam_error() != 0)
        return report("cannot count", args[0]);
    std::printf("%ld\n", n);
    return 0;
}

int lock(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3)
        return usage();
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    if (LOKREC(kData, ISAM_LOCK_NOWAIT, std::atol(args[1].c_str())) != 0) {
        std::printf("refused\n");
        return 2;
    }
    std::printf("granted\n");
    std::fflush(stdout);
    if (args.size() == 3) {
        // Seconds with a '.' decimal whatever the locale.
        double seconds = 0;
        std::from_chars(args[2].data(), args[2].data() + args[2].size(), seconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    }
    return 0;
}

// "data RECORD-LENGTH [var]" or "index KEY-LENGTH unique|dup".
int info(const std::vector<std::string>& args) {
    if (OPNFIL(kData, args[0].c_str(), ISAM_SHARED) != 0)
        return report("cannot open", args[0]);
    long length = GETFIL(kData, 0);
    bool variable = (GETFIL(kData, 3) & ISAM_VARIABLE) != 0;
    long kind = GETFIL(kData, 1);
    if (kind > 0)
        std::printf("index %ld %s\n", length, kind == 2 ? "dup" : "unique");
    else
        std::printf("data %ld%s\n", length, variable ? " var" : "");
    CLSFIL(kData, 3);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    INTISAM(8, 32, 4);
    int rc = 0;
    if (command == "create-data" && (args.size() == 2 || (args.size() == 3 && args[2] == "var"))) {
        int mode = args.size() == 3 ? ISAM_SHARED | ISAM_VARIABLE : ISAM_SHARED;
        rc = CREDAT(kData, args[0].c_str(), std::atoi(args[1].c_str()), 0, mode) == 0
                 ? 0
                 : report("cannot create", args[0]);
    } else if (command == "create-index" && (args.size() == 2 || (args.size() == 3 && args[2] == "dup"))) {
        rc = CREIDX(kFirstIndex, args[0].c_str(), std::atoi(args[1].c_str()), 0, args.size() == 3, 0, 0,
                    ISAM_SHARED) == 0
                 ? 0
                 : report("cannot create", args[0]);
    } else if (command == "add") {
        rc = add(args);
    } else if (command == "delete") {
        rc = removeRecord(args);
    } else if (command == "keys") {
        rc = keys(args);
    } else if (command == "dump") {
        rc = dump(args);
    } else if (command == "info" && args.size() == 1) {
        rc = info(args);
    } else if (command == "count") {
        rc = count(args);
    } else if (command == "lock") {
        rc = lock(args);
    } else {
        rc = usage();
    }
    CLISAM();
    return rc;
}
