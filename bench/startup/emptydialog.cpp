// The start-up benchmark's baseline: a Qt program that shows one empty dialog and nothing else,
// marking its first window as the suite's programs do.

#include "firstwindowmark.h"

#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    session_markFirstWindow();
    QDialog dialog;
    dialog.setWindowTitle("Empty");
    dialog.resize(400, 300);
    return dialog.exec();
}
