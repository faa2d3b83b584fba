#pragma once
// A dialog's tool bar: a row of up to 30 styled buttons with their icons above the captions.
// The owner gives the bar its colour, font and parent window.

#include "buttonbarlayout.h"
#include "themecolors.h"

#include <QFont>
#include <QPointer>
#include <optional>
#include <vector>

class CStyledButton;
class QWidget;

class CButtonBar {
public:
    CButtonBar();
    ~CButtonBar();
    CButtonBar(const CButtonBar&) = delete;
    CButtonBar& operator=(const CButtonBar&) = delete;

    void SetBarColor(ColorRef colour) { m_barColor = colour; }
    void SetFont(const QFont& font) { m_font = font; }
    void SetParent(QWidget* parent) { m_parent = parent; }

    // Removes the buttons: count 0, no bar colour, no gaps.
    void Reset();
    // Null when the bar is full. The icon file is looked up among the shipped pictures.
    CStyledButton* AddButton(const char* caption, const char* tooltip, int commandId, const char* iconFile);
    void Arrange(int left, int top, int right, int bottom);

    int count() const { return static_cast<int>(m_buttons.size()); }
    CStyledButton* button(int i) const { return m_buttons[static_cast<size_t>(i)]; }

private:
    ColorRef m_barColor = kNoColor;
    std::optional<QFont> m_font;
    QWidget* m_parent = nullptr;
    std::vector<QPointer<CStyledButton>> m_buttons;
    std::vector<bool> m_gaps;
};
