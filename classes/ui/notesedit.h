#pragma once
// A multi-line edit for free notes of a fixed page shape: at most a number of lines of a given
// width. Typing past the width starts a new line by itself; Enter on the last allowed line is
// refused with a message.

#include <QPlainTextEdit>
#include <QPointer>
#include <string>

class CNotesEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kControlId = 23000;
    static constexpr int kNoWrap = -1;

    CNotesEdit();

    // A width from 300 to 314 pixels becomes 304. Resets the width to 10 characters and the
    // page to one line.
    bool Create(int x, int y, int height, int width, QWidget* parent);
    void SetMaxLineWidth(int characters) { m_maxWidth = characters; }
    void SetMaxLines(int lines) { m_maxLines = lines; }
    // Beep mode: a full line beeps and takes no more characters instead of wrapping.
    void SetBeepMode(int on) { m_beepMode = on; }
    // A window shown while the edit has the focus and hidden when it loses it.
    void SetCompanion(QWidget* companion);

    // Appends the text (Windows-1252) as a new line, the first after Clear without a line break.
    void AppendLine(const std::string& text);
    void Clear();
    // The notes, lines separated by "\r\n", in Windows-1252.
    std::string GetText() const;

    int maxLineWidth() const { return m_maxWidth; }
    int maxLines() const { return m_maxLines; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_maxWidth = 10;
    int m_companionFlag = 0;
    QPointer<QWidget> m_companion;
    int m_maxLines = 1;
    int m_firstLine = 1;
    int m_beepMode = 0;
};
