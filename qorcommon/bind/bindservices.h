#pragma once
// A program binds the class library's service table (and the developer start's dialog) to the
// exports of libqorcommon.so once, at its start.

void qorcommon_bindServices();
