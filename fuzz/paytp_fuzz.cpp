// Pay-transaction records and the fixed flat record file that holds them.
#include "flatrecordfile.h"
#include "fuzzsupport.h"
#include "paytp.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    int lines = in.byte() % 8;
    std::string bytes = in.rest();
    // Short input is padded with blanks and long input cut, so paytp_unpack gets a full record's
    // bytes.
    std::vector<unsigned char> image(kPayTransactionRecordSize, ' ');
    for (std::size_t i = 0; i < bytes.size() && i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(bytes[i]);
    PayTransaction record;
    paytp_unpack(image.data(), record);
    paytp_isDeleted(record);
    std::vector<unsigned char> packed(kPayTransactionRecordSize);
    paytp_pack(record, packed.data());

    // The same bytes, uncut, now serve as a whole file, so its length need not be a multiple of
    // the record size.
    std::string path = fuzz_writeFile("paytp.dat", bytes);
    CFlatRecordFile file;
    if (file.open(path, kPayTransactionRecordSize, "") == CFlatRecordFile::Opened) {
        file.readHeader(lines);
        std::vector<unsigned char> slot(kPayTransactionRecordSize);
        // Reading stops at the first slot that readSlot refuses, or after 64; each slot is
        // unpacked over the same record.
        for (int n = 0; n < 64 && file.readSlot(n, slot.data()); ++n)
            paytp_unpack(slot.data(), record);
        file.close();
    }
    return 0;
}
