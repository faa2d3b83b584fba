/*
 * Decides a customer's credit status and words the result. Run opens the receivables files, reads
 * the customer's two records, adds up overdue items where that can matter, closes the files and
 * only then sets the status. Summary reads the members Run filled, so it comes second. The tests
 * at the end of Run are ordered by rank, and a later one overwrites the status of an earlier one.
 * The override methods work on the values passed in and leave the members alone.
 */
#include "creditcheck.h"

#include "companyfiles.h"
#include "datapath.h"
#include "datetext.h"
#include "exportframe.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "otherfiles.h"
#include "qorcommon.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Owned by the credit check: the terms texts of the last "arname" read, kept between calls as
// the receivables product's own copy is (a missing file leaves them as they were).
std::string g_terms[8];

constexpr int kTermsLength = 30;

// Terms code k's text is the last line of the k-th group of four after the first 14 lines.
void readTermsTexts() {
    ArCompanyRecord company;
    arname_load(company);
    if (!company.text.found)
        return;
    for (int code = 1; code <= 7; ++code)
        g_terms[code] = company.text.line(14 + 4 * code).substr(0, kTermsLength);
}

struct KitFile {
    const char* stem;
    int number;
};
constexpr KitFile kFiles[] = {{"armast", 1},       {"aridx", 2}, {"arextra", 3},
                              {"arextra_cust", 4}, {"arov", 7},  {"arcv", 8}};

std::string picture(double value) {
    return num_formatPicture("##,###,###.##", value);
}

} // namespace

std::string CCreditCheck::termsText(int code) {
    return code >= 1 && code <= 7 ? g_terms[code] : std::string();
}

int CCreditCheck::Run(const char* dataPath, const char* client, const char* customer) {
    *this = CCreditCheck{};
    date_setToday();
    const int today = date_dayNumber(date_today());
    const bool started = common_startKit(CommonKitBracket::Isam, 12, 12, 4) == 0;
    MKN_SETUP(dataPath ? dataPath : "", client ? client : "");
    for (const KitFile& f : kFiles)
        db_openFile(f.stem, f.number, 3);
    otherFile_checkSize(OtherArMast);
    otherFile_checkSize(OtherArExtra);
    readTermsTexts();

    char key[8];
    // Padded with blanks, not zeros: 123 is looked up as 123 and two blanks, so the caller must
    // give the number in the form the index holds.
    std::snprintf(key, sizeof key, "%-5.5s", customer ? customer : "");
    const long customerAddress = EQLKEY(2, key);
    const long extraAddress = EQLKEY(4, key);
    found_ = customerAddress != 0 && extraAddress != 0;
    std::string creditStatus, limitText;
    if (found_) {
        otherFile_setAddress(OtherArMast, customerAddress);
        arCustomer_loadFields(1);
        otherFile_setAddress(OtherArExtra, extraAddress);
        arExtra_loadFields(1);
        limitText = otherFile_field(OtherArMast, 15);
        limit_ = num_parse(limitText);
        // The balance is stored in cents: 12345 becomes 123.45. The limit above is taken as it
        // stands.
        balance_ = num_roundCents(num_parse(otherFile_field(OtherArMast, 18)) * 0.01);
        terms_ = static_cast<int>(num_parse(otherFile_field(OtherArMast, 14)));
        if (terms_ < 1 || terms_ > 7)
            terms_ = 1;
        lastPayment_ = otherFile_field(OtherArMast, 21);
        creditStatus = otherFile_field(OtherArExtra, 2);
        // H and N settle the result without a scan, and so does a limit that is not positive skip
        // it. Summary then leaves the overdue line out.
        if (limit_ > 0 && (creditStatus.empty() || creditStatus == "0")) {
            scanned_ = true;
            _messagewindow_settext("Scanning Customer Records... Please Wait");
            // The customer's items come first in the index: its number, then the invoice date.
            char target[16] = {};
            // Size 12 leaves 11 characters, the number and 6 blanks. Blanks sort before digits, so
            // GTEKEY starts at the customer's first item.
            std::snprintf(target, 12, "%-5.5s      ", key);
            char found[32] = {};
            for (long a = GTEKEY(8, target, found); a != 0; a = NXTKEY(8, found)) {
                otherFile_setAddress(OtherArOv, a);
                otherFile_read(OtherArOv, true);
                if (std::strncmp(otherFile_field(OtherArOv, 14), key, 5) != 0)
                    break;
                const double open = num_roundCents((num_parse(otherFile_field(OtherArOv, 4)) +
                                                    num_parse(otherFile_field(OtherArOv, 7)) +
                                                    num_parse(otherFile_field(OtherArOv, 9))) *
                                                   0.01);
                const int due = date_dayNumber(otherFile_field(OtherArOv, 3));
                // An item due today is not overdue, and one whose date gives day number 0 is
                // passed over. Credits count too: 100.00 and -40.00, both past due, give 60.00.
                if (std::fabs(open) >= 0.005 && due != 0 && due < today)
                    overdue_ = num_roundCents(overdue_ + open);
            }
            _messagewindow_settext("");
        }
    }
    // Closed before the message box below, so that these files are not held open while it waits.
    for (const KitFile& f : kFiles)
        CLSFIL(f.number, 3);
    if (started)
        CLISAM();

    if (!found_) {
        msg_box("Error finding customer");
        status_ = CreditNotAllowed;
        return status_;
    }
    // The last match wins: 50.00 overdue gives CreditOverdue, a balance of 600 against a limit of
    // 500 turns it into CreditLimitExceeded, and status H into CreditOnHold. A limit of 0 is not
    // tested, and a balance equal to the limit passes.
    if (overdue_ > 0)
        status_ = CreditOverdue;
    if (limit_ != 0) {
        available_ = num_roundCents(limit_ - balance_);
        if (balance_ > limit_)
            status_ = CreditLimitExceeded;
    }
    if (creditStatus == "H")
        status_ = CreditOnHold;
    else if (creditStatus == "N")
        status_ = CreditNotAllowed;
    // Comes last, so an H in the limit text outranks even status N.
    if (limitText.find('H') != std::string::npos)
        status_ = CreditOnHold;
    return status_;
}

std::string CCreditCheck::Summary() const {
    static const char* const headings[] = {"", "* Customer on Credit Hold *\n\n",
                                           "* Account is Overdue *\n\n", "* Credit Limit Exceeded *\n\n",
                                           "* No Credit Allowed *\n\n"};
    // Headings are picked by status value, so their order must follow the status constants.
    std::string text = status_ >= 0 && status_ <= 4 ? headings[status_] : "";
    char line[128];
    std::snprintf(line, sizeof line, "Account Balance  : %s\n", picture(balance_).c_str());
    text += line;
    if (scanned_) {
        std::snprintf(line, sizeof line, "Overdue Amount   : %s\n", picture(overdue_).c_str());
        text += line;
    }
    std::snprintf(line, sizeof line, "Credit Limit     : %s\n", picture(limit_).c_str());
    text += line;
    char shown[16] = {};
    if (!date_toDisplay(lastPayment_.c_str(), shown, sizeof shown))
        shown[0] = '\0';
    std::snprintf(line, sizeof line, "Last Payment     :  %12.12s\n", shown);
    text += line;
    // The column shows the first 12 of up to 30 characters.
    std::snprintf(line, sizeof line, "Customer Terms   :  %12.12s\n", termsText(terms_).c_str());
    text += line;
    return text;
}

bool CCreditCheck::OverrideOffered(int status, const std::string& password) {
    return status == CreditOnHold && !password.empty();
}

// An empty entry is not an attempt and leaves the status as it was, as does a status for which no
// override is offered. A wrong entry gives -1.
int CCreditCheck::ApplyOverride(int status, const std::string& password, const std::string& typed) {
    if (!OverrideOffered(status, password) || typed.empty())
        return status;
    return typed == password ? CreditNotAllowed : -1;
}
