/*
 * Installs one handler for plain messages and one for questions with their own button labels, both
 * recording into the same list. They also draw on a single answer queue, so answers must be queued
 * in the order the questions appear, whichever kind they are. The destructor puts both earlier
 * handlers back, as the lambdas hold this object.
 */
#include "scriptedmessages.h"

ScriptedMessages::ScriptedMessages() {
    previous_ = msg_setHandler(MessageHandler(
        [this](const std::string& text, const std::string& caption, int buttons, int defaultAnswer) {
            shown_.push_back({text, caption, buttons, {}, defaultAnswer});
            if (!answers_.empty()) {
                int a = answers_.front();
                answers_.pop_front();
                return a;
            }
            return defaultAnswer;
        }));
    previousChoice_ = msg_setChoiceHandler([this](const std::string& text, const std::string& caption,
                                                  const std::vector<std::string>& labels, int defaultButton) {
        shown_.push_back({text, caption, -1, labels, defaultButton});
        if (!answers_.empty()) {
            int a = answers_.front();
            answers_.pop_front();
            return a;
        }
        return 0;
    });
}

ScriptedMessages::~ScriptedMessages() {
    msg_setHandler(previous_);
    msg_setChoiceHandler(previousChoice_);
}

// Returns copies, which stay valid after clear().
std::vector<std::string> ScriptedMessages::texts() const {
    std::vector<std::string> out;
    for (const auto& s : shown_)
        out.push_back(s.text);
    return out;
}
