/*
 * Lets the user pick one of a program's forms and, where the form gives a copy count, the number
 * of copies. The rows come from formpick_choices, and each selection change updates the letter and
 * the copies list. OK writes the chosen form and copies into the defaults of the program's section
 * in the caller's file, so that file must outlive the dialog.
 */
#include "formselectordlg.h"

#include "combobox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CFormSelectorDlg::CFormSelectorDlg(QWidget* owner, FormFile& file, int program, int showFlagged, int hideP)
    : QDialog(owner), file_(file), program_(program),
      choices_(formpick_choices(file, program, showFlagged, hideP)),
      forms_(new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList)), copies_(new QComboBox(this)),
      copiesLabel_(new QLabel(QStringLiteral("Copies"), this)) {
    setWindowTitle(QStringLiteral("Form Selector"));
    setFont(QFont(QStringLiteral("Arial"), 8));
    forms_->setObjectName(QStringLiteral("5001"));
    copies_->setObjectName(QStringLiteral("5042"));
    copiesLabel_->setObjectName(QStringLiteral("5041"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Form"), this), 0, 0);
    layout->addWidget(forms_, 0, 1);
    layout->addWidget(copiesLabel_, 1, 0);
    layout->addWidget(copies_, 1, 1);
    layout->addWidget(ok, 2, 1, Qt::AlignRight);

    for (const char* n : {"1", "2", "3"})
        copies_->addItem(QString::fromLatin1(n));
    copies_->setCurrentIndex(0);
    // Rows are added in the order of choices_, so a row number also indexes that vector.
    for (const FormChoice& choice : choices_)
        forms_->addItem(QString::fromLatin1(choice.name.c_str()), choice.listed);
    forms_->setCurrentIndex(choices_.empty() ? -1 : 0);
    // The signal is connected after the filling, so this call sets the letter and the copies list
    // for the first row.
    onSelectionChange();
    connect(forms_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { onSelectionChange(); });
    connect(ok, &QPushButton::clicked, this, [this] { onOk(); });
}

void CFormSelectorDlg::onSelectionChange() {
    copiesLabel_->hide();
    copies_->hide();
    int index = forms_->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= choices_.size()) {
        letter_ = 0;
        return;
    }
    const FormChoice& choice = choices_[static_cast<std::size_t>(index)];
    letter_ = choice.letter;
    const FormListed& listed = file_.programs[static_cast<std::size_t>(program_)].forms[static_cast<std::size_t>(choice.listed)];
    if (listed.detail.copiesGiven) {
        copiesLabel_->show();
        copies_->show();
        // The list holds 1 to 3; for another count findText gives -1, which as an index would
        // clear the selection.
        int at = copies_->findText(QString::number(listed.detail.copies));
        if (at >= 0)
            copies_->setCurrentIndex(at);
    }
}

void CFormSelectorDlg::onOk() {
    // The number the user chose in the copies list stays chosen.
    const int chosenCopies = copies_->currentIndex();
    // This call sets the copies list back to the form's own count, hence the saved index around
    // it.
    onSelectionChange();
    if (!copies_->isHidden())
        copies_->setCurrentIndex(chosenCopies);
    int index = forms_->currentIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < choices_.size()) {
        FormProgramSection& section = file_.programs[static_cast<std::size_t>(program_)];
        const FormListed& listed = section.forms[static_cast<std::size_t>(choices_[static_cast<std::size_t>(index)].listed)];
        if (const FormListEntry* form = formpick_findForm(file_, listed.id)) {
            // Must come before the copies are set, as it writes the form's own count. With 2 in
            // the file and 3 chosen, the record gets 2 here and then 3.
            formpick_complete(section.defaults, listed, *form);
            if (listed.detail.copiesGiven)
                section.defaults.copies = copies_->currentText().toInt();
        }
    }
    accept();
}
