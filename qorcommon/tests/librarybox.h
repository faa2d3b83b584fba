#pragma once
// The library shows its own messages in real boxes: a test reads the next one shown and takes
// its default button, as Enter would.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <string>

struct LibraryBox {
    std::string caption, text;
    bool shown = false;
};

// Watches for the next message box; the returned record is filled once it was answered.
inline std::shared_ptr<LibraryBox> libraryBox_answerNext() {
    auto seen = std::make_shared<LibraryBox>();
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen->caption = box->windowTitle().toStdString();
        seen->text = box->text().toStdString();
        seen->shown = true;
        if (QPushButton* b = box->defaultButton())
            b->click();
        else
            box->accept();
        timer->deleteLater();
    });
    timer->start();
    return seen;
}
