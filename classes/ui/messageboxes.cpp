#include "messageboxes.h"

#include "ansitext.h"
#include "msgseam.h"

#include <QApplication>
#include <QMessageBox>

namespace {

int showBox(const std::string& text, const std::string& caption, int buttons) {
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

} // namespace

void messageboxes_install() {
    msg_setHandler(showBox);
}
