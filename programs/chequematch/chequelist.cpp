/*
 * Keeps the cheque file in memory as raw record images and unpacks one only when its fields are
 * needed. Record numbers count from 1 and index the images, while a separate vector holds the
 * order for display and searching. A change reaches the file before memory finally keeps it, so a
 * failed write leaves the old state in memory. Quick Set is a search and a status change that
 * remembers one step for Undo.
 */
#include "chequelist.h"

#include "datetext.h"
#include "numtext.h"
#include "text.h"

#include <cstdio>
#include <cstring>

namespace {

// The status byte's place within a record; Status() in the class reads the same offset, so the two
// must change together.
constexpr int kStatusAt = 31;
constexpr const char* kNotOnFile = "- Not on File -";

std::string shownEmployee(const std::string& employee) {
    return text_skipLeadingZeros(employee.c_str());
}

} // namespace

CChequeList::OpenResult CChequeList::Open(const std::string& path) {
    Close();
    CFlatRecordFile::OpenResult r = m_file.open(path, kChequeListRecordSize, "0\n");
    if (r == CFlatRecordFile::Locked) {
        m_file.close();
        return Locked;
    }
    if (r != CFlatRecordFile::Opened)
        return CannotOpen;
    const long count = m_file.readHeader(1)[0];
    m_records.reserve(static_cast<size_t>(count > 0 ? count : 0));
    Image image{};
    for (long n = 1; n <= count; ++n) {
        // A file shorter than its header says ends the loading here, and Count() is then the
        // number of records really read.
        if (!m_file.readSlot(static_cast<int>(n), image.data()))
            break;
        m_records.push_back(image);
    }
    // Three records give the order 3, 2, 1.
    for (int n = Count(); n >= 1; --n)
        m_order.push_back(n);
    return Opened;
}

void CChequeList::Close() {
    m_file.close();
    m_records.clear();
    m_order.clear();
    m_names.clear();
    m_lastNumber.clear();
}

ChequeListRecord CChequeList::Record(int n) const {
    return chequelist_unpack(m_records[static_cast<size_t>(n - 1)].data());
}

const char* CChequeList::StatusText(char status) {
    switch (status) {
    case '0':
        return "Outstanding";
    case '1':
        return "Cashed";
    case '2':
        return "Canceled";
    case '3':
        return "Deferred";
    default:
        return "Unknown";
    }
}

const std::string& CChequeList::EmployeeName(const std::string& employee) {
    auto it = m_names.find(employee);
    if (it != m_names.end())
        return it->second;
    // The result is kept even when no name was found, so a lookup set after the first request does
    // not change names already stored until Close clears them.
    std::string name = m_lookup ? m_lookup(employee) : std::string();
    return m_names.emplace(employee, name.empty() ? std::string(kNotOnFile) : name).first->second;
}

std::vector<std::string> CChequeList::Cells(int n) {
    const ChequeListRecord r = Record(n);
    char employee[160];
    // The number is cut or padded to five characters so that the names line up.
    std::snprintf(employee, sizeof employee, "%-5.5s  %s", shownEmployee(r.employee).c_str(),
                  EmployeeName(r.employee).c_str());
    return {r.chequeNumber, employee, r.date, num_fixed(-r.amount * 0.01, 2), StatusText(Status(n))};
}

bool CChequeList::SetStatus(int n, char status) {
    if (n < 1 || n > Count())
        return false;
    Image& image = m_records[static_cast<size_t>(n - 1)];
    const unsigned char old = image[kStatusAt];
    image[kStatusAt] = static_cast<unsigned char>(status);
    if (!m_file.writeSlot(n, image.data())) {
        // The image was changed in place for the write, so the old status has to go back when the
        // write fails.
        image[kStatusAt] = old;
        return false;
    }
    return true;
}

int CChequeList::Find(const std::string& number) const {
    for (int n : m_order) {
        const Image& image = m_records[static_cast<size_t>(n - 1)];
        const char* text = reinterpret_cast<const char*>(image.data());
        // The number may fill all 8 bytes without an ending zero, hence the bounded length. The
        // match is on text, so "123" does not find "0123".
        if (number == std::string(text, strnlen(text, 8)))
            return n;
    }
    return 0;
}

int CChequeList::Add(const ChequeListRecord& cheque) {
    Image image{};
    chequelist_pack(cheque, image.data());
    const int n = Count() + 1;
    if (!m_file.writeSlot(n, image.data()))
        return 0;
    char count[16];
    std::snprintf(count, sizeof count, "%d\n", n);
    // If this write fails, memory still has the old count and the next Add uses the same slot
    // again.
    if (!m_file.writeHeader(count))
        return 0;
    m_records.push_back(image);
    m_order.push_back(n);
    return n;
}

bool CChequeList::QuickSet(const std::string& number, std::string* label) {
    const int n = Find(number);
    if (n == 0)
        return false;
    // Read before SetStatus overwrites it, as Undo needs it.
    const char old = Status(n);
    if (!SetStatus(n, '1'))
        return false;
    m_lastNumber = number;
    m_lastStatus = old;
    const ChequeListRecord r = Record(n);
    char employee[160];
    std::snprintf(employee, sizeof employee, "%-5.5s - %s", shownEmployee(r.employee).c_str(),
                  EmployeeName(r.employee).c_str());
    char date[16];
    date_toDisplay(r.date.c_str(), date, sizeof date);
    // "#%s\n%s\n%.2f (%s)", the amount with a point whatever the desktop's locale.
    const std::string shown =
        "#" + r.chequeNumber + "\n" + employee + "\n" + num_fixed(-r.amount * 0.01, 2) + " (" + date + ")";
    if (label)
        *label = shown;
    return true;
}

bool CChequeList::Undo() {
    if (m_lastNumber.empty())
        return false;
    // Searching again finds the same record, because cheques added since then stand behind it in
    // the order.
    const int n = Find(m_lastNumber);
    const bool good = n != 0 && SetStatus(n, m_lastStatus);
    // Cleared even when the write failed, so each Quick Set can be undone by one attempt only.
    m_lastNumber.clear();
    return good;
}
