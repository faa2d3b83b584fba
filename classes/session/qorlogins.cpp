/*
 * Keeps the log-in file and its index open as a pair and converts between their fixed-width
 * records and strings. One width table drives both packing and unpacking. qorlogins_open must
 * succeed before the list or the count can walk the index; both fetch each record by the address
 * the index gives.
 */
#include "qorlogins.h"

#include "isam.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// Owned here: whether the two files are open under their kit numbers.
bool g_open = false;

// Field widths in record order, adding up to kQorLoginsLength (127); the first two, 20 and 5, make
// up the 25-byte key. The pointer lists in pack and unpack must keep the same order.
constexpr int kWidths[] = {20, 5, 40, 40, 8, 6, 3, 5};

// Field n starts after the widths before it: the client, field 6, starts at byte 119. Trailing
// blanks and NULs are cut, leading blanks stay.
std::string field(const char* image, int n) {
    int offset = 0;
    for (int i = 0; i < n; ++i)
        offset += kWidths[i];
    std::string text(image + offset, static_cast<size_t>(kWidths[n]));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

} // namespace

std::string qorlogins_pack(const QorLoginRecord& r) {
    const std::string* values[] = {&r.user, &r.unused1, &r.computer, &r.windowsUser,
                                   &r.time, &r.date,    &r.client,   &r.unused2};
    std::string image;
    for (int i = 0; i < 8; ++i) {
        // Longer values are cut and shorter ones blank-filled, so client "7" becomes "7" and two
        // blanks and the image is always 127 bytes.
        std::string v = values[i]->substr(0, static_cast<size_t>(kWidths[i]));
        v.resize(static_cast<size_t>(kWidths[i]), ' ');
        image += v;
    }
    return image;
}

QorLoginRecord qorlogins_unpack(const char* image) {
    QorLoginRecord r;
    std::string* values[] = {&r.user, &r.unused1, &r.computer, &r.windowsUser,
                             &r.time, &r.date,    &r.client,   &r.unused2};
    for (int i = 0; i < 8; ++i)
        *values[i] = field(image, i);
    return r;
}

int qorlogins_open(const std::string& basePath) {
    // Closes a pair left open by an earlier call, so the kit numbers are free again.
    qorlogins_close();
    const std::string data = basePath + "/qorlogins";
    const std::string index = basePath + "/qorlogins_idx";
    struct stat st {};
    // Only a data file that does not exist is created; any other stat failure goes on to the open,
    // which then reports it.
    if (stat(data.c_str(), &st) != 0 && errno == ENOENT) {
        if (CREDAT(QORLOGINS_FILE, data.c_str(), kQorLoginsLength, 0, ISAM_SHARED) != 0)
            return -1;
        CLSFIL(QORLOGINS_FILE, 0);
        if (CREIDX(QORLOGINS_KEY, index.c_str(), kQorLoginsKeyLength, 0, 0, 0, 0, ISAM_SHARED) != 0)
            return -1;
        CLSFIL(QORLOGINS_KEY, 0);
    }
    if (OPNFIL(QORLOGINS_FILE, data.c_str(), ISAM_SHARED) != 0)
        return -1;
    // Checked before the index is opened, so only the data file has to be closed again.
    if (GETFIL(QORLOGINS_FILE, 0) != kQorLoginsLength) {
        CLSFIL(QORLOGINS_FILE, 0);
        return 0;
    }
    if (OPNFIL(QORLOGINS_KEY, index.c_str(), ISAM_SHARED) != 0) {
        CLSFIL(QORLOGINS_FILE, 0);
        return -1;
    }
    // Set only when both files are open, which lets qorlogins_close close both without further
    // checks.
    g_open = true;
    return 1;
}

void qorlogins_close() {
    if (!g_open)
        return;
    CLSFIL(QORLOGINS_KEY, 0);
    CLSFIL(QORLOGINS_FILE, 0);
    g_open = false;
}

bool qorlogins_isOpen() {
    return g_open;
}

bool qorlogins_list(std::vector<QorLoginRecord>& records) {
    // Emptied even when the file is closed, so the result must be checked: false means unknown,
    // not nobody signed on.
    records.clear();
    if (!g_open)
        return false;
    char key[ISAM_MAX_KEY + 8];
    char image[kQorLoginsLength];
    // Address 0 ends the walk; a record that cannot be read is left out and the walk goes on.
    for (long address = FRSKEY(QORLOGINS_KEY, key); address != 0; address = NXTKEY(QORLOGINS_KEY, key))
        if (READREC(QORLOGINS_FILE, address, image) == 0)
            records.push_back(qorlogins_unpack(image));
    return true;
}

bool qorlogins_countByClient(std::array<int, kQorLoginsMaxClient + 1>& counts) {
    counts.fill(0);
    if (!g_open)
        return false;
    char key[ISAM_MAX_KEY + 8];
    char image[kQorLoginsLength];
    for (long address = FRSKEY(QORLOGINS_KEY, key); address != 0; address = NXTKEY(QORLOGINS_KEY, key)) {
        if (READREC(QORLOGINS_FILE, address, image) != 0)
            continue;
        // "12 " counts for client 12; a blank or non-numeric field gives 0 and is dropped, as are
        // numbers above 500. Element 0 therefore stays 0.
        int client = std::atoi(field(image, 6).c_str());
        if (client >= 1 && client <= kQorLoginsMaxClient)
            ++counts[static_cast<size_t>(client)];
    }
    return true;
}
