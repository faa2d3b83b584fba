/*
 * Passes each message or question to one of two replaceable function objects, one for standard
 * button sets and one for questions with labels of their own. Both start out as handlers that
 * write to standard error and take the default. msg_box settles the default answer before the
 * call, so a handler is offered only an answer its button set has.
 */
#include "msgseam.h"

#include <cstdio>
#include <utility>

namespace {

int defaultHandler(const std::string& text, const std::string& caption, int, int defaultAnswer) {
    if (caption.empty())
        std::fprintf(stderr, "%s\n", text.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return defaultAnswer;
}

// Owned by the seam: the handler the running program installed.
MessageHandler& currentHandler() {
    // Built on first use, so a message sent while other files' globals are still being constructed
    // finds a handler.
    static MessageHandler handler = defaultHandler;
    return handler;
}

int defaultChoice(const std::string& text, const std::string& caption, const std::vector<std::string>&,
                  int defaultButton) {
    // Calls defaultHandler directly, so an installed message handler does not see this question;
    // the labels are not printed.
    defaultHandler(text, caption, MsgOk, AnswerOk);
    return defaultButton;
}

// Owned by the seam: the handler of the questions with buttons of their own.
ChoiceHandler& currentChoiceHandler() {
    static ChoiceHandler handler = defaultChoice;
    return handler;
}

} // namespace

// An answer outside the set falls to the first button: MsgYesNo with AnswerCancel (2) gives
// AnswerYes (6).
int msg_defaultAnswer(int buttons, int defaultAnswer) {
    switch (buttons) {
    case MsgOkCancel:
        return defaultAnswer == AnswerCancel ? AnswerCancel : AnswerOk;
    case MsgYesNo:
        return defaultAnswer == AnswerNo ? AnswerNo : AnswerYes;
    case MsgYesNoCancel:
        return (defaultAnswer == AnswerNo || defaultAnswer == AnswerCancel) ? defaultAnswer : AnswerYes;
    default:
        return AnswerOk;
    }
}

int msg_box(const std::string& text, const std::string& caption, int buttons, int defaultAnswer) {
    return currentHandler()(text, caption, buttons, msg_defaultAnswer(buttons, defaultAnswer));
}

MessageHandler msg_setHandler(MessageHandler handler) {
    MessageHandler previous = std::move(currentHandler());
    // An empty std::function throws when called, so the default takes its place here.
    currentHandler() = handler ? std::move(handler) : MessageHandler(defaultHandler);
    return previous;
}

int msg_choose(const std::string& text, const std::string& caption, const std::vector<std::string>& labels,
               int defaultButton) {
    return currentChoiceHandler()(text, caption, labels, defaultButton);
}

ChoiceHandler msg_setChoiceHandler(ChoiceHandler handler) {
    ChoiceHandler previous = std::move(currentChoiceHandler());
    currentChoiceHandler() = handler ? std::move(handler) : ChoiceHandler(defaultChoice);
    return previous;
}
