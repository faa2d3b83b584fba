#pragma once
// The desktop's colours the owner-drawn controls paint with, from the widget's palette.

#include <QColor>

class QWidget;

enum class SysColor {
    ButtonFace,
    ButtonText,
    Shadow,
    DarkShadow,
    Light,
    Highlight,
    HighlightText,
    GrayText,
    Window
};

QColor ui_sysColor(SysColor which, const QWidget* widget);
