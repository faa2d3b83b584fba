// Outside checks of the engine for tax year 2025 (January edition): the agency's online
// calculator's results, each case run through the same path as the paycalc tool.

#include "numtext.h"
#include "onepayment.h"
#include "tempfolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the calculator's published cases through onepayment_main and holds the tool's answers
// against the expected figures. A case travels from its JSON file through readCases and
// reasonToSkip into toolInput, which turns it into key=value text; outputValue then picks single
// amounts out of the text that the tool prints. One test compares five deductions within the
// file's tolerance, one reports the cases left out, and one sends the bonus cases through as
// payments of their own with wider bounds. The tests skip themselves when the reference folder is
// absent.
struct PdocCase {
    std::string file, id;
    QJsonObject input, expected;
    double tolerance;
};

// An empty reference path is handed on as it is. Extending it would give the relative path
// pdoc/2025-jan, which the tests' check for an empty folder would no longer recognise.
std::filesystem::path pdocFolder() {
    std::filesystem::path reference = referenceFolder();
    return reference.empty() ? reference : reference / "pdoc" / "2025-jan";
}

std::vector<PdocCase> readCases(const std::filesystem::path& folder) {
    std::vector<PdocCase> cases;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Directory iteration has no defined order; sorting keeps the order of cases and printed lines
    // the same from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        QFile file(QString::fromStdString(path.string()));
        // A file that cannot be opened contributes no cases and does not stop the reading of the
        // others.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        // The tolerance is read as text, and one value serves the whole file. Without a text value
        // the default of 0.05, five cents, applies.
        double tolerance = root.value("tolerance").toString("0.05").toDouble();
        for (const QJsonValue& c : root.value("test_cases").toArray()) {
            QJsonObject o = c.toObject();
            cases.push_back({path.filename().string(), o.value("id").toString().toStdString(),
                             o.value("input").toObject(), o.value("pdoc_expected").toObject(), tolerance});
        }
    }
    return cases;
}

// Why a case cannot be run as one ordinary payment, or "" when it can.
std::string reasonToSkip(const PdocCase& c) {
    if (c.input.contains("bonus_amount"))
        return "a salary and a bonus in one period: the calculator taxes the bonus by the agency's "
               "marginal method, the engine by its own averaging method, on a payment of its own";
    // An absent field passes as a full year; a present one has to be the text "12".
    if (c.input.contains("pensionable_months") && c.input.value("pensionable_months").toString() != "12")
        return "pensionable months other than 12";
    // toolInput has no line for these two inputs, so running such a case would silently compare a
    // different payment.
    if (c.input.contains("retroactive_pay") || c.input.contains("employer_rrsp"))
        return "an input a plain payment does not have";
    return "";
}

// Reads a value that may be stored as text, as a boolean or as a number. An absent key gives 0,
// which lets toolInput write optional inputs without testing for them; true and false become the 1
// and 0 of the exemption flags.
double number(const QJsonObject& o, const char* key) {
    QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString().toDouble();
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    return v.toDouble();
}

// The fixed two decimals matter beyond looks: the bonus test searches the input for the exact text
// of a zero gross.
std::string amount(double value) {
    return num_fixed(value, 2);
}

// The case as paycalc's input. The files' taxable benefits are cash, paid with the period's
// earnings, so they go with the gross.
std::string toolInput(const PdocCase& c) {
    const QJsonObject& in = c.input;
    std::string date = in.value("pay_date").toString().toStdString(); // YYYY-MM-DD
    std::ostringstream text;
    text << "province=" << in.value("province").toString().toStdString() << "\n";
    text << "year=" << date.substr(0, 4) << "\n";
    // stoi drops the leading zero, so 2025-01-15 gives month=1. The cuts rely on the fixed
    // positions of the date format; a shorter text makes substr or stoi throw.
    text << "month=" << std::stoi(date.substr(5, 2)) << "\n";
    text << "periods=" << static_cast<int>(number(in, "pay_periods")) << "\n";
    text << "gross=" << amount(number(in, "gross_pay") + number(in, "taxable_benefits")) << "\n";
    text << "federal_claim=" << amount(number(in, "federal_claim")) << "\n";
    text << "provincial_claim=" << amount(number(in, "provincial_claim")) << "\n";
    text << "rrsp=" << amount(number(in, "rrsp")) << "\n";
    text << "union_dues=" << amount(number(in, "union_dues")) << "\n";
    text << "ytd_pensionable=" << amount(number(in, "ytd_pensionable_earnings")) << "\n";
    text << "ytd_insurable=" << amount(number(in, "ytd_insurable_earnings")) << "\n";
    text << "ytd_cpp=" << amount(number(in, "ytd_cpp_base")) << "\n";
    text << "ytd_cpp2=" << amount(number(in, "ytd_cpp_additional")) << "\n";
    text << "ytd_ei=" << amount(number(in, "ytd_ei")) << "\n";
    text << "cpp_exempt=" << static_cast<int>(number(in, "cpp_exempt")) << "\n";
    text << "ei_exempt=" << static_cast<int>(number(in, "ei_exempt")) << "\n";
    return text.str();
}

// Finds the first line that starts with the key and its equals sign. The sign is part of the
// match, so that asking for cpp does not stop at a cpp2 line.
double outputValue(const std::string& output, const std::string& key) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + "=", 0) == 0)
            return num_parse(line.substr(key.size() + 1));
    // NAN compares false with everything, so an amount the tool did not print fails the EXPECT
    // checks instead of passing as 0.
    return NAN;
}

} // namespace

TEST(Pdoc2025January, RegularPaymentsMatchTheCalculator) {
    std::filesystem::path folder = pdocFolder();
    if (folder.empty() || !std::filesystem::exists(folder))
        GTEST_SKIP() << "no reference folder with pdoc/2025-jan";
    std::vector<PdocCase> cases = readCases(folder);
    // A folder that exists but yields no case is a failure, unlike an absent folder, which is a
    // skip.
    ASSERT_FALSE(cases.empty());

    struct Compared {
        const char* output;
        const char* expected;
    };
    const Compared compared[] = {{"cpp", "cpp_total"},
                                 {"cpp2", "cpp2"},
                                 {"ei", "ei"},
                                 {"federal_tax", "federal_tax"},
                                 {"provincial_tax", "provincial_tax"}};
    int run = 0;
    for (const PdocCase& c : cases) {
        std::string reason = reasonToSkip(c);
        if (!reason.empty()) {
            std::printf("skipped %s (%s): %s\n", c.id.c_str(), c.file.c_str(), reason.c_str());
            continue;
        }
        std::istringstream in(toolInput(c));
        std::ostringstream out, err;
        // A non-zero return ends the test at this case, since its output could not be compared;
        // the tool's error text goes into the message.
        ASSERT_EQ(onepayment_main(in, out, err), 0) << c.id << ": " << err.str();
        ++run;
        for (const Compared& k : compared) {
            double expected = number(c.expected, k.expected);
            double got = outputValue(out.str(), k.output);
            // The extra 1e-9 absorbs binary rounding when the difference is exactly the tolerance.
            // The tool's input is printed on failure so that the case can be repeated by hand.
            EXPECT_NEAR(got, expected, c.tolerance + 1e-9) << c.id << " " << k.output << "\n" << toolInput(c);
        }
    }
    std::printf("%d of %zu cases run\n", run, cases.size());
    // Guards against a pass in which every case was skipped and nothing was compared.
    EXPECT_GT(run, 0);
}

TEST(Pdoc2025January, CasesOfAnotherRuleAreReported) {
    std::filesystem::path folder = pdocFolder();
    if (folder.empty() || !std::filesystem::exists(folder))
        GTEST_SKIP() << "no reference folder with pdoc/2025-jan";
    std::string skipped;
    for (const PdocCase& c : readCases(folder)) {
        std::string reason = reasonToSkip(c);
        if (!reason.empty())
            skipped += c.id + ": " + reason + "\n";
    }
    // Ending as a skip puts the excluded cases and their reasons into the test report; no amounts
    // are compared here.
    if (!skipped.empty())
        GTEST_SKIP() << "cases the engine computes by another rule:\n" << skipped;
}

// The calculator's bonus cases pay a salary and a bonus in one period; the engine pays a bonus
// on its own and taxes it by its averaging method over the year-to-date gross. Their taxes on
// the bonus are printed side by side: the year-to-date gross as the case gives it, and as the
// salary's periods before the pay date would have made it.
TEST(Pdoc2025January, BonusesRunThroughTheBonusMethod) {
    std::filesystem::path folder = pdocFolder();
    if (folder.empty() || !std::filesystem::exists(folder))
        GTEST_SKIP() << "no reference folder with pdoc/2025-jan";
    int run = 0;
    for (const PdocCase& c : readCases(folder)) {
        if (!c.input.contains("bonus_amount"))
            continue;
        const QJsonObject& in = c.input;
        std::string date = in.value("pay_date").toString().toStdString();
        int periods = static_cast<int>(number(in, "pay_periods"));
        int day = std::stoi(date.substr(8, 2)), month = std::stoi(date.substr(5, 2));
        // Counts a month as 30 days and multiplies before the integer division. For 15 June with
        // 26 periods: (15 + 150) * 26 / 365 = 4290 / 365, cut to 11 periods.
        int periodsBefore = (day + (month - 1) * 30) * periods / 365;
        const double bonus = number(in, "bonus_amount");
        const double calculator = number(c.expected, "bonus_total_tax");
        for (double ytdGross : {number(in, "ytd_gross"), number(in, "salary_per_period") * periodsBefore}) {
            std::string text = toolInput(c);
            text += "bonus=" + amount(bonus) + "\nytd_gross=" + amount(ytdGross) + "\n";
            // Takes out the zero gross line, 11 characters with its line break, because the bonus
            // is the payment here. This needs a case with neither gross pay nor taxable benefits.
            // The first match is the right one: the appended ytd_gross line can end in the same
            // text but stands later.
            text.replace(text.find("gross=0.00\n"), 11, "");
            std::istringstream input(text);
            std::ostringstream out, err;
            ASSERT_EQ(onepayment_main(input, out, err), 0) << c.id << ": " << err.str() << "\n" << text;
            double federal = outputValue(out.str(), "federal_tax"),
                   provincial = outputValue(out.str(), "provincial_tax");
            std::printf(
                "%s, year-to-date gross %.2f: federal %.2f (calculator %s), provincial %.2f (calculator %s), "
                "total %.2f against %.2f: %+.2f\n",
                c.id.c_str(), ytdGross, federal,
                c.expected.value("bonus_federal_tax").toString().toUtf8().data(), provincial,
                c.expected.value("bonus_provincial_tax").toString().toUtf8().data(), federal + provincial,
                calculator, federal + provincial - calculator);
            // Whatever the method, a bonus is never taxed at nothing nor at more than the top rate.
            EXPECT_GT(federal + provincial, 0) << c.id;
            // For a bonus of 5,000 the bound is 2,676.51, the extra cent leaving room for
            // rounding.
            EXPECT_LT(federal + provincial, 0.5353 * bonus + 0.01) << c.id;
            ++run;
        }
    }
    EXPECT_GT(run, 0);
}
