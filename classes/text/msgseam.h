#pragma once
// The one seam through which every message and question of the system passes. Programs with
// a window install a handler that shows a dialog; tests install a scripted one.

#include <functional>
#include <string>
#include <vector>

// Button sets and answers keep the values of the message boxes the programs were written for.
enum MsgButtons { MsgOk = 0, MsgOkCancel = 1, MsgYesNoCancel = 3, MsgYesNo = 4 };
enum MsgAnswer { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

using MessageHandler = std::function<int(const std::string& text, const std::string& caption, int buttons)>;

// Shows a message or asks a question; returns the answer (MsgAnswer).
int msg_box(const std::string& text, const std::string& caption = "", int buttons = MsgOk);

// Installs a handler and returns the one it replaces; an empty handler restores the default,
// which writes the text to standard error and takes the first button (OK or Yes).
MessageHandler msg_setHandler(MessageHandler handler);

// A question with buttons of its own: the labels in their order and the index of the default
// one. Returns the index of the button taken; closing the box takes the default.
using ChoiceHandler = std::function<int(const std::string& text, const std::string& caption,
                                        const std::vector<std::string>& labels, int defaultButton)>;
int msg_choose(const std::string& text, const std::string& caption, const std::vector<std::string>& labels,
               int defaultButton);
// As msg_setHandler; the default handler writes the text to standard error and takes the default.
ChoiceHandler msg_setChoiceHandler(ChoiceHandler handler);
