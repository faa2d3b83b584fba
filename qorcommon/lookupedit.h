#pragma once
// The library's own typed edit: the employee search's name field and the in-place editor of the
// library's lists. It is the typed input configured as the library's older control was: only
// the format flags 0x01, 0x02, 0x04 (calendar) and 0x20 (late decade for the calendar), no
// validation, and the look-ups of its own table.

#include "input.h"

class CLookupEdit : public CQOR_Input {
    Q_OBJECT
public:
    explicit CLookupEdit(QWidget* parent = nullptr);

    void SetFormat(char type, int maxLength, int flags);
    void SetType(char type, int flags);
    // Look-up kind 1 to 12 of the lookup edit's table; 0 none.
    void SetSearchKind(int kind);
    int lookupKind() const { return m_lookupKind; }

    // The stored form: for 'G' a year-tens digit below '8' becomes the decade letter; empty
    // while the prompt is shown. One buffer shared by every lookup edit, valid until the next
    // call on any of them.
    const char* GetValue();
    std::string GetValueStr();
    int IsEmpty() { return CQOR_Input::IsEmpty(0); }

    // The look-up of the kind, started from the text without '?'.
    void RunSearch();

private:
    int m_lookupKind = 0;
    int m_lateDecade = 0;
};
