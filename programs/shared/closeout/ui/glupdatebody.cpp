#include "glupdatebody.h"

#include "input.h"
#include "numtext.h"
#include "text.h"

#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

CQOR_Input* dateInput(QDialog* dialog, const char* name, const char* cue = nullptr) {
    auto* input = new CQOR_Input(dialog);
    input->setObjectName(name);
    input->SetFormat('G', 8, CQOR_Input::FlagCalendar);
    if (cue)
        input->SetCueText(cue);
    return input;
}

} // namespace

CGlUpdateBody::CGlUpdateBody(QDialog* dialog, const GlUpdateLayout& layout) {
    dialog->setObjectName(layout.dialogName);
    dialog->setFont(QFont(layout.fontFamily, layout.fontSize));
    auto* box = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    for (const GlUpdateLayout::Row& row : layout.rows) {
        switch (row.field) {
        case GlUpdateLayout::Module:
            module = new QComboBox(dialog);
            module->setObjectName(row.name);
            form->addRow(row.label, module);
            break;
        case GlUpdateLayout::Audit:
            audit = new CQOR_Input(dialog);
            audit->setObjectName(row.name);
            audit->SetFormat('B', 3, 0);
            form->addRow(row.label, audit);
            break;
        case GlUpdateLayout::EntryDate:
            entryDate = dateInput(dialog, row.name);
            form->addRow(row.label, entryDate);
            break;
        case GlUpdateLayout::Description:
            description = new CQOR_Input(dialog);
            description->setObjectName(row.name);
            description->SetFormat('@', 20, 0);
            form->addRow(row.label, description);
            break;
        case GlUpdateLayout::Range: {
            auto* range = new QHBoxLayout;
            from = dateInput(dialog, row.name, "Start");
            to = dateInput(dialog, row.endName, "End");
            range->addWidget(from);
            range->addWidget(to);
            form->addRow(row.label, range);
            break;
        }
        }
    }
    box->addLayout(form);
    count = new QLabel(dialog);
    count->setObjectName(layout.countName);
    count->setAlignment(Qt::AlignCenter);
    box->addWidget(count);
    auto* buttons = new QHBoxLayout;
    if (layout.runFixName) {
        runFix = new QPushButton("RUN FIX", dialog);
        runFix->setObjectName(layout.runFixName);
        runFix->hide();
        buttons->addWidget(runFix);
    }
    update = new QPushButton(layout.updateCaption, dialog);
    update->setObjectName(layout.updateName);
    update->setEnabled(false);
    cancel = new QPushButton("Cancel", dialog);
    cancel->setObjectName("cancel");
    buttons->addStretch();
    buttons->addWidget(update);
    buttons->addWidget(cancel);
    box->addLayout(buttons);
    dialog->resize(layout.width, layout.height);
}

void CGlUpdateBody::ShowCount(long entries) {
    count->setText(QString::fromStdString(num_printf("* Number of entries to process : %ld *", entries)));
    update->setEnabled(entries != 0);
}

GlUpdateRun CGlUpdateBody::Run(const std::string& substitute) const {
    GlUpdateRun run;
    run.audit = std::atoi(audit->GetValueStr().c_str());
    run.substitute = substitute;
    run.description = text_trimmedRight(description->GetValueStr());
    run.entryDate = entryDate->GetValueStr();
    run.rangeStart = from->GetValueStr();
    run.rangeEnd = to->GetValueStr();
    return run;
}
