#pragma once
// What the "Select Email Option" dialog offers for a selection: whether the documents may go
// combined in one message, the texts, and which buttons show.

#include <string>

struct EmailOptionState {
    bool combineEnabled = false, combineChecked = false;
    std::string combineText;
    bool showSend = true, showSendUsing = true, showCancel = true;
    std::string sendUsingText = "Send using...";
};

// count documents to recipient (one address or "MULTIPLE"); the mail program's name for
// "Send using...".
EmailOptionState emailoptions_state(int count, const std::string& recipient, bool payAlone, bool remoteDesktop,
                                    const std::string& mailProgram);
