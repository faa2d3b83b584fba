#pragma once
// The group box of the time-sheet program: a frame whose title sits in a band painted in the
// session's theme colours. The box paints only its frame and band: what the parent painted
// under its interior shows through.
//
// The visual style is Qt's: a box under the classic "Windows" style counts as unthemed.

#include "themecolors.h"

#include <QFont>
#include <QWidget>
#include <string>

class QPainter;

class CThemedGroupBox : public QWidget {
    Q_OBJECT
public:
    explicit CThemedGroupBox(QWidget* parent = nullptr);
    CThemedGroupBox(const std::string& title, QWidget* parent);

    // Border in the shadow colour, band and background in the theme colours; the title black on
    // a light band and white on a dark one.
    void InitColors(int fillInterior);
    // Fills the box's rectangle on the parent's painter with the background colour; the parent
    // calls it from its own painting.
    void FillBackground(QPainter& parentPainter);

    void SetTitle(const std::string& title);
    std::string GetTitle() const;

    QColor titleColor() const { return m_titleColor; }
    QColor backgroundColor() const { return m_backColor; }
    bool themed() const { return m_themed; }
    bool bandFilled() const { return m_bandFilled; }
    int bandHeight() const { return m_bandHeight; }

    static constexpr int kTitleMargin = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUp();
    void measureTitle();

    QFont m_titleFont;
    QString m_title;
    QColor m_titleColor;
    QColor m_backColor;
    QColor m_borderColor; // invalid = not set
    ColorRef m_headerTop = kNoColor;
    ColorRef m_headerBottom = kNoColor;
    int m_bandHeight = 0;
    int m_titleWidth = -1;
    int m_titleHeight = 0;
    bool m_themed = false;
    bool m_bandFilled = false;
    bool m_fillInterior = false;
    bool m_painting = false;
};
