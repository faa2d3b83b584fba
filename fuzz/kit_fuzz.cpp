// Kit files driven as qorkit drives them: the first byte picks a fixed or a variable data file
// and its record length, the rest are operations (add, rewrite, delete, read, walk the keys),
// each a byte with its record's bytes after it. A second mode opens the input itself as a kit
// file and reads all it says it holds.
#include "fuzzsupport.h"
#include "isam.h"

#include <unistd.h>
#include <vector>

namespace {

constexpr int kData = 1, kIndex = 2, kKeyLength = 8;

// Opens the file as number 1 and reads at most 64 records. An index file opens too: GETFIL then
// gives its key length, and DATENT and READREC only report an error.
void readWhatItHolds(const std::string& path) {
    if (OPNFIL(kData, path.c_str(), ISAM_SHARED) != 0)
        return;
    long length = GETFIL(kData, 0);
    bool variable = (GETFIL(kData, 3) & ISAM_VARIABLE) != 0;
    if (length >= 0 && length <= 65536) {
        std::vector<char> record(static_cast<std::size_t>(length) + 1);
        DATENT(kData);
        // Record n of a fixed file lies at n * length, so the walk starts at length and not at 0:
        // with length 10 it reads 10, 20 and so on up to 640.
        for (long address = length, n = 0; !variable && length > 0 && n < 64; address += length, ++n)
            READREC(kData, address, record.data());
    }
    CLSFIL(kData, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The kit lives on between runs; a second INTISAM would only report that it is already
    // running.
    static const bool ready = INTISAM(8, 8, 4) == 0;
    (void)ready;
    FuzzInput in(data, size);
    unsigned char kind = in.byte();
    std::string file = fuzz_file("kit.01"), index = fuzz_file("kitidx.01");
    // CREDAT and CREIDX never replace an existing file, so those of the last run must go first.
    unlink(file.c_str());
    unlink(index.c_str());
    unlink((file + ".lck").c_str());
    if (kind & 0x80) {
        fuzz_writeFile("kit.01", in.rest());
        readWhatItHolds(file);
        return 0;
    }
    bool variable = kind & 1;
    // Bit 0 chose the kind; the bits above it give a length from 1 to 40. Kind 0x53 (83) is
    // variable, with length 1 + 41 % 40 = 2.
    int length = 1 + (kind >> 1) % 40;
    if (CREDAT(kData, file.c_str(), length, 4096, variable ? ISAM_SHARED | ISAM_VARIABLE : ISAM_SHARED) !=
            0 ||
        CREIDX(kIndex, index.c_str(), kKeyLength, 0, 0, 0, 0, ISAM_SHARED) != 0)
        return 0;
    std::vector<long> addresses;
    std::vector<char> buffer(4096);
    while (!in.empty()) {
        unsigned char op = in.byte();
        std::string bytes = in.line(200);
        std::string image = bytes;
        // WRTREC reads a whole record and the key calls a whole key, whatever was typed, so both
        // are cut or padded with blanks to full size.
        image.resize(static_cast<std::size_t>(length), ' ');
        std::string key = bytes.substr(0, kKeyLength);
        key.resize(kKeyLength, ' ');
        // One byte picks both record and operation: 13 with four addresses takes addresses[1], and
        // 13 % 5 = 3 reads it. 0 means there is no record.
        long pick = addresses.empty() ? 0 : addresses[op % addresses.size()];
        switch (op % 5) {
        case 0: {
            long address = variable
                               ? NEWVREC(kData, static_cast<unsigned>(std::max<std::size_t>(bytes.size(), 1)))
                               : NEWREC(kData);
            if (address == 0)
                break;
            int rc = variable ? WRTVREC(kData, address, bytes.data(), static_cast<unsigned>(bytes.size()))
                              : WRTREC(kData, address, image.data());
            // The index takes no duplicates: a record whose key is refused stays in the data file,
            // but later operations do not pick it.
            if (rc == 0 && ADDKEY(kIndex, key.data(), address, 0) == 0)
                addresses.push_back(address);
            break;
        }
        case 1:
            if (pick)
                variable ? WRTVREC(kData, pick, bytes.data(), static_cast<unsigned>(bytes.size()))
                         : WRTREC(kData, pick, image.data());
            break;
        case 2:
            if (pick) {
                variable ? RETVREC(kData, pick) : RETREC(kData, pick);
                // Only the record is deleted. Its key stays in the index, so a walk can still
                // return this address.
                std::erase(addresses, pick);
            }
            break;
        case 3:
            if (pick) {
                if (variable) {
                    long stored = GTVLEN(kData, pick);
                    if (stored > 0 && stored <= static_cast<long>(buffer.size()))
                        REDVREC(kData, pick, buffer.data(), static_cast<unsigned>(buffer.size()));
                } else {
                    READREC(kData, pick, buffer.data());
                }
            }
            break;
        default: {
            std::vector<char> found(kKeyLength + 1);
            int n = 0;
            for (long at = GTEKEY(kIndex, key.data(), found.data()); at != 0 && n < 1000;
                 at = NXTKEY(kIndex, found.data()), ++n) {
            }
            break;
        }
        }
    }
    // Both numbers must be free again, or the next run's CREDAT and CREIDX report them in use.
    CLSFIL(kIndex, 0);
    CLSFIL(kData, 0);
    return 0;
}
