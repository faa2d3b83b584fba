/*
 * Keeps a pay run's progress in a small tab-separated text file that can be updated in place. Text
 * builds it as a head, one line per payment and a tail with the totals; Parse reads the same
 * layout back. Save replaces the whole file and NoteLayout then remembers where the lines start,
 * which lets SavePayment overwrite one payment line and the tail. Whenever those remembered
 * offsets may not fit, SavePayment falls back to Save.
 */
#include "payrunstate.h"

#include "isam.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Parse compares the whole first line with this text, so changing it makes existing state files
// unreadable.
constexpr const char* kMagic = "QORPAYRUN 1";

// Amounts travel as their bits: exact, and the same under every locale.
std::string bits(double value) {
    // Sixteen hex digits whatever the amount, 1.0 being 3ff0000000000000, so a changed total keeps
    // its line's length.
    uint64_t b;
    std::memcpy(&b, &value, sizeof b);
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, b);
    return text;
}

bool unbits(const std::string& text, double* value) {
    // The length test also refuses an empty field, for which strtoull would report 0. On failure
    // the target keeps its value.
    if (text.size() != 16)
        return false;
    char* end = nullptr;
    uint64_t b = std::strtoull(text.c_str(), &end, 16);
    if (!end || *end)
        return false;
    std::memcpy(value, &b, sizeof b);
    return true;
}

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> out;
    size_t from = 0;
    // Empty fields are kept and an empty line still gives one empty field, so Parse can read f[0]
    // without a test.
    for (;;) {
        size_t tab = line.find('\t', from);
        out.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            return out;
        from = tab + 1;
    }
}

} // namespace

std::string CPayRunState::FileName(const std::string& dataFolder, const std::string& client) {
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "payrunst." + client;
}

std::string CPayRunState::PaymentLine(const Payment& p) const {
    char cheque[24];
    // Padding to ten digits keeps the line's length when the number changes: 1234 becomes
    // 0000001234.
    std::snprintf(cheque, sizeof cheque, "%010ld", p.cheque);
    return "payment\t" + p.employee + "\t" + cheque + "\t" + (p.deposit ? "D" : "C") + "\t" +
           static_cast<char>(p.status) + "\n";
}

std::string CPayRunState::Head() const {
    return std::string(kMagic) + "\n" + "date\t" + chequeDate + "\n";
}

std::string CPayRunState::Tail() const {
    const PayRunTotals& t = totals;
    std::string out = std::string("detail\t") + (appendedDetail ? "1" : "0") + "\n";
    out += "totals";
    for (double v : {t.bank, t.incomeTax, t.cpp, t.ei, t.tb, t.vacationAccrual, t.advances})
        out += "\t" + bits(v);
    out += "\ndeductions";
    for (double v : t.deductions)
        out += "\t" + bits(v);
    out += "\n";
    // The carried amounts are set before the run's first payment, so this line does not come or go
    // between two payments.
    if (t.carriedEi != 0 || t.carriedEmployerEi != 0)
        out += "carried\t" + bits(t.carriedEi) + "\t" + bits(t.carriedEmployerEi) + "\n";
    for (const auto& [account, amount] : t.expenses)
        out += "expense\t" + account + "\t" + bits(amount) + "\n";
    for (const auto& [account, amount] : t.deductionJobs)
        out += "deductionjob\t" + account + "\t" + bits(amount) + "\n";
    // The end line tells Parse that the tail was written completely.
    out += "end\n";
    return out;
}

std::string CPayRunState::Text() const {
    std::string out = Head();
    for (const Payment& p : payments)
        out += PaymentLine(p);
    return out + Tail();
}

void CPayRunState::NoteLayout(const std::string& path) {
    m_layoutPath = path;
    m_lineStarts.clear();
    // With a six-character date the head takes 24 bytes and a payment line with a six-character
    // employee 30: two payments start at 24 and 54, and the tail at 84.
    size_t at = Head().size();
    for (const Payment& p : payments) {
        m_lineStarts.push_back(at);
        at += PaymentLine(p).size();
    }
    m_tailStart = at;
}

bool CPayRunState::Parse(const std::string& text) {
    *this = CPayRunState{};
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kMagic)
        return false;
    bool ended = false;
    while (std::getline(in, line)) {
        std::vector<std::string> f = fieldsOf(line);
        const std::string& tag = f[0];
        if (tag == "end") {
            ended = true;
            break;
        }
        if (tag == "date" && f.size() == 2) {
            chequeDate = f[1];
        } else if (tag == "detail" && f.size() == 2) {
            appendedDetail = f[1] == "1";
        } else if (tag == "totals" && f.size() == 8) {
            PayRunTotals& t = totals;
            // The order must match the list in Tail, since the values carry no names.
            double* slots[] = {&t.bank, &t.incomeTax, &t.cpp, &t.ei, &t.tb, &t.vacationAccrual, &t.advances};
            for (size_t i = 0; i < 7; ++i)
                if (!unbits(f[i + 1], slots[i]))
                    return false;
        } else if (tag == "deductions" && f.size() == totals.deductions.size() + 1) {
            for (size_t i = 0; i < totals.deductions.size(); ++i)
                if (!unbits(f[i + 1], &totals.deductions[i]))
                    return false;
        } else if (tag == "carried" && f.size() == 3) {
            if (!unbits(f[1], &totals.carriedEi) || !unbits(f[2], &totals.carriedEmployerEi))
                return false;
        } else if ((tag == "expense" || tag == "deductionjob") && f.size() == 3) {
            double amount = 0;
            if (!unbits(f[2], &amount))
                return false;
            (tag == "expense" ? totals.expenses : totals.deductionJobs).emplace_back(f[1], amount);
        } else if (tag == "payment" && f.size() == 5 && f[4].size() == 1) {
            Payment p;
            p.employee = f[1];
            // The padded number is read as decimal, so its leading zeros do no harm.
            p.cheque = std::atol(f[2].c_str());
            p.deposit = f[3] == "D";
            p.status = static_cast<Status>(f[4][0]);
            payments.push_back(p);
        } else {
            return false;
        }
    }
    // A file cut off before its end line counts as unreadable, even when each line read was good.
    return ended;
}

bool CPayRunState::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    if (!Parse(text))
        return false;
    // A file of an older layout is read, and then written whole on its next change.
    const std::string mine = Text();
    // Offsets are noted only when the file begins with exactly the bytes Text would write;
    // otherwise the layout path stays empty after Parse, and SavePayment saves the whole file.
    if (text.compare(0, mine.size(), mine) == 0)
        NoteLayout(path);
    return true;
}

bool CPayRunState::Save(const std::string& path) {
    // The temporary name stands in the same folder and starts with the state's own name and a dot,
    // the prefix by which payrun_finishStoppedRun removes leftovers.
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    // A data-folder file: as open to the office as the kit's own files.
    mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. mkstemp creates the file
    // for its owner alone; a mask of 022 gives 0644 here.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    const std::string text = Text();
    bool good = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close comes first in the expression so that the descriptor is released after a failed write
    // too.
    good = close(fd) == 0 && good;
    if (!good || isam_replaceFile(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    NoteLayout(path);
    return true;
}

bool CPayRunState::SavePayment(const std::string& path, size_t index) {
    // A payment added since the last write makes the counts differ, and the old offsets no longer
    // describe the list.
    if (path != m_layoutPath || index >= payments.size() || m_lineStarts.size() != payments.size())
        return Save(path);
    const std::string line = PaymentLine(payments[index]);
    // The last payment line ends where the tail starts.
    const size_t end = index + 1 < m_lineStarts.size() ? m_lineStarts[index + 1] : m_tailStart;
    if (m_lineStarts[index] + line.size() != end)
        return Save(path); // a cheque number wider than the line was written with
    // Without O_CREAT a missing state file is an error: offsets into a new, empty file would mean
    // nothing.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // The totals only grow (amounts have a fixed width, accounts are added), so what follows the
    // new end line is never read.
    const std::string tail = Tail();
    bool good = isam_fileWrite(fd, line.data(), line.size(), static_cast<long long>(m_lineStarts[index])) == 0 &&
                isam_fileWrite(fd, tail.data(), tail.size(), static_cast<long long>(m_tailStart)) == 0;
    close(fd);
    return good;
}
