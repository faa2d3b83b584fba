#include "scriptedmessages.h"

ScriptedMessages::ScriptedMessages() {
    previous_ = msg_setHandler([this](const std::string& text, const std::string& caption, int buttons) {
        shown_.push_back({text, caption, buttons});
        return respond(buttons, nullptr);
    });
    previousEx_ = msg_setHandlerEx(
        [this](const std::string& text, const std::string& caption, int buttons, const MsgOptions& options) {
            shown_.push_back({text, caption, buttons, options.icon, options.defaultAnswer, options.captions});
            return respond(buttons, &options);
        });
}

ScriptedMessages::~ScriptedMessages() {
    msg_setHandlerEx(previousEx_);
    msg_setHandler(previous_);
}

int ScriptedMessages::respond(int buttons, const MsgOptions* options) {
    if (!answers_.empty()) {
        int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    if (options && !options->captions.empty())
        return 1;
    return (buttons == MsgYesNo || buttons == MsgYesNoCancel) ? int(AnswerYes) : int(AnswerOk);
}

std::vector<std::string> ScriptedMessages::texts() const {
    std::vector<std::string> out;
    for (const auto& s : shown_)
        out.push_back(s.text);
    return out;
}
