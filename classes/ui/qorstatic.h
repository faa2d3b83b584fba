#pragma once
// A label with its own text, hover and background colours, a hover cursor and click
// callbacks, so that it can look and act like a link. A colour of 0 means "not set" (the
// desktop's text colour, a transparent background), so pure black cannot be chosen.

#include "themecolors.h"

#include <QCursor>
#include <QLabel>
#include <functional>
#include <optional>
#include <string>

class CQOR_Static : public QLabel {
    Q_OBJECT
public:
    using ClickCallback = std::function<void()>;
    using ClickDataCallback = std::function<void(int)>;
    static constexpr ColorRef kLinkColor = 0xE14D01;
    enum { CallbackClick = 1 };

    explicit CQOR_Static(QWidget* parent = nullptr);
    CQOR_Static(const std::string& text, QWidget* parent);

    void SetBackColor(ColorRef colour);
    void SetTextColor(ColorRef colour) { m_textColor = colour; }
    void SetHoverColor(ColorRef colour) { m_hoverColor = colour; }
    void SetHoverCursor(const QCursor& cursor) { m_hoverCursor = cursor; }
    void SetClickCallback(ClickCallback fn, int kind);
    void SetClickCallbackData(ClickDataCallback fn, int data);
    void SetDoubleClickClicks(int on) { m_doubleClickClicks = on; }
    void MakeLink(ClickCallback fn);
    // The text's extent in the label's font; the label's own text (at most 500 characters)
    // when text is empty.
    QSize GetTextExtent(const std::string& text) const;
    // Resizes in place; -1 takes the text's extent + 2.
    void SizeToText(int width, int height);
    // The window text, single-byte Windows-1252; the parent is repainted under the label.
    void SetText(const std::string& text);
    std::string GetText() const;

    ColorRef textColor() const { return m_textColor; }
    ColorRef hoverColor() const { return m_hoverColor; }
    ColorRef backColor() const { return m_backColor; }
    bool hovering() const { return m_hovering; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void click();

    ColorRef m_textColor = 0;
    ColorRef m_hoverColor = 0;
    ColorRef m_backColor = 0;
    bool m_hovering = false;
    ClickCallback m_click;
    ClickDataCallback m_clickData;
    int m_callbackData = 0;
    std::optional<QCursor> m_hoverCursor;
    int m_doubleClickClicks = 0;
};
