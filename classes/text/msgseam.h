#pragma once
// The one seam through which every message and question of the system passes. Programs with
// a window install a handler that shows a dialog; tests install a scripted one.

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Button sets and answers keep the values of the message boxes the programs were written for.
enum MsgButtons { MsgOk = 0, MsgOkCancel = 1, MsgYesNoCancel = 3, MsgYesNo = 4 };
enum MsgAnswer { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

// A handler is offered the answer of the default button: what Enter gives, and what a box
// closed unanswered gives.
using MessageHandler =
    std::function<int(const std::string& text, const std::string& caption, int buttons, int defaultAnswer)>;

// Shows a message or asks a question; returns the answer (MsgAnswer). defaultAnswer names the
// default button (AnswerNo for a question whose safe answer is No); 0, or an answer the button
// set does not have, makes the first button the default.
int msg_box(const std::string& text, const std::string& caption = "", int buttons = MsgOk, int defaultAnswer = 0);

// The default button msg_box offers for this set and asked default.
int msg_defaultAnswer(int buttons, int defaultAnswer);

// Installs a handler and returns the one it replaces; an empty handler restores the default,
// which writes the text to standard error and takes the default button.
MessageHandler msg_setHandler(MessageHandler handler);

// For a handler that has no use for the default button.
template <class F>
    requires std::is_invocable_r_v<int, F&, const std::string&, const std::string&, int>
MessageHandler msg_setHandler(F handler) {
    return msg_setHandler(MessageHandler(
        [h = std::move(handler)](const std::string& text, const std::string& caption, int buttons, int) mutable {
            return h(text, caption, buttons);
        }));
}

// A question with buttons of its own: the labels in their order and the index of the default
// one. Returns the index of the button taken; closing the box takes the default.
using ChoiceHandler = std::function<int(const std::string& text, const std::string& caption,
                                        const std::vector<std::string>& labels, int defaultButton)>;
int msg_choose(const std::string& text, const std::string& caption, const std::vector<std::string>& labels,
               int defaultButton);
// As msg_setHandler; the default handler writes the text to standard error and takes the default.
ChoiceHandler msg_setChoiceHandler(ChoiceHandler handler);
