#include "messageboxes.h"

#include "ansitext.h"
#include "msgseam.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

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

int showBoxEx(const std::string& text, const std::string& caption, int buttons, const MsgOptions& options) {
    if (options.icon == MsgIconNone && options.defaultAnswer == 0 && options.captions.empty())
        return showBox(text, caption, buttons);
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Question, QMessageBox::Critical};
    const int iconIndex = options.icon >= 0 && options.icon <= MsgIconError ? options.icon : 0;
    QMessageBox box(icons[iconIndex], caption.empty() ? QApplication::applicationDisplayName() : ui_fromAnsi(caption),
                    ui_fromAnsi(text), QMessageBox::NoButton, QApplication::activeWindow());
    std::vector<std::pair<QAbstractButton*, int>> answers;
    if (!options.captions.empty()) {
        for (size_t i = 0; i < options.captions.size(); ++i)
            answers.emplace_back(box.addButton(ui_fromAnsi(options.captions[i]), QMessageBox::ActionRole),
                                 static_cast<int>(i) + 1);
    } else {
        auto add = [&](QMessageBox::StandardButton b, int answer) { answers.emplace_back(box.addButton(b), answer); };
        switch (buttons) {
        case MsgOkCancel:
            add(QMessageBox::Ok, AnswerOk), add(QMessageBox::Cancel, AnswerCancel);
            break;
        case MsgYesNoCancel:
            add(QMessageBox::Yes, AnswerYes), add(QMessageBox::No, AnswerNo), add(QMessageBox::Cancel, AnswerCancel);
            break;
        case MsgYesNo:
            add(QMessageBox::Yes, AnswerYes), add(QMessageBox::No, AnswerNo);
            break;
        default:
            add(QMessageBox::Ok, AnswerOk);
            break;
        }
    }
    for (const auto& [button, answer] : answers)
        if (answer == options.defaultAnswer)
            box.setDefaultButton(static_cast<QPushButton*>(button));
    box.exec();
    for (const auto& [button, answer] : answers)
        if (button == box.clickedButton())
            return answer;
    return options.captions.empty() ? AnswerCancel : static_cast<int>(options.captions.size());
}

} // namespace

void messageboxes_install() {
    msg_setHandler(showBox);
    msg_setHandlerEx(showBoxEx);
}
