/*
 * Looks each system colour up as a role of a Qt palette, taking the widget's own palette, or the
 * application's when no widget is passed.
 */
#include "syscolors.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace {

QColor pick(SysColor which, const QPalette& palette) {
    switch (which) {
    case SysColor::ButtonFace:
        return palette.color(QPalette::Active, QPalette::Button);
    case SysColor::ButtonText:
        return palette.color(QPalette::Active, QPalette::ButtonText);
    case SysColor::Shadow:
        return palette.color(QPalette::Active, QPalette::Dark);
    case SysColor::DarkShadow:
        return palette.color(QPalette::Active, QPalette::Shadow);
    case SysColor::Light:
        return palette.color(QPalette::Active, QPalette::Light);
    case SysColor::Highlight:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case SysColor::HighlightText:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    // The one colour from the Disabled group; the others come from Active, so they stay the same
    // when the window loses the focus.
    case SysColor::GrayText:
        return palette.color(QPalette::Disabled, QPalette::Text);
    case SysColor::Window:
        return palette.color(QPalette::Active, QPalette::Base);
    }
    // Reached only for a value outside the enumeration; rgb() in the caller turns this invalid
    // colour into opaque black.
    return {};
}

} // namespace

QColor ui_sysColor(SysColor which, const QWidget* widget) {
    // Eight bits a channel, as the colours are drawn and compared.
    return QColor(pick(which, widget ? widget->palette() : QApplication::palette()).rgb());
}
