#pragma once
// The one seam through which every message and question of the system passes. Programs with
// a window install a handler that shows a dialog; tests install a scripted one.

#include <functional>
#include <string>
#include <vector>

// Button sets and answers keep the values of the message boxes the programs were written for.
enum MsgButtons { MsgOk = 0, MsgOkCancel = 1, MsgYesNoCancel = 3, MsgYesNo = 4 };
enum MsgAnswer { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

enum MsgIcon { MsgIconNone = 0, MsgIconInformation, MsgIconWarning, MsgIconQuestion, MsgIconError };

// What a message may say beyond its buttons: an icon, the default button (its answer; 0 the
// first button) and, when captions are given, buttons of its own, answered 1, 2, ... from the left.
struct MsgOptions {
    int icon = MsgIconNone;
    int defaultAnswer = 0;
    std::vector<std::string> captions;
};

using MessageHandler = std::function<int(const std::string& text, const std::string& caption, int buttons)>;
using MessageHandlerEx =
    std::function<int(const std::string& text, const std::string& caption, int buttons, const MsgOptions& options)>;

// Shows a message or asks a question; returns the answer (MsgAnswer).
int msg_box(const std::string& text, const std::string& caption = "", int buttons = MsgOk);

// A message with options. Without a handler for options the plain handler is asked (buttons
// of its own then count as OK, answered 1).
int msg_boxEx(const std::string& text, const std::string& caption, int buttons, const MsgOptions& options);
MessageHandlerEx msg_setHandlerEx(MessageHandlerEx handler);

// Installs a handler and returns the one it replaces; an empty handler restores the default,
// which writes the text to standard error and takes the first button (OK or Yes).
MessageHandler msg_setHandler(MessageHandler handler);
