#pragma once
// What the criteria pages share: a list of stored value and shown text, a labelled row, and
// the inputs' values as the generators take them.

#include <QFormLayout>

#include <initializer_list>
#include <string>
#include <utility>

class CQOR_ComboBox;
class CQOR_Input;
class QWidget;

CQOR_ComboBox* page_addList(QWidget* page, QFormLayout* form, const char* label,
                            std::initializer_list<std::pair<const char*, const char*>> items, const char* chosen);
// An input of the type and length, with the cue text shown while empty.
CQOR_Input* page_addInput(QWidget* page, QFormLayout* form, const char* label, char type, int length,
                          const char* cue = "");
// Two inputs on one row ("Start" and "End").
std::pair<CQOR_Input*, CQOR_Input*> page_addRange(QWidget* page, QFormLayout* form, const char* label, char type,
                                                  int length);
void page_selectCode(CQOR_ComboBox* combo, const std::string& code);
std::string page_code(CQOR_ComboBox* combo);
std::string page_value(CQOR_Input* input);
