#pragma once
// The small information icon beside a field: a click shows the field's explanation, or runs
// the click functions its owner gave it. Also the companion labels both field controls add.

#include <QIcon>
#include <QLabel>
#include <functional>
#include <string>

class CInfoIconStatic : public QLabel {
    Q_OBJECT
public:
    // The icon's picture file and its size.
    static constexpr const char* kIconFile = "resource/info.ico";
    static constexpr int kSize = 16;

    explicit CInfoIconStatic(QWidget* parent);
    void SetText(const char* title, const char* text);
    void SetClickFunction(std::function<void(int)> fn, int value);
    void SetClickFunctionEx(std::function<int(int, int)> fn, int first, int second);
    // What a click does; the result of the two-value function when there is one, else 0.
    int Click();

    const std::string& title() const { return m_title; }
    const std::string& text() const { return m_text; }
    bool hasPicture() const { return !m_icon.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QIcon m_icon;
    std::string m_title;
    std::string m_text;
    std::function<void(int)> m_click;
    std::function<int(int, int)> m_clickEx;
    int m_first = 0;
    int m_second = 0;
};

// The size of a companion label: the text's extent in the font plus 12 pixels, 20 to 300 wide;
// 24 high, or for a label above its field (x 0, y negative) the distance up, at most 24.
QSize ui_companionLabelSize(const QFont& font, const std::string& text, int x, int y);
// A shown static text with the font and the text, sized as above, child of the parent.
QLabel* ui_createCompanionLabel(QWidget* parent, const QFont& font, const std::string& text, int x, int y);
