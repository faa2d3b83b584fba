/*
 * Builds the input form of a GL update from a layout table and turns its fields into a
 * GlUpdateRun. The constructor walks the layout's rows and creates one control or pair of controls
 * for each, keeping the pointers in members that stay null for rows the layout leaves out. A
 * derived dialog then reports its entry count through ShowEntryCount, which governs the update
 * button, settles a substitute account with ChooseSubstitute and passes that to RunOfFields. Only
 * Cancel, Update and the optional fix button are created here; their clicks are not connected.
 */
#include "glupdatebody.h"

#include "input.h"
#include "numtext.h"
#include "text.h"

#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// The dialog becomes the parent and so owns the input. Without a cue, the input's cue text is left
// untouched.
CQOR_Input* dateInput(QDialog* dialog, const char* name, const char* cue = nullptr) {
    auto* input = new CQOR_Input(dialog);
    input->setObjectName(name);
    input->SetFormat('G', 8, CQOR_Input::FlagCalendar);
    if (cue)
        input->SetCueText(cue);
    return input;
}

} // namespace

// Only a reference to the layout is kept, and ChooseSubstitute reads it later, so the layout must
// outlive the dialog.
CGlUpdateBodyDlg::CGlUpdateBodyDlg(const GlUpdateLayout& layout, QWidget* parent)
    : QDialog(parent), layout_(layout) {
    setObjectName(layout.dialogName);
    setFont(QFont(layout.fontFamily, layout.fontSize));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const GlUpdateLayout::Row& row : layout.rows) {
        switch (row.field) {
        case GlUpdateLayout::Module:
            module_ = new QComboBox(this);
            module_->setObjectName(row.name);
            form->addRow(row.label, module_);
            break;
        case GlUpdateLayout::Audit:
            audit_ = new CQOR_Input(this);
            audit_->setObjectName(row.name);
            audit_->SetFormat('B', 3, 0);
            form->addRow(row.label, audit_);
            break;
        case GlUpdateLayout::EntryDate:
            entryDate_ = dateInput(this, row.name);
            form->addRow(row.label, entryDate_);
            break;
        case GlUpdateLayout::Description:
            description_ = new CQOR_Input(this);
            description_->setObjectName(row.name);
            description_->SetFormat('@', 20, 0);
            form->addRow(row.label, description_);
            break;
        case GlUpdateLayout::Range: {
            auto* range = new QHBoxLayout;
            from_ = dateInput(this, row.name, "Start");
            to_ = dateInput(this, row.endName, "End");
            range->addWidget(from_);
            range->addWidget(to_);
            form->addRow(row.label, range);
            break;
        }
        }
    }
    box->addLayout(form);
    count_ = new QLabel(this);
    count_->setObjectName(layout.countName);
    count_->setAlignment(Qt::AlignCenter);
    box->addWidget(count_);
    auto* buttons = new QHBoxLayout;
    // A layout without a name for this button gets none, and runFix_ stays null; where it exists
    // it starts hidden.
    if (layout.runFixName) {
        runFix_ = new QPushButton("RUN FIX", this);
        runFix_->setObjectName(layout.runFixName);
        runFix_->hide();
        buttons->addWidget(runFix_);
    }
    update_ = new QPushButton(layout.updateCaption, this);
    update_->setObjectName(layout.updateName);
    // Disabled until ShowEntryCount reports entries, so no run can be started before a count is
    // known.
    update_->setEnabled(false);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("cancel");
    buttons->addStretch();
    buttons->addWidget(update_);
    buttons->addWidget(cancel_);
    box->addLayout(buttons);
    resize(layout.width, layout.height);
}

void CGlUpdateBodyDlg::ShowEntryCount(long entries) {
    count_->setText(QString::fromStdString(num_printf("* Number of entries to process : %ld *", entries)));
    // A later count of 0 disables the button again, so this may be called after each recount.
    update_->setEnabled(entries != 0);
}

// Audit, Description, EntryDate and Range must all be in the layout, since their pointers are used
// without a null test; Module is not needed. An audit field without leading digits gives audit
// number 0.
GlUpdateRun CGlUpdateBodyDlg::RunOfFields(const std::string& substitute) const {
    GlUpdateRun run;
    run.audit = std::atoi(audit_->GetValueStr().c_str());
    run.substitute = substitute;
    run.description = text_trimmedRight(description_->GetValueStr());
    run.entryDate = entryDate_->GetValueStr();
    run.rangeStart = from_->GetValueStr();
    run.rangeEnd = to_->GetValueStr();
    return run;
}

bool CGlUpdateBodyDlg::ChooseSubstitute(CGlUpdate& update, std::string& substitute) {
    return glupdate_chooseSubstitute(update, substitute, layout_.accounts, this);
}
