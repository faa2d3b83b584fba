/*
 * Puts one question through whichever box is available and gives both paths the same outcome:
 * cancelling and an empty answer alike become nullopt, and a longer text is cut to length.
 */
#include "launcherask.h"

#include "qorservices.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

std::optional<std::string> launcher_ask(const std::string& prompt, const std::string& caption, char type,
                                        int length, bool hidden) {
    if (const auto ask = qor_services().questionBox) {
        const char* answer = ask(prompt.c_str(), caption.c_str(), type, length, hidden ? 0x10 : 0, 0);
        if (!answer || !*answer)
            return std::nullopt;
        return std::string(answer).substr(0, static_cast<std::size_t>(length));
    }
    bool ok = false;
    // type has no effect here; only the bound question box receives it.
    const QString text = QInputDialog::getText(QApplication::activeWindow(), QString::fromStdString(caption),
                                               QString::fromStdString(prompt),
                                               hidden ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    if (!ok || text.isEmpty())
        return std::nullopt;
    // Here length counts UTF-16 units, in the branch above bytes.
    return text.left(length).toStdString();
}
