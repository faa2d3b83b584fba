#pragma once
// Replaces the file dialogs for one test: records every dialog asked for and gives scripted
// paths; an empty answer, or none left, is a cancel.

#include "filedialogseam.h"

#include <deque>
#include <string>
#include <vector>

class ScriptedFileDialogs {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs();
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    void answer(const std::string& path) { answers_.push_back(path); }
    const std::vector<FileDialogAsk>& asked() const { return asked_; }
    void clear() { asked_.clear(); }

private:
    std::vector<FileDialogAsk> asked_;
    std::deque<std::string> answers_;
    FileDialogHandler previous_;
};
