/*
 * Adds labelled lists and inputs to a page's form and reads them back as strings. Codes and shown
 * texts are kept apart, so callers work with codes whatever the wording.
 */
#include "pagehelpers.h"

#include "ansitext.h"
#include "combobox.h"
#include "input.h"

#include <QHBoxLayout>
#include <QLabel>

CQOR_ComboBox* page_addList(QWidget* page, QFormLayout* form, const char* label,
                            std::initializer_list<std::pair<const char*, const char*>> items, const char* chosen) {
    auto* combo = new CQOR_ComboBox(page, CQOR_ComboBox::KindDropList);
    for (const auto& [code, text] : items)
        combo->AddItem(code, text);
    // The rows must be there first, because the code is looked up among them.
    page_selectCode(combo, chosen);
    form->addRow(ui_fromAnsi(label), combo);
    return combo;
}

CQOR_Input* page_addInput(QWidget* page, QFormLayout* form, const char* label, char type, int length, const char* cue) {
    auto* input = new CQOR_Input(page);
    input->SetFormat(type, length, 0);
    if (cue && *cue)
        input->SetCueText(cue);
    form->addRow(ui_fromAnsi(label), input);
    return input;
}

std::pair<CQOR_Input*, CQOR_Input*> page_addRange(QWidget* page, QFormLayout* form, const char* label, char type,
                                                  int length) {
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both inputs belong to the row widget, which the form treats as a single field under one
    // label.
    auto* start = new CQOR_Input(row);
    auto* end = new CQOR_Input(row);
    for (CQOR_Input* input : {start, end}) {
        input->SetFormat(type, length, 0);
        layout->addWidget(input);
    }
    start->SetCueText("Start");
    end->SetCueText("End");
    form->addRow(ui_fromAnsi(label), row);
    return {start, end};
}

// The first matching row wins. An unknown code leaves the selection as it was.
void page_selectCode(CQOR_ComboBox* combo, const std::string& code) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemCode(i) == code) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

// With nothing chosen the result is an empty string, so callers that take its first character get
// the null character.
std::string page_code(CQOR_ComboBox* combo) {
    return combo->currentIndex() >= 0 ? combo->itemCode(combo->currentIndex()) : std::string();
}

std::string page_value(CQOR_Input* input) {
    // An empty input is no bound, whatever its type would read it as.
    return input->IsEmpty(0) ? std::string() : input->GetValueStr();
}
