#pragma once
// The body both GL update dialogs show: the run's input fields, the entry count and the
// buttons. The close-out program and the period close program give their fields other control
// ids, another order and another font, so each passes its own layout; the fields' formats, the
// count text and the run built from the fields are one.

#include "glupdate.h"

#include <string>
#include <vector>

class CQOR_Input;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;

struct GlUpdateLayout {
    enum Field { Module, Audit, EntryDate, Description, Range };
    struct Row {
        Field field;
        const char* label;
        const char* name;              // the control's object name: its id
        const char* endName = nullptr; // Range: the "to" date's
    };
    const char* dialogName;
    const char* fontFamily;
    int fontSize;
    std::vector<Row> rows; // top to bottom, which is also the tab order
    const char* countName;
    const char* updateCaption;
    const char* updateName;
    const char* runFixName = nullptr; // the hidden "RUN FIX" button, when the dialog has one
    int width = 0, height = 0;
};

class CGlUpdateBody {
public:
    // Builds the body into the dialog (its name, font, layout and size). A field the layout
    // does not name stays null.
    CGlUpdateBody(QDialog* dialog, const GlUpdateLayout& layout);

    // "* Number of entries to process : %ld *"; the update button only with entries.
    void ShowCount(long count);
    // The run as the fields give it: audit number, description without its trailing blanks,
    // entry date and the transaction date range.
    GlUpdateRun Run(const std::string& substitute) const;

    QComboBox* module = nullptr;
    CQOR_Input* audit = nullptr;
    CQOR_Input* entryDate = nullptr;
    CQOR_Input* description = nullptr;
    CQOR_Input* from = nullptr;
    CQOR_Input* to = nullptr;
    QLabel* count = nullptr;
    QPushButton* update = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* runFix = nullptr;
};
