#pragma once
// Runs another program of the suite like a modal dialog of this one.

class QWidget;

// Starts the program and waits for it with the event loop running and the parent window
// disabled (hidden with hideParent 1); afterwards the answer, when one was wanted, is in
// child_replyText() (childprogram.h), empty when there is none. A program that is missing or
// fails to start is reported and counts as cancelled.
void child_launchModal(const char* programPath, QWidget* parent, int wantReply, int hideParent);
