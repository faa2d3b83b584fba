/*
 * Builds the T4 electronic return for the CRA as XML, from employee slips and from transmitter and
 * employer settings. Work goes in two stages: write_t4_slip turns one employee into T4Slip
 * elements, appended as text to a batch while the batch count and totals grow, and
 * t4efile_writeReturn later rereads that text and wraps it between a T619 header and a T4Summary.
 * Both stages first build a tree of T4XmlNode through Builder, which checks values against rules
 * and records what would be refused. A refused slip leaves the batch unchanged, and a refused
 * return yields no XML. The remaining functions normalise provinces, SINs and amounts, and word
 * the messages and totals shown to the clerk.
 */
#include "t4efile.h"

#include "datetext.h"

#include "ansitext.h"
#include "numtext.h"
#include "sinnumber.h"
#include "taxtable.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// A value's rule in the CRA's schema: a pattern the whole value matches, or a length.
struct Rule {
    const char* pattern; // null: any text of 1 to maxLength characters
    // Used only when pattern is null, so the pattern rules carry 0 here.
    int maxLength;
    // Completes the message "... is not ...". Length rules have none, because their message is
    // made from maxLength.
    const char* description;
};

// A rule that limits length only. Emptiness is handled in Builder::text before a rule is looked
// at.
constexpr Rule textOf(int maxLength) {
    return {nullptr, maxLength, nullptr};
}
constexpr Rule kSin{"\\d{1,9}", 0, "at most 9 digits"};
// Takes RP in either case, and the value is written as entered.
constexpr Rule kBnRP{"\\d{9}[Rr][Pp]\\d{4}", 0, "9 digits, RP and 4 digits"};
// Any two letters pass, so this rule does not itself enforce RP. write_t619 converts the other
// account types first.
constexpr Rule kBn15{"\\d{9}\\p{L}{2}\\d{4}", 0, "9 digits, 2 letters and 4 digits"};
constexpr Rule kTrust{"\\p{L}[0-9]{8}", 0, "a letter and 8 digits"};
constexpr Rule kNr4{"\\p{L}{3}[0-9]{6}", 0, "3 letters and 6 digits"};
constexpr Rule kInitial{"\\p{L}", 0, "one letter"};
constexpr Rule kCountry{"\\p{L}{3}", 0, "a country code of 3 letters"};
constexpr Rule kPostal{"[A-Za-z0-9 \\-]{1,10}", 0, "at most 10 letters, digits, blanks and hyphens"};
constexpr Rule kRegistration{"\\d{1,7}", 0, "at most 7 digits"};
constexpr Rule kIndicator{"[01]", 0, "0 or 1"};
constexpr Rule kReportType{"[OAMoam]", 0, "O, A or M"};
constexpr Rule kDental{"[1-5]", 0, "a code from 1 to 5"};
constexpr Rule kAreaCode{"\\d{3}", 0, "3 digits"};
// The hyphen is required: seven digits in a row are refused.
constexpr Rule kPhone{"\\d{3}-\\d{4}", 0, "a number as 999-9999"};
constexpr Rule kExtension12{"\\d{1,12}", 0, "at most 12 digits"};
constexpr Rule kExtension7{"\\d{1,7}", 0, "at most 7 digits"};
// Covers 1966 to 2099. The alternatives are safe to list side by side because the match is
// anchored around the whole pattern, not around the first and last alternative.
constexpr Rule kYear{"(20\\d{2})|(196[6-9])|(19[7-9][0-9])", 0, "a year from 1966"};
constexpr Rule kCount{"\\d{1,7}", 0, "at most 7 digits"};

// Other-information elements by box.
struct OtherInfo {
    int box;
    const char* element;
};
// Looked up by a linear search on the box number, so the order of entries has no effect.
constexpr OtherInfo kOtherInfo[] = {
    {30, "hm_brd_lodg_amt"},         {31, "spcl_wrk_site_amt"},       {32, "prscb_zn_trvl_amt"},
    {33, "med_trvl_amt"},            {34, "prsnl_vhcl_amt"},          {35, "rsn_per_km_amt"},
    {36, "low_int_loan_amt"},        {37, "empe_hm_loan_amt"},        {38, "sob_a00_feb_amt"},
    {39, "sod_d_a00_feb_amt"},       {40, "oth_tx_ben_amt"},          {41, "sod_d1_a00_feb_amt"},
    {42, "empt_cmsn_amt"},           {43, "cfppa_amt"},               {53, "dfr_sob_amt"},
    {57, "empt_inc_amt_covid_prd1"}, {58, "empt_inc_amt_covid_prd2"}, {59, "empt_inc_amt_covid_prd3"},
    {60, "empt_inc_amt_covid_prd4"}, {66, "elg_rtir_amt"},            {67, "nelg_rtir_amt"},
    {68, "indn_elg_rtir_amt"},       {69, "indn_nelg_rtir_amt"},      {70, "mun_ofcr_examt"},
    {71, "indn_empe_amt"},           {72, "oc_incamt"},               {73, "oc_dy_cnt"},
    {74, "pr_90_cntrbr_amt"},        {75, "pr_90_ncntrbr_amt"},       {77, "cmpn_rpay_empr_amt"},
    {78, "fish_gro_ern_amt"},        {79, "fish_net_ptnr_amt"},       {80, "fish_shr_prsn_amt"},
    {81, "plcmt_emp_agcy_amt"},      {82, "drvr_taxis_oth_amt"},      {83, "brbr_hrdrssr_amt"},
    {84, "pub_trnst_pass_amt"},      {85, "epaid_hlth_pln_amt"},      {86, "stok_opt_csh_out_eamt"},
    {87, "vlntr_firefighter_xmpt_amt"}, {97, "stok_opt_ben_amt"},     {98, "shr_opt_d_ben_amt"},
    {99, "shr_opt_d1_ben_amt"},
};

constexpr int kDaysBox = 73;    // days, not an amount
constexpr int kNoElementBox = 76; // the CRA's layout has no element for it
// An employee with more boxes than this gets continuation slips.
constexpr int kOtherInfoPerSlip = 6;
constexpr int kOtherInfoDigits = 7; // every other-information amount: at most 9,999,999.99

// The CRA's province codes (the schema's list, without its old spellings).
constexpr const char* kCraProvinces[] = {"AB", "BC", "MB", "NB", "NL", "NS", "NT", "NU",
                                         "ON", "PE", "QC", "SK", "YT", "ZZ"};

// Exact comparison in upper case, so callers normalise the text first.
bool craProvince(const std::string& code) {
    for (const char* p : kCraProvinces)
        if (code == p)
            return true;
    return false;
}

// Changes only a to z and leaves accented Windows-1252 letters as they are, independent of the
// locale.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string trimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

// Text of nothing but blanks and tabs becomes empty, which callers use as the test for an unfilled
// field.
std::string trimBoth(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : trimRight(text.substr(start));
}

// The strchr search also matches the terminator of chars, so a NUL character inside the text is
// dropped as well.
std::string withoutChars(const std::string& text, const char* chars) {
    std::string out;
    for (char c : text)
        if (!std::strchr(chars, c))
            out += c;
    return out;
}

// The tax-table names that are no CRA codes.
std::string mappedTaxTableName(const std::string& name) {
    // Expects upper case with blanks, hyphens and points already removed. A name not listed is
    // returned as it is, for craProvince to judge.
    struct Map {
        const char* name;
        const char* code;
    } const maps[] = {{"ONT", "ON"}, {"MAN", "MB"}, {"SASK", "SK"}, {"NFLD", "NL"},
                      {"NWT", "NT"}, {"PEI", "PE"}, {"YK", "YT"},   {"CAN", "ZZ"}};
    for (const Map& m : maps)
        if (name == m.name)
            return m.code;
    return name;
}

std::string quoted(const std::string& ansi) {
    return "\"" + ansi + "\"";
}

// Builds the elements of one owner (an employee, the transmitter, the employer), checking every
// value against its rule and collecting what the CRA would refuse.
class Builder {
public:
    // The owner appears in each message. The list may be null, in which case refusals are
    // remembered only by the flag.
    Builder(std::string owner, std::vector<std::string>* problems) : m_owner(std::move(owner)), m_problems(problems) {}

    // Building goes on after a refusal, so one pass can collect several problems. The flag tells
    // the caller that the tree must not be used.
    void refuse(const std::string& label, const std::string& reason) {
        if (m_problems)
            m_problems->push_back(label + " of " + m_owner + " is not accepted by the CRA: " + reason);
        m_refused = true;
    }
    bool refused() const { return m_refused; }

    static T4XmlNode element(const char* name) {
        T4XmlNode node;
        node.name = name;
        return node;
    }
    // Writes the text without checking it against a rule, so it is meant for values already
    // verified or fixed. Children are written out later in the order they were added, which makes
    // the order of these calls the order of the XML.
    static void leaf(T4XmlNode& parent, const char* tag, const std::string& utf8Text) {
        T4XmlNode node;
        node.name = tag;
        node.text = utf8Text;
        node.leaf = true;
        parent.children.push_back(std::move(node));
    }

    // A text element of a record's Windows-1252 value: ':' removed and trailing blanks trimmed
    // as every text of the return; left out when empty, unless it is required.
    void text(T4XmlNode& parent, const char* tag, const std::string& label, const std::string& value,
              const Rule& rule, bool required = false) {
        // Cleaning comes before the empty test, so a value of only colons and blanks counts as not
        // filled in.
        const std::string v = trimRight(withoutChars(value, ":"));
        if (v.empty()) {
            if (required)
                refuse(label, "it is empty");
            return;
        }
        // The length is measured after conversion, so an accented letter counts as one character
        // although it takes two bytes in the UTF-8 output.
        const QString q = ui_fromAnsi(v);
        if (rule.pattern) {
            // Anchoring makes the rule cover the whole value: without it "12a" would satisfy a
            // rule for digits by its first two characters.
            const QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromLatin1(rule.pattern)));
            if (!re.match(q).hasMatch()) {
                refuse(label, quoted(v) + " is not " + rule.description);
                return;
            }
        } else if (q.size() > rule.maxLength) {
            refuse(label, quoted(v) + " is longer than " + std::to_string(rule.maxLength) + " characters");
            return;
        }
        leaf(parent, tag, q.toStdString());
    }

    // An amount element whose schema type takes at most `digits` digits before the point and no
    // sign.
    void amount(T4XmlNode& parent, const char* tag, const std::string& label, double value, int digits) {
        // The check works on the rounded text, so -0.001 has become "0.00" and is not refused as
        // negative.
        const std::string text = t4efile_amount(value);
        if (text[0] == '-') {
            refuse(label, text + " is below zero");
            return;
        }
        // The point and two decimals take three characters. With a limit of 4 digits, "9999.99"
        // leaves 4 and passes, while "10000.00" leaves 5 and is refused.
        if (static_cast<int>(text.size()) - 3 > digits) {
            refuse(label, text + " is above " + std::string(static_cast<size_t>(digits), '9') + ".99");
            return;
        }
        leaf(parent, tag, text);
    }

private:
    std::string m_owner;
    std::vector<std::string>* m_problems;
    bool m_refused = false;
};

std::string boxLabel(int box) {
    return "Box " + std::to_string(box);
}

// A box number outside the array reads as zero.
double boxOf(const T4SlipData& slip, int box) {
    return box >= 0 && box < kT4Boxes ? slip.box[static_cast<size_t>(box)] : 0.0;
}

// The field number is not checked, so it must be a valid index into the master fields.
const std::string& masterField(const T4SlipData& slip, int field) {
    return slip.master[static_cast<size_t>(field)];
}

// Master fields the return reads besides those the slip names.
enum { MasterName = 1, MasterAddress = 2, MasterCity = 3, MasterPostalCode = 4, MasterNumber = 103 };

// The boxes of the other information from startBox on, in box order.
std::vector<int> otherInfoBoxes(const T4SlipData& slip, int startBox) {
    std::vector<int> boxes;
    // Together with the exclusions below, this scans boxes 30 to 42, 57 to 60 and 66 to 86.
    for (int box = std::max(30, startBox); box <= 86; ++box) {
        if ((box >= 43 && box <= 56) || (box >= 61 && box <= 65))
            continue;
        // The amount is rounded first, so a box holding 0.004 is left out, as are zero and
        // negative boxes.
        if (num_roundCents(boxOf(slip, box)) > 0)
            boxes.push_back(box);
    }
    return boxes;
}

// One T4Slip: identification, the amounts when first, and up to six other-information boxes.
T4XmlNode slipNode(const T4SlipData& slip, const T4SlipContext& context, const std::string& province, bool first,
                   const std::vector<int>& boxes, Builder& b) {
    // The province must already be a valid CRA code, since it is written without a check. Refusals
    // are gathered in b, and the caller decides whether the slip may be used.
    T4XmlNode s = Builder::element("T4Slip");
    T4XmlNode name = Builder::element("EMPE_NM");
    // Names are cut to 20 and 12 bytes before the rule is applied, so a long name is shortened and
    // not refused.
    b.text(name, "snm", "Last Name", slip.lastName.substr(0, 20), textOf(100), true);
    b.text(name, "gvn_nm", "First Name", slip.firstName.substr(0, 12), textOf(100));
    b.text(name, "init", "Initial", slip.initial, kInitial);
    s.children.push_back(std::move(name));

    T4XmlNode addr = Builder::element("EMPE_ADDR");
    b.text(addr, "addr_l1_txt", "Address", masterField(slip, MasterAddress), textOf(100));
    b.text(addr, "cty_nm", "City and Province", masterField(slip, MasterCity), textOf(100));
    b.text(addr, "cntry_cd", "Country", "CAN", kCountry);
    const std::string addressProvince = trimBoth(masterField(slip, T4M_PROVINCE));
    std::string code;
    // A blank province is simply left out, while one that is filled but not recognised refuses the
    // slip.
    if (!addressProvince.empty()) {
        if (t4efile_addressProvince(addressProvince, &code))
            Builder::leaf(addr, "prov_cd", code);
        else
            b.refuse("Province", quoted(addressProvince) + " is not a province code");
    }
    const std::string postal = trimBoth(masterField(slip, MasterPostalCode));
    // "UNKNOWN" satisfies the postal code rule, so a missing code does not stop the slip.
    // t4efile_slipNodes adds a note about it.
    b.text(addr, "pstl_cd", "Postal Code", postal.empty() ? "UNKNOWN" : postal, kPostal);
    s.children.push_back(std::move(addr));

    Builder::leaf(s, "empt_prov_cd", province);
    b.text(s, "sin", "SIN", t4efile_sin(slip), kSin, true);
    b.text(s, "empe_nbr", "Employee Number", masterField(slip, MasterNumber), textOf(20));
    b.text(s, "bn", "Business Number", context.bn, kBnRP, true);
    // An empty number is filed as "0", which the digits rule accepts.
    b.text(s, "rpp_dpsp_rgst_nbr", "Pension Registration Number",
           slip.pensionNumber.empty() ? "0" : slip.pensionNumber, kRegistration);
    // Exactly "Y" counts as exempt. A blank, a lower-case "y" or any other text gives 0.
    Builder::leaf(s, "cpp_qpp_xmpt_cd", masterField(slip, T4M_CPP_EXEMPT) == "Y" ? "1" : "0");
    Builder::leaf(s, "ei_xmpt_cd", masterField(slip, T4M_EI_EXEMPT) == "Y" ? "1" : "0");
    b.text(s, "rpt_tcd", "Report Type Code", context.reportType, kReportType, true);
    b.text(s, "empr_dntl_ben_rpt_cd", "Dental Benefits", masterField(slip, T4M_DENTAL), kDental);

    // The main amounts stand on the first slip alone. Repeating them on a continuation slip would
    // report the same income and deductions twice.
    if (first) {
        T4XmlNode amt = Builder::element("T4_AMT");
        b.amount(amt, "empt_incamt", boxLabel(14), slip.box14, 8);
        b.amount(amt, "cpp_cntrb_amt", boxLabel(16), slip.box16, 4);
        // Box 17 is always filed as 0.00.
        b.amount(amt, "qpp_cntrb_amt", boxLabel(17), 0, 4);
        b.amount(amt, "empe_eip_amt", boxLabel(18), slip.box18, 4);
        b.amount(amt, "rpp_cntrb_amt", boxLabel(20), boxOf(slip, 20), 5);
        b.amount(amt, "itx_ddct_amt", boxLabel(22), slip.box22, 8);
        b.amount(amt, "ei_insu_ern_amt", boxLabel(24), slip.box24, 5);
        b.amount(amt, "cpp_qpp_ern_amt", boxLabel(26), slip.box26, 7);
        b.amount(amt, "unn_dues_amt", boxLabel(44), boxOf(slip, 44), 7);
        b.amount(amt, "chrty_dons_amt", boxLabel(46), boxOf(slip, 46), 7);
        b.amount(amt, "padj_amt", boxLabel(52), slip.box52, 5);
        b.amount(amt, "cppe_cntrb_amt", "Box 16A", slip.box16A, 4);
        s.children.push_back(std::move(amt));
    }

    // Added even when there are no boxes, so each slip has this element.
    T4XmlNode other = Builder::element("OTH_INFO");
    for (int box : boxes) {
        const std::string element = write_other_info(box);
        if (box == kDaysBox) {
            const double days = boxOf(slip, box);
            // Not filed as an amount: 12 is written as "12", while 12.5, 0.5 and 367 are refused.
            // The remaining boxes are still checked afterwards.
            if (days != std::floor(days) || days < 1 || days > 366) {
                char shown[32];
                b.refuse(boxLabel(box), std::string(num_formatTrimmed(shown, days)) +
                                            " is not a whole number of days from 1 to 366");
                continue;
            }
            Builder::leaf(other, element.c_str(), std::to_string(static_cast<int>(days)));
        } else {
            b.amount(other, element.c_str(), boxLabel(box), boxOf(slip, box), kOtherInfoDigits);
        }
    }
    s.children.push_back(std::move(other));
    return s;
}

// The field list is taken by value, so filling it from the file does not touch the caller's copy.
// A required field counts as missing when it holds only blanks.
std::string missingList(std::vector<T4SettingsField> fields, const std::string& path) {
    t4xml_readSettings(path.c_str(), fields);
    std::string list;
    for (const T4SettingsField& f : fields)
        if (f.required && trimBoth(f.value).empty())
            list += " - " + f.label + "\n";
    return list;
}

// The reader must stand on a start element, and it is left on the matching end element so that the
// caller's next read moves past it. Depth rises and falls with each tag: for a slip holding one
// leaf it runs 1, 2, 1, 0, and 0 ends the copy.
void copyElement(QXmlStreamReader& reader, QXmlStreamWriter& writer) {
    int depth = 0;
    do {
        if (reader.isStartElement())
            ++depth;
        else if (reader.isEndElement())
            --depth;
        // Whitespace between elements is dropped because the target writer sets its own line
        // breaks and indents. Copying it too would double the layout.
        if (!(reader.isCharacters() && reader.isWhitespace()))
            writer.writeCurrentToken(reader);
        if (depth == 0)
            return;
        reader.readNext();
    } while (!reader.atEnd() && !reader.hasError());
}

} // namespace

// Blanks, hyphens and points are removed before the lookup, so "N.W.T." becomes "NWT" and then
// "NT". "CAN" gives "ZZ", which is allowed here but not in an address. The code is written only on
// success, and the pointer may be null.
bool t4efile_employmentProvince(const std::string& name, std::string* code) {
    const std::string c = mappedTaxTableName(upper(withoutChars(trimBoth(name), " -.")));
    if (!craProvince(c))
        return false;
    if (code)
        *code = c;
    return true;
}

bool t4efile_addressProvince(const std::string& name, std::string* code) {
    // Two forms are kept: wanted still has its inner blanks, for comparison with full names, while
    // c has them removed, for comparison with short codes.
    const std::string wanted = upper(trimBoth(name));
    std::string c = upper(withoutChars(wanted, " -."));
    // The province table is read from index 1.
    for (int p = 1; p <= kProvinceCount; ++p) {
        const ProvinceName& n = kProvinceNames[p];
        if (p == ProvCAN)
            continue;
        if (wanted == upper(n.name) || c == n.code || c == n.twoLetter)
            c = n.twoLetter;
    }
    // Runs after the table lookup, so a "PQ" coming from the entry or from the table is turned
    // into "QC" before the CRA list is checked.
    if (c == "PQ" || c == "QUEBEC")
        c = "QC";
    // "ZZ" is on the CRA list but is no province for an address.
    if (!craProvince(c) || c == "ZZ")
        return false;
    if (code)
        *code = c;
    return true;
}

// Fewer than three characters are treated as no SIN and filed as nine zeros. Otherwise blanks and
// hyphens are dropped, as the rule for the element takes digits alone.
std::string t4efile_sin(const T4SlipData& slip) {
    const std::string sin = trimBoth(masterField(slip, T4M_SIN));
    return sin.size() < 3 ? "000000000" : withoutChars(sin, " -");
}

// Returns an empty string when there is nothing to report, which includes a SIN that sin_check
// classes as None.
std::string t4efile_sinProblem(const T4SlipData& slip) {
    const std::string sin = t4efile_sin(slip);
    const SinState state = sin_check(sin);
    if (state == SinState::Valid || state == SinState::None)
        return std::string();
    return "SIN " + sin + " of " + trimRight(masterField(slip, MasterName)) + " " + sin_problemText(state);
}

std::string write_other_info(int box) {
    for (const OtherInfo& o : kOtherInfo)
        if (o.box == box)
            return o.element;
    // A box without an entry still gets a name, so the result is never empty.
    return "box_" + std::to_string(box);
}

// Filling runs from the right, so 36 seconds give "T0000010". Digits precede letters in ASCII, so
// the references also sort by time. A zero or negative moment gives "T0000000", and two calls
// within one second give the same text.
std::string t4efile_submissionReference(time_t moment) {
    // "T" and the moment's seconds in base 36, seven digits: a new one every second, in order.
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    unsigned long long n = moment > 0 ? static_cast<unsigned long long>(moment) : 0;
    std::string text(7, '0');
    for (size_t i = text.size(); i-- > 0; n /= 36)
        text[i] = digits[n % 36];
    return "T" + text;
}

std::string t4efile_amount(double value) {
    double cents = num_roundCents(value);
    // A small negative value can round to minus zero, which equals 0 and is replaced here by the
    // positive one.
    if (cents == 0)
        cents = 0; // never "-0.00"
    return num_fixed(cents, 2);
}

std::string t4efile_value(const std::vector<T4SettingsField>& fields, const std::string& tag) {
    // The position found counts from 1, and 0 means the tag is absent, which reads as an empty
    // value.
    const int at = t4xml_findField(fields, tag);
    return at == 0 ? std::string() : fields[static_cast<size_t>(at - 1)].value;
}

// Returns one node per slip needed, or an empty vector when anything was refused. Notes are
// information only and do not stop the filing. Both lists may be null.
std::vector<T4XmlNode> t4efile_slipNodes(const T4SlipData& slip, const T4SlipContext& context,
                                         std::vector<std::string>* problems, std::vector<std::string>* notes) {
    const std::string owner = trimRight(masterField(slip, MasterName));
    std::vector<std::string> found; // a continuation slip finds the same faults again
    Builder b(owner, &found);
    std::vector<T4XmlNode> slips;
    std::string province;
    // Checked before any slip is built, because the code goes into each slip unchecked. The other
    // faults are not looked for in this case.
    if (!t4efile_employmentProvince(context.province, &province)) {
        if (problems)
            problems->push_back("Province of employment " + trimBoth(context.province) +
                                " is not a CRA province code");
        return slips;
    }
    std::vector<int> boxes = otherInfoBoxes(slip, 30);
    // Removed before the boxes are split, so it takes none of the six places and cannot cause an
    // extra slip. The removal happens whether or not notes are wanted.
    if (std::erase(boxes, kNoElementBox) > 0 && notes)
        notes->push_back("Box 76 has no CRA element and is not filed for " + owner);
    // Filed as the CRA allows, but the clerk should know before the return leaves.
    if (notes && trimBoth(masterField(slip, T4M_SIN)).size() < 3)
        notes->push_back(owner + " has no SIN: the slip is filed with SIN 000000000");
    if (notes && trimBoth(masterField(slip, MasterPostalCode)).empty())
        notes->push_back(owner + " has no postal code: the slip is filed with postal code UNKNOWN");
    // The first pass always runs, so an employee without other information still gets a slip.
    // Eight boxes give starts 0 and 6, that is, one slip with six boxes and one with two.
    for (size_t start = 0; start == 0 || start < boxes.size(); start += kOtherInfoPerSlip) {
        const size_t end = std::min(boxes.size(), start + kOtherInfoPerSlip);
        const std::vector<int> part(boxes.begin() + static_cast<long>(start), boxes.begin() + static_cast<long>(end));
        slips.push_back(slipNode(slip, context, province, start == 0, part, b));
        if (boxes.empty())
            break;
    }
    // A message is passed on only if the search among the earlier ones reaches its end without
    // finding it, so each distinct message appears once, in its original order.
    for (size_t i = 0; i < found.size(); ++i)
        if (problems && std::find(found.begin(), found.begin() + static_cast<long>(i), found[i]) ==
                            found.begin() + static_cast<long>(i))
            problems->push_back(found[i]);
    // One refused value withdraws all the employee's slips, so a first slip is not filed without
    // its continuation.
    if (b.refused())
        slips.clear();
    return slips;
}

// Adds one employee to the batch, or changes neither the bytes, the count nor the totals. It
// returns false when a value was refused. The problems are handed over in either case, the notes
// only on success.
bool write_t4_slip(std::string& batchBytes, T4EfileBatch& batch, const T4SlipData& slip,
                   const T4SlipContext& context, std::vector<std::string>* problems,
                   std::vector<std::string>* notes) {
    std::vector<std::string> found;
    std::vector<std::string> noted;
    const std::vector<T4XmlNode> slips = t4efile_slipNodes(slip, context, &found, &noted);
    if (problems)
        problems->insert(problems->end(), found.begin(), found.end());
    if (!found.empty() || slips.empty())
        return false;
    if (notes)
        notes->insert(notes->end(), noted.begin(), noted.end());
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    // A negative indent makes Qt use tabs, here one per level.
    writer.setAutoFormattingIndent(-1);
    for (const T4XmlNode& s : slips)
        t4efile_writeNode(writer, s);
    batchBytes += bytes.toStdString();
    // Ends the text with a line break, so the next employee's slips start on a fresh line.
    if (!batchBytes.empty() && batchBytes.back() != '\n')
        batchBytes += '\n';
    // Counts slip elements, not employees: eight other-information boxes add 2.
    batch.count += static_cast<int>(slips.size());
    T4EfileTotals& t = batch.totals;
    // Added once per employee, however many slips there are, since only the first carries the
    // amounts. Rounding each value first keeps the totals equal to the sum of what the slips show.
    t.box14 += num_roundCents(slip.box14);
    t.box16 += num_roundCents(slip.box16);
    t.box18 += num_roundCents(slip.box18);
    t.box20 += num_roundCents(boxOf(slip, 20));
    t.box22 += num_roundCents(slip.box22);
    t.box52 += num_roundCents(slip.box52);
    t.box16A += num_roundCents(slip.box16A);
    return true;
}

// The tree is returned even after a refusal, so the caller has to look at problems before using
// it.
T4XmlNode write_t619(const std::vector<T4SettingsField>& transmitter, std::vector<std::string>* problems,
                     std::vector<std::string>* notes) {
    Builder b("the transmitter", problems);
    auto value = [&transmitter](const char* tag) { return t4efile_value(transmitter, tag); };
    T4XmlNode t = Builder::element("T619");
    T4XmlNode account = Builder::element("TransmitterAccountNumber");
    std::string bn15 = value("bn15");
    // Changes "123456789RT0001" to "123456789RP0001". The replacement has the same length and
    // contains neither pattern, so the search can resume at the same place and still ends.
    for (const char* old : {"RZ", "RT"})
        for (size_t at = bn15.find(old); at != std::string::npos; at = bn15.find(old, at))
            bn15.replace(at, 2, "RP");
    b.text(account, "bn15", "Transmitter Business Number (15)", bn15, kBn15);
    b.text(account, "trust", "Transmitter Trust Account (9)", value("trust"), kTrust);
    b.text(account, "nr4", "Transmitter NR4 Account (9)", value("nr4"), kNr4);
    t.children.push_back(std::move(account));
    // Each filing gets its own reference: the CRA refuses a transmitter's reference used twice,
    // and the settings only ever held the one prefilled at the client's creation.
    b.text(t, "sbmt_ref_id", "Submission Reference ID", t4efile_submissionReference(date_now()), textOf(8));
    T4XmlNode name = Builder::element("TransmitterName");
    b.text(name, "l1_nm", "Transmitter Name 1", value("l1_nm"), textOf(35), true);
    t.children.push_back(std::move(name));
    // Only a note: a second name line does not hold up the return.
    if (!trimBoth(value("l2_nm")).empty() && notes)
        notes->push_back("Transmitter Name 2 \"" + trimBoth(value("l2_nm")) +
                         "\" is left out: the CRA takes one line of transmitter name");
    T4XmlNode rep = Builder::element("TransmitterRepID");
    b.text(rep, "RepID", "Transmitter Rep ID (Represent a Client)", value("RepID"), textOf(7));
    // The parent is added only if the ID was filled and accepted, so no empty element is written
    // for it.
    if (!rep.children.empty())
        t.children.push_back(std::move(rep));
    b.text(t, "TransmitterCountryCode", "Transmitter Country", value("TransmitterCountryCode"), kCountry, true);
    T4XmlNode contact = Builder::element("CNTC");
    b.text(contact, "cntc_nm", "Contact Name", value("cntc_nm"), textOf(35), true);
    b.text(contact, "cntc_area_cd", "Contact Area Code", value("cntc_area_cd"), kAreaCode, true);
    b.text(contact, "cntc_phn_nbr", "Contact Phone", value("cntc_phn_nbr"), kPhone, true);
    b.text(contact, "cntc_extn_nbr", "Contact Extension", value("cntc_extn_nbr"), kExtension12);
    b.text(contact, "cntc_email_area", "Contact Email", value("cntc_email_area"), textOf(60), true);
    t.children.push_back(std::move(contact));
    Builder::leaf(t, "lang_cd", "E");
    // The number of summaries in the submission: one T4 return.
    Builder::leaf(t, "summ_cnt", "1");
    return t;
}

// The slip count and totals are supplied by the caller and must describe the same batch. As in
// write_t619, refusals show only in problems.
T4XmlNode write_t4_summary(const std::vector<T4SettingsField>& employer, const std::string& reportType, int year,
                           double eiFactor, int slips, const T4EfileTotals& totals,
                           std::vector<std::string>* problems) {
    Builder b("the employer", problems);
    auto value = [&employer](const char* tag) { return t4efile_value(employer, tag); };
    T4XmlNode s = Builder::element("T4Summary");
    b.text(s, "bn", "Business Number", value("bn"), kBnRP, true);
    T4XmlNode name = Builder::element("EMPR_NM");
    b.text(name, "l1_nm", "Employer Name 1", value("l1_nm"), textOf(100), true);
    b.text(name, "l2_nm", "Employer Name 2", value("l2_nm"), textOf(100));
    b.text(name, "l3_nm", "Employer Name 3", value("l3_nm"), textOf(100));
    s.children.push_back(std::move(name));
    T4XmlNode addr = Builder::element("EMPR_ADDR");
    b.text(addr, "addr_l1_txt", "Employer Address 1", value("addr_l1_txt"), textOf(100));
    b.text(addr, "addr_l2_txt", "Employer Address 2", value("addr_l2_txt"), textOf(100));
    b.text(addr, "cty_nm", "Employer City", value("cty_nm"), textOf(100));
    const std::string province = trimBoth(value("prov_cd"));
    std::string code;
    // Handled like an employee's province: blank is left out, unrecognised is refused.
    if (!province.empty()) {
        if (t4efile_addressProvince(province, &code))
            Builder::leaf(addr, "prov_cd", code);
        else
            b.refuse("Employer Province", quoted(province) + " is not a province code");
    }
    b.text(addr, "cntry_cd", "Employer Country", value("cntry_cd"), kCountry);
    b.text(addr, "pstl_cd", "Employer Postal Code", value("pstl_cd"), kPostal);
    s.children.push_back(std::move(addr));
    T4XmlNode contact = Builder::element("CNTC");
    b.text(contact, "cntc_nm", "Contact Name", value("cntc_nm"), textOf(100), true);
    b.text(contact, "cntc_area_cd", "Contact Area Code", value("cntc_area_cd"), kAreaCode, true);
    b.text(contact, "cntc_phn_nbr", "Contact Phone", value("cntc_phn_nbr"), kPhone, true);
    b.text(contact, "cntc_extn_nbr", "Contact Extension", value("cntc_extn_nbr"), kExtension7);
    s.children.push_back(std::move(contact));
    // The proprietor block appears only when the first SIN is filled. A second SIN alone is
    // refused, not moved to first place.
    if (!trimBoth(value("pprtr_1_sin")).empty()) {
        T4XmlNode sins = Builder::element("PPRTR_SIN");
        b.text(sins, "pprtr_1_sin", "Proprietor #1 SIN", value("pprtr_1_sin"), kSin, true);
        b.text(sins, "pprtr_2_sin", "Proprietor #2 SIN", value("pprtr_2_sin"), kSin);
        s.children.push_back(std::move(sins));
    } else if (!trimBoth(value("pprtr_2_sin")).empty()) {
        b.refuse("Proprietor #1 SIN", "it is empty while Proprietor #2 SIN is filled");
    }
    b.text(s, "tx_yr", "Tax Year", std::to_string(year), kYear, true);
    b.text(s, "slp_cnt", "Number of T4s", std::to_string(slips), kCount, true);
    b.text(s, "rpt_tcd", "Report Type Code", reportType, kReportType, true);
    T4XmlNode amt = Builder::element("T4_TAMT");
    // The limits are wider than on a slip: 11 digits allow up to 99,999,999,999.99.
    b.amount(amt, "tot_empt_incamt", "Employment Income", totals.box14, 11);
    b.amount(amt, "tot_empe_cpp_amt", "CPP Contributions", totals.box16, 9);
    b.amount(amt, "tot_empe_eip_amt", "EI Premiums", totals.box18, 9);
    b.amount(amt, "tot_rpp_cntrb_amt", "RPP Contributions", totals.box20, 9);
    b.amount(amt, "tot_itx_ddct_amt", "Income Tax Deducted", totals.box22, 11);
    b.amount(amt, "tot_padj_amt", "Pension Adjustment", totals.box52, 11);
    // The employer's CPP is reported as equal to the employees' total, and the same holds for CPP2
    // below.
    b.amount(amt, "tot_empr_cpp_amt", "Employer CPP", totals.box16, 9);
    // The factor is applied to the total and rounded once, not per employee. A factor of 1.4 on
    // premiums of 1000.00 gives 1400.00.
    b.amount(amt, "tot_empr_eip_amt", "Employer EI", num_roundCents(eiFactor * totals.box18), 9);
    b.amount(amt, "tot_empe_cppe_amt", "Employee CPP2", totals.box16A, 9);
    b.amount(amt, "tot_empr_cppe_amt", "Employer CPP2", totals.box16A, 9);
    s.children.push_back(std::move(amt));
    return s;
}

// The leaf flag decides the form, not the presence of children, so a branch with no children still
// becomes an empty element. The writer escapes special characters in the text.
void t4efile_writeNode(QXmlStreamWriter& writer, const T4XmlNode& node) {
    const QString name = QString::fromStdString(node.name);
    if (node.leaf) {
        writer.writeTextElement(name, QString::fromStdString(node.text));
        return;
    }
    writer.writeStartElement(name);
    for (const T4XmlNode& child : node.children)
        t4efile_writeNode(writer, child);
    writer.writeEndElement();
}

// Checks the batch first, then the settings, and writes *xml only when the result is Written. An
// unreadable batch is therefore reported without any problems from the settings.
T4ReturnResult t4efile_writeReturn(const std::string& batchBytes, const std::vector<T4SettingsField>& transmitter,
                                   const std::vector<T4SettingsField>& employer, int year, double eiFactor,
                                   const T4EfileTotals& totals, std::string* xml, std::vector<std::string>* problems,
                                   std::vector<std::string>* notes) {
    // The batch is a sequence of T4Slip elements: read as the content of one element.
    QXmlStreamReader reader;
    // A document needs a single root, and the batch has several slips side by side, so a temporary
    // element is put around it. Batch text that breaks off inside a slip then clashes with the
    // closing tag and shows up as a reader error.
    reader.addData(QByteArray("<batch>"));
    reader.addData(QByteArray::fromStdString(batchBytes));
    reader.addData(QByteArray("</batch>"));
    QByteArray slipBytes;
    // The slips are copied to a buffer while being counted, because the summary needs their number
    // before the final document can begin.
    QXmlStreamWriter slipWriter(&slipBytes);
    slipWriter.setAutoFormatting(true);
    slipWriter.setAutoFormattingIndent(-1);
    slipWriter.writeStartElement("batch");
    int slips = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("T4Slip")) {
            // Leaves the reader on the slip's end tag, so the loop continues with the next slip.
            copyElement(reader, slipWriter);
            ++slips;
        }
    }
    // Tested after the loop, since a fault may come late in the text. A batch without a slip is
    // rejected in the same way.
    if (reader.hasError() || slips == 0)
        return T4ReturnResult::BatchUnreadable;
    slipWriter.writeEndElement();

    std::vector<std::string> found;
    // Header and summary share one problem list, so the clerk sees the faults of both at once.
    // Notes go straight to the caller, even if the return is then refused.
    const T4XmlNode t619 = write_t619(transmitter, &found, notes);
    const T4XmlNode summary = write_t4_summary(employer, t4efile_value(transmitter, "rpt_tcd"), year, eiFactor,
                                               slips, totals, &found);
    if (!found.empty()) {
        if (problems)
            problems->insert(problems->end(), found.begin(), found.end());
        return T4ReturnResult::Refused;
    }

    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(-1);
    writer.writeStartDocument();
    const QString xsi = "http://www.w3.org/2001/XMLSchema-instance";
    // Declared before the root is started, so Qt attaches it to that next element, where the
    // attribute below needs the prefix.
    writer.writeNamespace(xsi, "xsi");
    writer.writeStartElement("Submission");
    writer.writeAttribute(xsi, "noNamespaceSchemaLocation", "layout.xsd");
    t4efile_writeNode(writer, t619);
    writer.writeStartElement("Return");
    writer.writeStartElement("T4");
    // Reads the buffered copy, not the original batch. The temporary root stays behind, as only
    // T4Slip elements are copied.
    QXmlStreamReader copy(slipBytes);
    while (!copy.atEnd()) {
        copy.readNext();
        if (copy.isStartElement() && copy.name() == QLatin1String("T4Slip"))
            copyElement(copy, writer);
    }
    // The summary follows the slips inside the T4 element.
    t4efile_writeNode(writer, summary);
    // Closes T4, Return and Submission, in that order.
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    if (xml)
        *xml = bytes.toStdString();
    return T4ReturnResult::Written;
}

// An empty result means that both settings files exist and have their required fields filled.
std::string t4efile_settingsMessage(const std::string& transmitterPath, const std::string& employerPath,
                                    bool payAlone) {
    const std::string where = payAlone ? "Configuration, Administration" : "Utilities";
    const std::string head = "CRA E-Filing is not fully configured.\n\nIf you'd like to E-File please close T4s "
                             "and go to " +
                             where + " and select T4 E-File";
    // The overload with an error code does not throw, and a path that cannot be examined is
    // treated as missing.
    std::error_code ec;
    // Without both files there are no fields to list, so only the general text is returned.
    if (!std::filesystem::exists(transmitterPath, ec) || !std::filesystem::exists(employerPath, ec))
        return head;
    std::string list;
    const std::string transmitter = missingList(t4xml_defineSettingsFields(T4FormTransmitter), transmitterPath);
    if (!transmitter.empty())
        list = "Transmitter portion\n" + transmitter;
    const std::string employer = missingList(t4xml_defineSettingsFields(T4FormEmployer), employerPath);
    // The employer heading is added only when transmitter fields are listed above it.
    if (!list.empty() && !employer.empty())
        list += "\nEmployer portion\n";
    list += employer;
    if (list.empty())
        return std::string();
    return head + "\n\nThe following fields are missing\n\n" + list;
}

// The plural is used for every count but one, so 0 gives "0 T4 Slips".
std::string t4efile_batchText(int count) {
    return std::to_string(count) + " T4 Slip" + (count == 1 ? "" : "s") + " in EFile Batch\nPress Export when complete";
}

// Label and text pairs for display. The employer's CPP and EI are derived as in write_t4_summary,
// so the screen agrees with the filed amounts.
std::vector<std::pair<std::string, std::string>> t4efile_summaryRows(const T4EfileBatch& batch, double eiFactor) {
    auto money = [](double v) {
        std::string s = num_formatPicture("##,###,###.##", num_roundCents(v));
        // The picture pads on the left to a fixed width, and those blanks are removed here. Text
        // of blanks alone is returned unchanged.
        const size_t start = s.find_first_not_of(' ');
        return start == std::string::npos ? s : s.substr(start);
    };
    const T4EfileTotals& t = batch.totals;
    return {{"Number of T4s", std::to_string(batch.count)},
            {"Employment Income", money(t.box14)},
            {"CPP Contributions", money(t.box16)},
            {"EI Premiums", money(t.box18)},
            {"RPP Contributions", money(t.box20)},
            {"Income Tax Deducted", money(t.box22)},
            {"Pension Adjustment", money(t.box52)},
            {"Employer CPP", money(t.box16)},
            {"Employer EI", money(eiFactor * t.box18)},
            {"EI Factor", num_fixed(eiFactor, 3)}};
}
