#pragma once
// A group box drawn as lines with its title in a gap of the frame.

#include "themecolors.h"

#include <QGroupBox>

class CFrameGroupBox : public QGroupBox {
    Q_OBJECT
public:
    // Button styles the box understands, with the values its callers pass.
    static constexpr unsigned kFlatStyle = 0x8000u;
    static constexpr unsigned kIconStyle = 0x0040u;
    static constexpr unsigned kBitmapStyle = 0x0080u;

    explicit CFrameGroupBox(QWidget* parent = nullptr);

    // The title's left edge and the frame's top line for a title of the given size: 10 pixels
    // from the left (left or no alignment), 10 from the right (right aligned) or centred; the
    // top line half the text height below the frame's top.
    QRect titleRect(const QRect& frame, int textWidth, int textHeight) const;
    // The shown title: the text with one blank before and after.
    QString titleText() const;

    int flat = 1;
    ColorRef titleColor = kNoColor; // the system's active caption colour
    ColorRef fillColor = kNoColor;  // the system's window colour
    int fill = 0;
    unsigned buttonStyle = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};
