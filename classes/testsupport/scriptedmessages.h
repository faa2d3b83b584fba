#pragma once
// Replaces the message seam for one test: records every text and gives scripted answers.

#include "msgseam.h"

#include <deque>
#include <string>
#include <vector>

class ScriptedMessages {
public:
    struct Shown {
        std::string text;
        std::string caption;
        int buttons;
    };

    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    // Answers given in order; when they run out the first button is taken.
    void answer(int answer) { answers_.push_back(answer); }
    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<std::string> texts() const;
    void clear() { shown_.clear(); }

private:
    std::vector<Shown> shown_;
    std::deque<int> answers_;
    MessageHandler previous_;
};
