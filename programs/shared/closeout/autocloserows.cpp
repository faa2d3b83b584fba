/*
 * Builds the rows of the automatic close-out list from the company files of a folder and carries
 * out the changes a user makes to a row. autoclose_scanClients gathers the clients with their GL
 * periods, autoclose_cells joins a row with its entry in g_autoCloseList, and autoclose_buttonsFor
 * says what can be done with it. autoclose_toggle and autoclose_askEmail ask the user and change
 * the list in memory; saving it with autoclose_write is left to the caller.
 */
#include "autocloserows.h"

#include "autoclose.h"
#include "closeoutstate.h"
#include "companyfiles.h"
#include "msgseam.h"
#include "qorservices.h"
#include "questionrecord.h"
#include "selectmodule.h"
#include "sessionenvironment.h"
#include "setupinf.h"
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

bool present(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Gives the client as the company files and the list spell it: 7 becomes "07", 120 stays "120".
std::string clientText(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*d", number > 99 ? 3 : 2, number);
    return text;
}

// The answer of a one-question box; false when it was cancelled (or there is no box).
bool ask(const char* title, const char* prompt, int length, bool required, const std::string& preset,
         std::string& answer) {
    const QorServices& services = qor_services();
    // Without a question box the callers see the same result as a cancel and change nothing.
    if (!services.questionBoxEx)
        return false;
    QuestionRecord box;
    box.type = '@';
    box.length = length;
    box.boxFlags = required ? 0x001 : 0;
    text_copyBounded(box.title, title, sizeof box.title);
    text_copyBounded(box.prompt, prompt, sizeof box.prompt);
    text_copyBounded(box.defaultAnswer, preset.c_str(), sizeof box.defaultAnswer);
    if (services.questionBoxEx(&box) != 1)
        return false;
    answer = box.answer;
    // Trailing spaces are dropped, so an answer of blanks alone comes back empty.
    while (!answer.empty() && answer.back() == ' ')
        answer.pop_back();
    return true;
}

} // namespace

std::vector<AutoCloseRow> autoclose_scanClients(const std::string& inventoryFolder) {
    std::vector<AutoCloseRow> rows;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields no rows instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(inventoryFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("invname.", 0) != 0)
            continue;
        const std::string extension = name.substr(8);
        // One to three digits are taken, which leaves out names such as "invname.01.AUTO" and
        // keeps the number within reach of atoi.
        if (extension.empty() || extension.size() > 3 ||
            extension.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int number = std::atoi(extension.c_str());
        if (number < 1 || number > 499)
            continue;
        const std::string client = clientText(number);
        // The path is built anew from the normalised number: "invname.7" counts only if
        // "invname.07" exists.
        const std::string company = inventoryFolder + "/invname." + client;
        if (!present(company) || !setupinf_isEnabledFor("ALL", "AUTOPERIODSEAL", client.c_str()))
            continue;
        // Two names can lead to one client, as "invname.07" and "invname.007" both give "07"; the
        // first one found makes the row.
        if (std::any_of(rows.begin(), rows.end(), [&](const AutoCloseRow& r) { return r.client == client; }))
            continue;
        InvCompanyRecord record;
        invname_read(company.c_str(), record);
        if (record.isBackup())
            continue;
        AutoCloseRow row;
        row.client = client;
        row.companyName = record.name();
        std::string glFolder = record.glFolder();
        // A company file without a GL folder falls back on the session's own.
        if (glFolder.empty())
            glFolder = g_session.glPath;
        // Trailing slashes go, but a lone "/" stays, as the root folder would otherwise become
        // empty.
        while (glFolder.size() > 1 && glFolder.back() == '/')
            glFolder.pop_back();
        // gldate_read fills the close's period; the close's own is kept.
        const GlPeriod kept = g_closeout.glPeriod;
        // Emptied before each read, so a client whose read fails cannot pick up the period of the
        // client before it.
        g_closeout.glPeriod = GlPeriod{};
        if (gldate_read(glFolder, record.glClient()))
            row.period = g_closeout.glPeriod;
        g_closeout.glPeriod = kept;
        rows.push_back(row);
    }
    // Sorted as text, so "100" comes before "11". The cut to the maximum follows the sort and so
    // drops the last clients in this order, not the last ones found.
    std::sort(rows.begin(), rows.end(), [](const AutoCloseRow& a, const AutoCloseRow& b) { return a.client < b.client; });
    if (rows.size() > static_cast<size_t>(kAutoCloseMaxRows))
        rows.resize(kAutoCloseMaxRows);
    return rows;
}

AutoCloseCells autoclose_cells(const AutoCloseRow& row, int todayMonth) {
    AutoCloseCells c;
    char text[128];
    std::snprintf(text, sizeof text, "%-3.3s - %s", row.client.c_str(), row.companyName.c_str());
    c.client = text;
    // A client without an entry keeps these three cells empty, which sets it apart from one that
    // is listed as "No".
    if (const AutoCloseEntry* e = autoclose_find(row.client)) {
        c.autoClose = e->enabled == 'Y' ? "Yes" : e->enabled == 'T' ? "Tonight" : "No";
        c.note = e->note;
        c.email = e->email;
    }
    if (row.period.loaded) {
        static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const int first = row.period.firstMonth >= 1 && row.period.firstMonth <= 12 ? row.period.firstMonth : 1;
        // The fiscal year ends in the month before its first: a first month of 7 gives 6 with 30
        // days, and 1 gives 12 with 31. A first month outside 1 to 12 counts as 1. February is
        // shown with 28 days in every year.
        const int last = first == 1 ? 12 : first - 1;
        std::snprintf(text, sizeof text, "%s %d", closeout_fullMonthName(last), kDays[last - 1]);
        c.yearEnd = text;
        c.period = std::to_string(row.period.period);
        // Coloured only in the calendar month in which the fiscal year ends: green when the GL
        // stands in period 12, yellow when it stands in another.
        if (last == todayMonth)
            c.colour = row.period.period == 12 ? AUTOCLOSE_GREEN : AUTOCLOSE_YELLOW;
    }
    return c;
}

AutoCloseButtons autoclose_buttonsFor(const std::string& client) {
    AutoCloseButtons b;
    b.enableText = "Enable Auto Close";
    if (const AutoCloseEntry* e = autoclose_find(client)) {
        b.emailEnabled = true;
        // 'T' counts as enabled here, as it does in autoclose_toggle, so the button's text and its
        // effect agree for 'Y', 'T' and 'N'.
        if (e->enabled != 'N')
            b.enableText = "Disable Auto Close";
    }
    return b;
}

bool autoclose_toggle(const std::string& client) {
    const AutoCloseEntry* e = autoclose_find(client);
    const bool enable = !e || (e->enabled != 'Y' && e->enabled != 'T');
    char state = enable ? 'Y' : 'N';
    if (enable && setupinf_isEnabledFor("ALL", "ONDEMANDPERIODSEAL", client.c_str())) {
        const int choice = msg_choose("When would you like to run the Close Outs?\n\n", "Auto Month Ends",
                                      {"Run Monthly", "Run Tonight Only", "Cancel"}, 0);
        // The choices count from 0: 0 keeps 'Y', 1 makes it 'T', and 2 or a negative result leaves
        // the list as it was.
        if (choice == 2 || choice < 0)
            return false;
        if (choice == 1)
            state = 'T';
    }
    std::string answer;
    // The note may be left empty when enabling, but a reason is required when disabling.
    if (!ask(enable ? "Enable Auto Close" : "Disable Auto Close", enable ? "Optional Note" : "Enter reason for disabling",
             60, !enable, "", answer))
        return false;
    // The whole entry is replaced, so the address must be set again afterwards. False also comes
    // back when the answer holds an equals sign.
    return autoclose_set(client, state, g_session.user + ": " + answer, "");
}

bool autoclose_askEmail(const std::string& client) {
    const AutoCloseEntry* e = autoclose_find(client);
    if (!e)
        return false;
    std::string answer;
    // An empty answer is allowed and clears the address; a cancel keeps it.
    if (!ask("Set EMail Address", "Address to email close out summary", 40, false, e->email, answer))
        return false;
    return autoclose_setEmail(client, answer);
}
