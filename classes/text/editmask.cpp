/*
 * Turns a mask into a row of positions and applies keystrokes to a text of the same length. parse
 * builds positions_ and text_ together and later edits only overwrite characters, so one index
 * serves both. Deleting therefore puts the prompt back instead of pulling later characters in. The
 * editing keys find the next caret place through findPosition, which skips the literals.
 */
#include "editmask.h"

#include <algorithm>

// An escaped bracket counts like any other here, so "[\]]" gives false.
bool EditMask::bracketsBalanced(const std::string& mask) {
    bool open = false;
    for (char c : mask) {
        if (c == '[') {
            if (open)
                return false;
            open = true;
        } else if (c == ']') {
            if (!open)
                return false;
            open = false;
        }
    }
    return !open;
}

void EditMask::clear() {
    positions_.clear();
    text_.clear();
    caret_ = 0;
}

bool EditMask::parse(const std::string& mask) {
    // Clearing first means that a mask that fails leaves no positions; the new ones gather in
    // parsed and are moved in only once the whole mask has been read.
    clear();
    std::vector<Position> parsed;
    size_t i = 0;
    const size_t n = mask.size();
    while (i < n) {
        if (static_cast<int>(parsed.size()) >= kMaxPositions)
            return false;
        if (mask[i] != '[') {
            parsed.push_back({std::string(1, mask[i]), true});
            ++i;
            continue;
        }
        ++i;
        Position set;
        bool closed = false;
        bool havePrevious = false;
        unsigned char previous = 0;
        // Reads one character of the set, taking an escape into account.
        auto readOne = [&](unsigned char& out) {
            if (mask[i] == '\\' && i + 1 < n) {
                out = static_cast<unsigned char>(mask[i + 1]);
                i += 2;
            } else {
                out = static_cast<unsigned char>(mask[i]);
                ++i;
            }
        };
        while (i < n) {
            char c = mask[i];
            if (c == ']') {
                closed = true;
                ++i;
                break;
            }
            if (c == '[') {
                ++i;
                continue;
            }
            if (c == '-') {
                // A range needs a character before it and one after it.
                if (!havePrevious || i + 1 >= n || mask[i + 1] == ']')
                    return false;
                ++i;
                unsigned char last = 0;
                readOne(last);
                // The start was taken as a character of its own; a backward range adds nothing.
                if (last < previous && !set.chars.empty())
                    set.chars.pop_back();
                // The start is already in the set, so "0-9" adds '1' to '9' here. ch is an int
                // because an unsigned char could never exceed a last of 255 and the loop would not
                // end.
                for (int ch = previous + 1; ch <= last; ++ch)
                    set.chars.push_back(static_cast<char>(ch));
                // The end of one range can start the next: "a-c-e" gives a to e.
                previous = last;
                continue;
            }
            unsigned char one = 0;
            readOne(one);
            set.chars.push_back(static_cast<char>(one));
            previous = one;
            havePrevious = true;
        }
        if (!closed)
            return false;
        parsed.push_back(std::move(set));
    }
    positions_ = std::move(parsed);
    text_.assign(positions_.size(), kPrompt);
    for (size_t p = 0; p < positions_.size(); ++p)
        if (positions_[p].literal)
            text_[p] = positions_[p].chars[0];
    caret_ = first();
    return true;
}

// Only input positions use up text: with the mask "[0-9][0-9]/[0-9]", "123" shows "12/3", but
// "12/3" shows "12/_" because the '/' is spent on the third input position. The caret is not
// moved.
void EditMask::setMaskedText(const std::string& text) {
    text_.assign(positions_.size(), kPrompt);
    size_t next = 0;
    for (size_t p = 0; p < positions_.size(); ++p) {
        const Position& pos = positions_[p];
        if (pos.literal) {
            text_[p] = pos.chars[0];
            continue;
        }
        if (next < text.size()) {
            char c = text[next++];
            if (pos.chars.find(c) != std::string::npos)
                text_[p] = c;
        }
    }
}

int EditMask::findPosition(int from, bool forward) const {
    const int n = count();
    if (forward) {
        for (int p = std::max(from, 0); p < n; ++p)
            if (!positions_[p].literal)
                return p;
    } else {
        for (int p = std::min(from, n - 1); p >= 0; --p)
            if (!positions_[p].literal)
                return p;
    }
    return -1;
}

int EditMask::first() const {
    int p = findPosition(0, true);
    return p < 0 ? 0 : p;
}

int EditMask::behindLast() const {
    int p = findPosition(count() - 1, false);
    return p < 0 ? 0 : p + 1;
}

void EditMask::resetRange(int begin, int end) {
    begin = std::max(begin, 0);
    end = std::min(end, count());
    for (int p = begin; p < end; ++p)
        text_[p] = positions_[p].literal ? positions_[p].chars[0] : kPrompt;
    int p = findPosition(begin, true);
    caret_ = p < 0 ? begin : p;
}

// A selection is cleared before the character is checked, so a refused character still empties it.
// On a literal only its own character is accepted, which leaves the text as it is and moves the
// caret on.
void EditMask::typeChar(char c, int selBegin, int selEnd) {
    if (selEnd > selBegin)
        resetRange(selBegin, selEnd);
    if (caret_ < 0 || caret_ >= count())
        return;
    if (positions_[caret_].chars.find(c) == std::string::npos)
        return;
    text_[caret_] = c;
    int p = findPosition(caret_ + 1, true);
    caret_ = p < 0 ? caret_ + 1 : p;
}

// Searches back over literals: with "12/_" and the caret at 3, the '2' at index 1 is cleared and
// the caret lands there.
void EditMask::backspace() {
    if (caret_ <= 0)
        return;
    int p = findPosition(caret_ - 1, false);
    if (p < 0)
        return;
    text_[p] = kPrompt;
    caret_ = p;
}

// Without a selection the caret moves on to the next input position, so repeated presses clear one
// position after another.
void EditMask::deleteKey(int selBegin, int selEnd) {
    if (selEnd > selBegin) {
        resetRange(selBegin, selEnd);
        return;
    }
    if (caret_ < 0 || caret_ >= behindLast())
        return;
    // A caret placed on a literal by the mouse keeps the literal.
    if (!positions_[caret_].literal)
        text_[caret_] = kPrompt;
    int p = findPosition(caret_ + 1, true);
    caret_ = p < 0 ? caret_ + 1 : p;
}

void EditMask::left() {
    int p = findPosition(caret_ - 1, false);
    if (p >= 0 && caret_ > 0)
        caret_ = p;
}

void EditMask::right() {
    int p = findPosition(caret_ + 1, true);
    // With no input position ahead the caret goes just behind the last one, even if it stood
    // further right among trailing literals.
    caret_ = p < 0 ? behindLast() : p;
}
