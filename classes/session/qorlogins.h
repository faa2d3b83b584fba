#pragma once
// The suite sign-on's log-in file "<Windows base>/qorlogins" with its index "qorlogins_idx"
// (key 25: user name and the field after it): one 127-byte record per signed-on user. The
// close-outs only count it; the sign-on owns it, so a file of another record length is never
// deleted or made anew here.

#include <array>
#include <string>
#include <vector>

inline constexpr int kQorLoginsLength = 127;
inline constexpr int kQorLoginsKeyLength = 25;
inline constexpr int kQorLoginsMaxClient = 500;
// The kit numbers the close-outs open it under.
enum QorLoginsFiles { QORLOGINS_FILE = 40, QORLOGINS_KEY = 41 };

struct QorLoginRecord {
    std::string user;         // 20
    std::string unused1;      // 5
    std::string computer;     // 40
    std::string windowsUser;  // 40
    std::string time;         // 8
    std::string date;         // 6, MMDDYY
    std::string client;       // 3
    std::string unused2;      // 5
};

// The record's 127 bytes, blank-padded; and back.
std::string qorlogins_pack(const QorLoginRecord& record);
QorLoginRecord qorlogins_unpack(const char* image);

// Creates the two files when the data file is missing, then opens them. 1 open; 0 when the
// record length is not 127 (left closed: nothing can be counted); -1 when they cannot be opened.
int qorlogins_open(const std::string& basePath);
void qorlogins_close();
bool qorlogins_isOpen();
// Signed-on users per client number (1 to 500), walking the index from first to last; false
// when the file is not open (the count is unknown, which callers take as users present).
// Every record along the index, first to last; false when the file is not open.
bool qorlogins_list(std::vector<QorLoginRecord>& records);
bool qorlogins_countByClient(std::array<int, kQorLoginsMaxClient + 1>& counts);
