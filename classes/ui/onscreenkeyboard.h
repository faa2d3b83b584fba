#pragma once
// The on-screen keyboard for touch screens.

class QWidget;

// The setting that names the desktop's on-screen keyboard program; "onboard" without it.
constexpr const char* kOnScreenKeyboardSetting = "OnScreenKeyboard";

// In a remote session (a local queue is set) both only ask the user's PC through the local queue.
// Opens the keyboard; with placeBelow and a window, below that window and at least 800 pixels
// wide (the placement is also kept in the settings group "Osk").
void osk_open(QWidget* window, int placeBelow);
// Closes the keyboard this program opened.
void osk_close();
