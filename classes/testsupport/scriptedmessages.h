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
        int buttons; // -1 for a question with buttons of its own
        std::vector<std::string> labels = {};
        int defaultButton = 0; // the default's answer (MsgAnswer), or its index for buttons of its own
    };

    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    // Answers given in order (for a question with buttons of its own, the button's index); when
    // they run out a Yes/No question takes its default button, as Enter would, and a question
    // with buttons of its own its first one.
    void answer(int answer) { answers_.push_back(answer); }
    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<std::string> texts() const;
    void clear() { shown_.clear(); }

private:
    std::vector<Shown> shown_;
    std::deque<int> answers_;
    MessageHandler previous_;
    ChoiceHandler previousChoice_;
};
