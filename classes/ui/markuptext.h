#pragma once
// A small inline markup inside list cells: "<b>%s</b><br>%s <font color=#FF0000>(De-Activated)</font>"
// shows a bold name over a red status. Tags: b, br, em, font (color=#RRGGBB), i, p, s, strong,
// sub, sup, u; an opening tag of another name shows as text, a closing one disappears.

#include <QRect>

class QPainter;

// DrawText flags the renderer honours, with the values its callers pass.
constexpr unsigned DT_TOP = 0x0000u;
constexpr unsigned DT_LEFT = 0x0000u;
constexpr unsigned DT_CENTER = 0x0001u;
constexpr unsigned DT_RIGHT = 0x0002u;
constexpr unsigned DT_VCENTER = 0x0004u;
constexpr unsigned DT_BOTTOM = 0x0008u;
constexpr unsigned DT_WORDBREAK = 0x0010u;
constexpr unsigned DT_SINGLELINE = 0x0020u;
constexpr unsigned DT_TABSTOP = 0x0080u;
constexpr unsigned DT_CALCRECT = 0x0400u;
constexpr unsigned DT_NOPREFIX = 0x0800u;

// Lays the text (Windows-1252, length -1 up to its terminating zero) out word by word into the
// rectangle and draws it with the painter's font and pen colour, or with DT_CALCRECT only
// measures it: the rectangle's right edge becomes left + the widest line and its bottom top +
// the result + one line height. Without a rectangle the text starts at the painter's origin and
// may use the device's width. Returns the distance from the first line's top to the last
// line's top. The painter's font and pen are as before when it returns.
int DrawMarkupText(QPainter* painter, const char* text, int length, QRect* rect, unsigned format);
