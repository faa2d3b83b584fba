/*
 * Turns the message seam's questions into modal QMessageBox dialogs and their results back into
 * the seam's answers. messageboxes_install registers showBox for the fixed button sets and
 * showChoice for buttons with free labels. A QApplication must exist by the time a message is
 * raised.
 */
#include "messageboxes.h"

#include "ansitext.h"
#include "msgseam.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// An answer without a case of its own becomes Ok.
QMessageBox::StandardButton standardButton(int answer) {
    switch (answer) {
    case AnswerCancel:
        return QMessageBox::Cancel;
    case AnswerYes:
        return QMessageBox::Yes;
    case AnswerNo:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

int showBox(const std::string& text, const std::string& caption, int buttons, int defaultAnswer) {
    // These values stay for a button set not listed below: a plain notice with Ok alone.
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (buttons) {
    case MsgOkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        icon = QMessageBox::Question;
        break;
    case MsgYesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        icon = QMessageBox::Question;
        break;
    case MsgYesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        icon = QMessageBox::Question;
        break;
    default:
        break;
    }
    QMessageBox box(icon, caption.empty() ? QApplication::applicationDisplayName() : ui_fromAnsi(caption),
                    ui_fromAnsi(text), set, QApplication::activeWindow());
    box.setDefaultButton(standardButton(defaultAnswer));
    // Escape counts as Cancel where there is such a button, as No in a Yes/No box and as Ok when
    // Ok stands alone.
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return AnswerCancel;
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    default:
        return AnswerOk;
    }
}

// Returns the index of the chosen label, so the labels' order is the meaning of the result.
int showChoice(const std::string& text, const std::string& caption, const std::vector<std::string>& labels,
               int defaultButton) {
    QMessageBox box(QMessageBox::Question,
                    caption.empty() ? QApplication::applicationDisplayName() : ui_fromAnsi(caption),
                    ui_fromAnsi(text), QMessageBox::NoButton, QApplication::activeWindow());
    std::vector<QPushButton*> buttons;
    for (const std::string& label : labels)
        buttons.push_back(box.addButton(ui_fromAnsi(label), QMessageBox::ActionRole));
    // An index outside the labels sets neither button. Otherwise Escape gives the same answer as
    // Enter on the untouched box.
    if (defaultButton >= 0 && static_cast<size_t>(defaultButton) < buttons.size()) {
        box.setDefaultButton(buttons[static_cast<size_t>(defaultButton)]);
        box.setEscapeButton(buttons[static_cast<size_t>(defaultButton)]);
    }
    // The result of exec() does not identify custom buttons, so the clicked one is looked up by
    // its pointer, which is valid while the box lives.
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    return defaultButton;
}

} // namespace

void messageboxes_install() {
    msg_setHandler(showBox);
    msg_setChoiceHandler(showChoice);
}
