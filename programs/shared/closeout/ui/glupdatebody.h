#pragma once
// The body both GL update dialogs show: the run's input fields, the entry count and the
// buttons. The close-out program and the period close program give their fields other control
// ids, another order and another font, so each passes its own layout; the fields' formats, the
// count text and the run built from the fields are one. Each program's dialog derives from it
// and adds its own checks and posting.

#include "glupdate.h"
#include "nonpostableaccountsdlg.h"

#include <QDialog>

#include <string>
#include <vector>

class CQOR_Input;
class QComboBox;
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
    NonPostableLook accounts; // the accounts the run cannot post to, with their substitute
};

class CGlUpdateBodyDlg : public QDialog {
    Q_OBJECT
public:
    // A field the layout does not name is null.
    QComboBox* moduleCombo() const { return module_; }
    CQOR_Input* auditInput() const { return audit_; }
    CQOR_Input* entryDateInput() const { return entryDate_; }
    CQOR_Input* descriptionInput() const { return description_; }
    CQOR_Input* fromInput() const { return from_; }
    CQOR_Input* toInput() const { return to_; }
    QPushButton* updateButton() const { return update_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* runFixButton() const { return runFix_; }
    QLabel* countText() const { return count_; }

protected:
    CGlUpdateBodyDlg(const GlUpdateLayout& layout, QWidget* parent);

    // "* Number of entries to process : %ld *"; the update button only with entries.
    void ShowEntryCount(long count);
    // The run as the fields give it: audit number, description without its trailing blanks,
    // entry date and the transaction date range.
    GlUpdateRun RunOfFields(const std::string& substitute) const;
    // The step after the scan in this dialog's look of "GL Accounts"; false when cancelled.
    bool ChooseSubstitute(CGlUpdate& update, std::string& substitute);

    const GlUpdateLayout& layout_;
    QComboBox* module_ = nullptr;
    CQOR_Input* audit_ = nullptr;
    CQOR_Input* entryDate_ = nullptr;
    CQOR_Input* description_ = nullptr;
    CQOR_Input* from_ = nullptr;
    CQOR_Input* to_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* runFix_ = nullptr;
};
