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

T4ChequeAmounts t4_chequeAmounts(CPayrollLiveFile& live) {
    T4ChequeAmounts m;
    m.gross = live.GetFieldDouble(PL_GROSS);
    m.cpp = live.GetFieldDouble(22);
    m.ei = live.GetFieldDouble(24);
    m.tax = live.GetFieldDouble(21);
    m.insurable = live.GetFieldDouble(28);
    m.cppEarnings = live.GetFieldDouble(23);
    m.commissions = live.GetFieldDouble(36);
    return m;
}

std::string t4_liveHeaderId(CPayrollLiveFile& live) {
    const char* date = live.GetField(PL_SYSTEM_DATE);
    const char* number = live.GetField(PL_ID_NUMBER);
    std::string id(date, strnlen(date, 6));
    id.append(number, strnlen(number, 6));
    return id;
}

namespace {

// A key segment's bytes as the kit stores them: the field's text up to its width, padded with
// blanks (the table class builds keys so).
std::string keyText(const char* field, size_t width) {
    std::string text(field, strnlen(field, width));
    text.resize(width, ' ');
    return text;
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

const std::vector<T4ChequeHistory::Cheque>* T4ChequeHistory::ChequesOf(const std::string& employee) const {
    auto it = m_cheques.find(employee);
    return it == m_cheques.end() ? nullptr : &it->second;
}

bool T4ChequeHistory::Read(CPayrollLiveFile& live, CPayrollLiveDetailFile* detail) {
    m_cheques.clear();
    m_lines.clear();
    constexpr size_t kEmployeeWidth = 5, kChequeWidth = 7;
    struct Found {
        std::string employee, cheque;
        uint32_t address;
        Cheque c;
    };
    std::vector<Found> found;
    // Cheques sharing a Live Header ID share its lines: the first line and the last of each id.
    std::unordered_map<std::string, std::pair<uint32_t, uint32_t>> ids;
    std::vector<std::string> chequeIds;
    std::unordered_map<std::string, std::string> dates;
    const int liveFile = live.GetFileNumber();
    for (long a = isam_nextRecord(liveFile, 0); a != 0; a = isam_nextRecord(liveFile, a)) {
        live.SetRecordAddress(a);
        live.ReadFields({PL_EMPLOYEE, PL_CHEQUE, PL_DATE, PL_SYSTEM_DATE, PL_ID_NUMBER, PL_GROSS, 21, 22, 23, 24, 28,
                         36});
        if (isam_error() != 0)
            return false;
        Found f;
        f.employee = keyText(live.GetField(PL_EMPLOYEE), kEmployeeWidth);
        f.cheque = keyText(live.GetField(PL_CHEQUE), kChequeWidth);
        // The key holds the address in four bytes, as it orders duplicates.
        f.address = static_cast<uint32_t>(static_cast<unsigned long>(a));
        // Cheques share their few dates.
        auto [date, added] = dates.try_emplace(live.GetField(PL_DATE));
        if (added)
            date->second = t4_transactionDate(live.GetField(PL_DATE));
        f.c.date = date->second;
        f.c.amounts = t4_chequeAmounts(live);
        if (detail) {
            std::string id = t4_liveHeaderId(live);
            ids.try_emplace(id, kNone, kNone);
            chequeIds.push_back(std::move(id));
        }
        found.push_back(std::move(f));
    }
    if (isam_error() != 0)
        return false;

    if (detail) {
        const int detailFile = detail->GetFileNumber();
        for (long a = isam_nextRecord(detailFile, 0); a != 0; a = isam_nextRecord(detailFile, a)) {
            detail->SetRecordAddress(a);
            detail->ReadFields({PLD_LIVE_ID, PLD_TYPE, PLD_CODE, PLD_TOTAL});
            if (isam_error() != 0)
                return false;
            if (detail->GetField(PLD_TYPE)[0] != 'D')
                continue;
            const char* code = detail->GetField(PLD_CODE);
            if (!*code)
                continue;
            const int n = std::atoi(code);
            if (n < 0 || n > 23)
                continue;
            auto it = ids.find(detail->GetField(PLD_LIVE_ID));
            if (it == ids.end())
                continue;
            const auto at = static_cast<uint32_t>(m_lines.size());
            m_lines.push_back({n + 1, detail->GetFieldDouble(PLD_TOTAL), kNone});
            auto& [first, last] = it->second;
            if (first == kNone)
                first = at;
            else
                m_lines[last].next = at;
            last = at;
        }
        if (isam_error() != 0)
            return false;
        for (size_t i = 0; i < found.size(); ++i)
            found[i].c.lines = ids[chequeIds[i]].first;
    }

    // Address order is mostly key order already (cheque numbers grow with time): each employee's
    // cheques are put in order only when they are not.
    std::unordered_map<std::string, std::vector<uint32_t>> byEmployee;
    for (size_t i = 0; i < found.size(); ++i)
        byEmployee[found[i].employee].push_back(static_cast<uint32_t>(i));
    auto keyOrder = [&](uint32_t x, uint32_t y) {
        const Found& a = found[x];
        const Found& b = found[y];
        if (int c = a.cheque.compare(b.cheque))
            return c < 0;
        return a.address < b.address;
    };
    for (auto& [employee, order] : byEmployee) {
        if (!std::is_sorted(order.begin(), order.end(), keyOrder))
            std::sort(order.begin(), order.end(), keyOrder);
        std::vector<Cheque>& cheques = m_cheques[employee];
        cheques.reserve(order.size());
        for (uint32_t i : order)
            cheques.push_back(std::move(found[i].c));
    }
    return true;
}
