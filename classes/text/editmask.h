#pragma once
// The positions of a masked edit and what typing, deleting and moving do to them. Every
// character position is either a fixed literal or an input position with its own set of valid
// characters; empty input positions show the prompt. The text never grows or shrinks.
//
// Mask language: a character outside brackets is a literal position; a bracketed set is one
// input position. Inside a set x-y adds the characters x to y, '\' escapes the next character
// ("\-" adds '-', "\\" adds '\'), a '[' is ignored, and a '-' with nothing before it is an error.

#include <string>
#include <vector>

class EditMask {
public:
    static constexpr int kMaxPositions = 256;
    static constexpr char kPrompt = '_';

    struct Position {
        std::string chars; // the literal, or the valid characters of an input position
        bool literal = false;
    };

    // True when every ']' closes a '[', no '[' opens inside a set and none is left open.
    static bool bracketsBalanced(const std::string& mask);
    // Replaces the positions by those of the mask; false (and no positions) when a set begins
    // with an unescaped '-', is never closed, or there are more than kMaxPositions.
    bool parse(const std::string& mask);
    void clear();

    // Each literal position shows its character; each input position takes the next character
    // of the text, or the prompt when that character is not valid there (it is used up either
    // way) or the text has run out.
    void setMaskedText(const std::string& text);

    // The first input position at or after from (forward) or at or before it; -1 when none.
    int findPosition(int from, bool forward) const;
    // Just behind the last input position (0 without input positions).
    int behindLast() const;

    // Editing. begin and end give the selection ([begin, end), empty when equal).
    void typeChar(char c, int selBegin, int selEnd);
    void backspace();
    void deleteKey(int selBegin, int selEnd);
    void home() { caret_ = first(); }
    void end() { caret_ = behindLast(); }
    void left();
    void right();
    void setCaret(int caret) { caret_ = caret; }

    const std::string& text() const { return text_; }
    int count() const { return static_cast<int>(positions_.size()); }
    int caret() const { return caret_; }
    const std::vector<Position>& positions() const { return positions_; }
    int first() const;

private:
    // Literals keep their character, input positions get the prompt; the caret goes to the
    // first input position from begin.
    void resetRange(int begin, int end);

    std::vector<Position> positions_;
    std::string text_;
    int caret_ = 0;
};
