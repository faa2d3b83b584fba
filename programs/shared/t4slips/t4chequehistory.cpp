#include "t4chequehistory.h"

#include "datetext.h"
#include "isam.h"
#include "payrolllivedetailfile.h"
#include "payrolllivefile.h"
#include "text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::string t4_transactionDate(const char* date) {
    char text[16] = {};
    text_copyBounded(text, date ? date : "", 7);
    if (std::strlen(text) != 6)
        return std::string();
    date_toLongForm(text, 0);
    return text;
}

namespace {

// The fields a cheque adds to the sums, each read by `amount` (a field number to its amount).
template <class Amount>
T4ChequeAmounts amountsOf(Amount amount) {
    T4ChequeAmounts m;
    m.gross = amount(PL_GROSS);
    m.cpp = amount(22);
    m.ei = amount(24);
    m.tax = amount(21);
    m.insurable = amount(28);
    m.cppEarnings = amount(23);
    m.commissions = amount(36);
    return m;
}

} // namespace

T4ChequeAmounts t4_chequeAmounts(CPayrollLiveFile& live) {
    return amountsOf([&](int field) { return live.GetFieldDouble(field); });
}

std::string t4_liveHeaderId(CPayrollLiveFile& live) {
    return t4_liveHeaderId(live.GetField(PL_SYSTEM_DATE), live.GetField(PL_ID_NUMBER));
}

std::string t4_liveHeaderId(std::string_view systemDate, std::string_view idNumber) {
    std::string id(systemDate.substr(0, 6));
    id.append(idNumber.substr(0, 6));
    return id;
}

namespace {

// A Live Header ID, at most twelve characters and none of them a zero byte, in two words: the
// walk of the lines finds each line's cheque without building a string.
struct LiveId {
    uint64_t head = 0;
    uint32_t tail = 0;
    bool operator==(const LiveId&) const = default;
};

LiveId packedId(std::string_view id) {
    char bytes[12] = {};
    std::memcpy(bytes, id.data(), std::min(id.size(), sizeof bytes));
    LiveId packed;
    std::memcpy(&packed.head, bytes, 8);
    std::memcpy(&packed.tail, bytes + 8, 4);
    return packed;
}

// The cheques by Live Header ID, each id to the first cheque that has it: positions in the list
// of ids of the cheques, open addressing.
class ChequesById {
public:
    explicit ChequesById(const std::vector<LiveId>& ids) : m_ids(ids) {
        size_t size = 16;
        while (size < 2 * ids.size())
            size *= 2;
        m_slots.assign(size, T4ChequeHistory::kNone);
    }
    // The first cheque with the id of cheque i, which is added when it is the first.
    uint32_t Add(uint32_t i) {
        for (size_t s = Start(m_ids[i]);; s = (s + 1) & (m_slots.size() - 1)) {
            if (m_slots[s] == T4ChequeHistory::kNone)
                return m_slots[s] = i;
            if (m_ids[m_slots[s]] == m_ids[i])
                return m_slots[s];
        }
    }
    uint32_t Find(const LiveId& id) const {
        for (size_t s = Start(id);; s = (s + 1) & (m_slots.size() - 1)) {
            if (m_slots[s] == T4ChequeHistory::kNone || m_ids[m_slots[s]] == id)
                return m_slots[s];
        }
    }

private:
    size_t Start(const LiveId& id) const {
        uint64_t h = (id.head ^ (uint64_t(id.tail) << 29)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 32) & (m_slots.size() - 1);
    }
    const std::vector<LiveId>& m_ids;
    std::vector<uint32_t> m_slots;
};

constexpr size_t kEmployeeWidth = 5, kChequeWidth = 7;

// A cheque's place in the key "Payroll Live EmpChq": its employee and cheque number as the kit
// stores them (each up to its width, padded with blanks, as the table class builds keys), in
// two big-endian words so that comparing them compares the bytes, then its address in the four
// bytes the key orders duplicates by.
struct KeyPlace {
    uint64_t head = 0;
    uint32_t tail = 0;
    uint32_t address = 0;
    uint32_t cheque = 0; // in address order

    bool operator<(const KeyPlace& o) const {
        if (head != o.head)
            return head < o.head;
        if (tail != o.tail)
            return tail < o.tail;
        if (address != o.address)
            return address < o.address;
        return cheque < o.cheque;
    }
    bool SameEmployee(const KeyPlace& o) const { return (head >> 24) == (o.head >> 24); }
};

void putKeyText(char* out, std::string_view field, size_t width) {
    field = field.substr(0, width);
    std::memcpy(out, field.data(), field.size());
    std::memset(out + field.size(), ' ', width - field.size());
}

KeyPlace keyPlace(std::string_view employee, std::string_view cheque, long address, uint32_t index) {
    char bytes[kEmployeeWidth + kChequeWidth];
    putKeyText(bytes, employee, kEmployeeWidth);
    putKeyText(bytes + kEmployeeWidth, cheque, kChequeWidth);
    KeyPlace k;
    for (size_t i = 0; i < 8; ++i)
        k.head = k.head << 8 | static_cast<unsigned char>(bytes[i]);
    for (size_t i = 8; i < sizeof bytes; ++i)
        k.tail = k.tail << 8 | static_cast<unsigned char>(bytes[i]);
    k.address = static_cast<uint32_t>(static_cast<unsigned long>(address));
    k.cheque = index;
    return k;
}

std::string employeeOf(const KeyPlace& k) {
    std::string employee(kEmployeeWidth, ' ');
    for (size_t i = 0; i < kEmployeeWidth; ++i)
        employee[i] = static_cast<char>(k.head >> (56 - 8 * i));
    return employee;
}

} // namespace

T4ChequeHistory::Versions T4ChequeHistory::VersionsOf(CPayrollLiveFile& live, CPayrollLiveDetailFile* detail) const {
    Versions v;
    v.liveFile = live.GetFileNumber();
    v.live = isam_fileVersion(v.liveFile);
    if (detail) {
        v.detailFile = detail->GetFileNumber();
        v.detail = isam_fileVersion(v.detailFile);
    }
    return v;
}

bool T4ChequeHistory::Current(CPayrollLiveFile& live, CPayrollLiveDetailFile* detail) {
    const Versions now = VersionsOf(live, detail);
    if (now.live == 0 || (detail && now.detail == 0)) {
        m_read = false;
        return false;
    }
    if (m_read && now == m_versions)
        return true;
    const bool settled = !m_seen || now == m_seenVersions;
    m_seen = true;
    m_seenVersions = now;
    m_read = false;
    if (!settled || !Read(live, detail))
        return false;
    // A change committed during the walks may have been read in part.
    if (!(VersionsOf(live, detail) == now))
        return false;
    m_versions = now;
    m_read = true;
    return true;
}

std::span<const T4ChequeHistory::Cheque> T4ChequeHistory::ChequesOf(const std::string& employee) const {
    auto it = m_employees.find(employee);
    if (it == m_employees.end())
        return {};
    return std::span<const Cheque>(m_cheques).subspan(it->second.first, it->second.second - it->second.first);
}

bool T4ChequeHistory::Read(CPayrollLiveFile& live, CPayrollLiveDetailFile* detail) {
    m_dates.clear();
    m_cheques.clear();
    m_employees.clear();
    m_lines.clear();
    // The cheques are kept in address order first, with their places in the key and their ids.
    std::vector<KeyPlace> places;
    std::vector<LiveId> ids;
    const int liveFile = live.GetFileNumber();
    const int walked = isam_walkRecords(liveFile, [&](long a, const char* record, size_t size) {
        const std::string_view image(record, size);
        places.push_back(keyPlace(live.FieldText(image, PL_EMPLOYEE), live.FieldText(image, PL_CHEQUE), a,
                                  static_cast<uint32_t>(m_cheques.size())));
        Cheque& c = m_cheques.emplace_back();
        // Cheques share their few dates.
        const std::string_view date = live.FieldText(image, PL_DATE);
        auto known = m_dates.find(date);
        if (known == m_dates.end()) {
            const std::string text(date);
            known = m_dates.emplace(text, t4_transactionDate(text.c_str())).first;
        }
        c.date = known->second;
        c.amounts = amountsOf([&](int field) { return live.FieldAmount(image, field); });
        if (detail)
            ids.push_back(packedId(
                t4_liveHeaderId(live.FieldText(image, PL_SYSTEM_DATE), live.FieldText(image, PL_ID_NUMBER))));
        return true;
    });
    if (walked != 0)
        return false;

    if (detail) {
        // Cheques sharing a Live Header ID share its lines, kept with the first of them.
        ChequesById byId(ids);
        std::vector<uint32_t> owner(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            owner[i] = byId.Add(static_cast<uint32_t>(i));
        std::vector<uint32_t> last(ids.size(), kNone);
        // A cheque's lines lie together, mostly in the order of the cheques: each run of lines of
        // one id is the next cheque's, else it is looked up.
        LiveId runId;
        uint32_t run = kNone;
        bool inRun = false;
        size_t next = 0;
        const int detailFile = detail->GetFileNumber();
        const int lines = isam_walkRecords(detailFile, [&](long, const char* record, size_t size) {
            const std::string_view image(record, size);
            const std::string_view type = detail->FieldText(image, PLD_TYPE);
            if (type.empty() || type[0] != 'D')
                return true;
            const std::string_view codeText = detail->FieldText(image, PLD_CODE);
            if (codeText.empty())
                return true;
            char code[16] = {};
            std::memcpy(code, codeText.data(), std::min(codeText.size(), sizeof code - 1));
            const int n = std::atoi(code);
            if (n < 0 || n > 23)
                return true;
            const LiveId id = packedId(detail->FieldText(image, PLD_LIVE_ID));
            if (!inRun || !(id == runId)) {
                if (next < ids.size() && ids[next] == id) {
                    run = owner[next++];
                } else {
                    run = byId.Find(id);
                    if (run != kNone)
                        next = run + 1;
                }
                runId = id;
                inRun = true;
            }
            if (run == kNone)
                return true;
            const auto at = static_cast<uint32_t>(m_lines.size());
            m_lines.push_back({detail->FieldAmount(image, PLD_TOTAL), n + 1, kNone});
            if (last[run] == kNone)
                m_cheques[run].lines = at;
            else
                m_lines[last[run]].next = at;
            last[run] = at;
            return true;
        });
        if (lines != 0)
            return false;
        for (size_t i = 0; i < m_cheques.size(); ++i)
            m_cheques[i].lines = m_cheques[owner[i]].lines;
    }

    // Address order is mostly key order already (cheque numbers grow with time): the cheques are
    // put in order only when they are not, each employee's alone when the employees are.
    if (!std::is_sorted(places.begin(), places.end())) {
        auto byEmployee = [](const KeyPlace& a, const KeyPlace& b) {
            return (a.head >> 24) < (b.head >> 24);
        };
        if (std::is_sorted(places.begin(), places.end(), byEmployee)) {
            for (auto from = places.begin(); from != places.end();) {
                auto to = std::upper_bound(from, places.end(), *from, byEmployee);
                std::sort(from, to);
                from = to;
            }
        } else {
            std::sort(places.begin(), places.end());
        }
        std::vector<Cheque> ordered;
        ordered.reserve(m_cheques.size());
        for (const KeyPlace& k : places)
            ordered.push_back(m_cheques[k.cheque]);
        m_cheques.swap(ordered);
    }
    std::pair<uint32_t, uint32_t>* range = nullptr;
    for (size_t i = 0; i < places.size(); ++i) {
        if (!range || !places[i].SameEmployee(places[i - 1])) {
            range = &m_employees[employeeOf(places[i])];
            range->first = static_cast<uint32_t>(i);
        }
        range->second = static_cast<uint32_t>(i + 1);
    }
    return true;
}
