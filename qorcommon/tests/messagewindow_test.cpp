#include "messagewindowdlg.h"
#include "qorcommon.h"
#include <gtest/gtest.h>
TEST(MessageWindow, Placeholder) { _messagewindow_settext("x"); _messagewindow_settext(""); }
