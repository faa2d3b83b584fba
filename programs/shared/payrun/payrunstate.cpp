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

constexpr const char* kMagic = "QORPAYRUN 1";

// Amounts travel as their bits: exact, and the same under every locale.
std::string bits(double value) {
    uint64_t b;
    std::memcpy(&b, &value, sizeof b);
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, b);
    return text;
}

bool unbits(const std::string& text, double* value) {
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

std::string CPayRunState::Text() const {
    std::string out = std::string(kMagic) + "\n";
    out += "date\t" + chequeDate + "\n";
    out += std::string("detail\t") + (appendedDetail ? "1" : "0") + "\n";
    const PayRunTotals& t = totals;
    out += "totals";
    for (double v : {t.bank, t.incomeTax, t.cpp, t.ei, t.tb, t.vacationAccrual, t.advances})
        out += "\t" + bits(v);
    out += "\ndeductions";
    for (double v : t.deductions)
        out += "\t" + bits(v);
    out += "\n";
    for (const auto& [account, amount] : t.expenses)
        out += "expense\t" + account + "\t" + bits(amount) + "\n";
    for (const auto& [account, amount] : t.deductionJobs)
        out += "deductionjob\t" + account + "\t" + bits(amount) + "\n";
    for (const Payment& p : payments)
        out += "payment\t" + p.employee + "\t" + std::to_string(p.cheque) + "\t" + (p.deposit ? "D" : "C") + "\t" +
               static_cast<char>(p.status) + "\n";
    out += "end\n";
    return out;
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
            double* slots[] = {&t.bank, &t.incomeTax, &t.cpp, &t.ei, &t.tb, &t.vacationAccrual, &t.advances};
            for (size_t i = 0; i < 7; ++i)
                if (!unbits(f[i + 1], slots[i]))
                    return false;
        } else if (tag == "deductions" && f.size() == totals.deductions.size() + 1) {
            for (size_t i = 0; i < totals.deductions.size(); ++i)
                if (!unbits(f[i + 1], &totals.deductions[i]))
                    return false;
        } else if ((tag == "expense" || tag == "deductionjob") && f.size() == 3) {
            double amount = 0;
            if (!unbits(f[2], &amount))
                return false;
            (tag == "expense" ? totals.expenses : totals.deductionJobs).emplace_back(f[1], amount);
        } else if (tag == "payment" && f.size() == 5 && f[4].size() == 1) {
            Payment p;
            p.employee = f[1];
            p.cheque = std::atol(f[2].c_str());
            p.deposit = f[3] == "D";
            p.status = static_cast<Status>(f[4][0]);
            payments.push_back(p);
        } else {
            return false;
        }
    }
    return ended;
}

bool CPayRunState::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    return Parse(all.str());
}

bool CPayRunState::Save(const std::string& path) const {
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    // A data-folder file: as open to the office as the kit's own files.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    const std::string text = Text();
    bool good = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    good = close(fd) == 0 && good;
    if (!good || isam_replaceFile(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}
