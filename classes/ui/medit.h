#pragma once
// An edit driven by a mask (editmask.h): typing overwrites, the caret jumps over literals,
// deleting puts the prompt back, the text never grows or shrinks. The control stays disabled
// until Setup succeeds; a bad mask shows its failure in the control itself.

#include "editmask.h"

#include <QLineEdit>
#include <string>

class CmEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CmEdit(QWidget* parent = nullptr);

    bool Setup(const std::string& mask, const std::string& text);
    bool SetValidChars(const std::string& mask);
    void SetMaskedText(const std::string& text);
    int FindPosition(int from, bool forward) const { return m_mask.findPosition(from, forward); }

    // The shown text, single-byte Windows-1252.
    std::string GetText() const;
    int caret() const { return m_mask.caret(); }
    bool isSetUp() const { return m_setUp; }
    bool shiftDown() const { return m_shiftDown; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void fail(const char* text);
    void typeText(const QString& text);
    void showText();
    void showCaret();
    void selection(int& begin, int& end) const;
    void moveFocus(bool forward);

    EditMask m_mask;
    bool m_setUp = false;
    bool m_shiftDown = false;
};
