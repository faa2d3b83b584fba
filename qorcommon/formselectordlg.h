#pragma once
// The "Form Selector" dialog: the program's forms in a drop-down list and, for a form that
// prints several copies, the number of copies.

#include "formselector.h"

#include <QDialog>

class CQOR_ComboBox;
class QComboBox;
class QLabel;

class CFormSelectorDlg : public QDialog {
    Q_OBJECT
public:
    CFormSelectorDlg(QWidget* owner, FormFile& file, int program, int showFlagged, int hideP);

    // The chosen form's letter; 0 when the list is empty.
    char letter() const { return letter_; }
    CQOR_ComboBox* forms() const { return forms_; }
    QComboBox* copies() const { return copies_; }
    QLabel* copiesLabel() const { return copiesLabel_; }
    // OK: the chosen form's values into the program's default record, then close.
    void onOk();
    void onSelectionChange();

private:
    FormFile& file_;
    int program_;
    std::vector<FormChoice> choices_;
    char letter_ = 0;
    CQOR_ComboBox* forms_;
    QComboBox* copies_;
    QLabel* copiesLabel_;
};
