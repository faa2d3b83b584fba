/*
 * Adapts the typed input to a smaller set of format flags and gives it a look-up. SetSearchKind
 * installs RunSearch as the search callback; RunSearch takes the text to the look-up of that kind
 * and writes the result back, marked as modified. Values are read through GetValueStr, which
 * GetValue copies into its shared buffer.
 */
#include "lookupedit.h"

#include "exportframe.h"

#include "ansitext.h"
#include "childlaunch.h"
#include "searchdispatch.h"
#include "text.h"

#include <QKeyEvent>

namespace {

// 0x20 reaches the typed input as its late-decade rule for the calendar; the stored form keeps
// the lookup edit's own decade rule (GetValueStr).
constexpr int kKnownFlags = 0x01 | 0x02 | 0x04 | 0x20;

} // namespace

CLookupEdit::CLookupEdit(QWidget* parent) : CQOR_Input(parent) {}

void CLookupEdit::SetFormat(char type, int maxLength, int flags) {
    m_lateDecade = (flags & 0x20) ? 1 : 0;
    CQOR_Input::SetFormat(type == '?' ? '@' : type, maxLength, flags & kKnownFlags);
    SetValidationFlags(0);
}

void CLookupEdit::SetType(char type, int flags) {
    m_lateDecade = (flags & 0x20) ? 1 : 0;
    CQOR_Input::SetType(type == '?' ? '@' : type, flags & kKnownFlags);
}

void CLookupEdit::SetSearchKind(int kind) {
    m_lookupKind = kind;
    if (kind)
        SetSearchCallback([this](CQOR_Input*) { RunSearch(); });
    else
        SetSearchCallback(nullptr);
}

// For type 'G' a fifth character '0' to '7' becomes 'A' to 'H': '1' is 49, and 49 + 17 is 66, 'B'.
std::string CLookupEdit::GetValueStr() {
    std::string value = CQOR_Input::GetValueStr();
    if (type() == 'G' && value.size() >= 6 && value[4] >= '0' && value[4] < '8')
        value[4] = static_cast<char>(value[4] + 17);
    return value;
}

const char* CLookupEdit::GetValue() {
    // Owned by the lookup edits: the one value buffer they share.
    static std::string shared;
    shared = GetValueStr();
    return shared.c_str();
}

void CLookupEdit::RunSearch() {
    std::string text = search_startText(ui_toAnsi(QLineEdit::text()));
    // The cue can stand in the edit's text and must not be searched for.
    if (!cueText().empty() && text == cueText())
        text.clear();
    std::string result =
        search_lookupEdit(m_lookupKind, text, common_currentClient(), [this](const char* program) {
            child_launchModal(program, parentWidget(), 1, 0);
        });
    result = text_trimmedRight(result);
    // An empty result leaves the text and the modified mark as they were.
    if (result.empty())
        return;
    setFocus();
    SetChangedText(result.c_str());
    setModified(true);
    selectAll();
}
