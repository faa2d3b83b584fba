#pragma once
// The message seam of a program with a window: every message and question becomes a modal
// message box over the active window.

// Installs the message boxes as the handler of the seam for the rest of the process.
void messageboxes_install();
