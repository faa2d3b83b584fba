#pragma once
// Texts of the files and records are single-byte Windows-1252; the widgets speak Unicode.
// These are the one conversion at that edge.

#include <QString>
#include <string>

QString ui_fromAnsi(const std::string& text);
// Characters outside Windows-1252 become '?'.
std::string ui_toAnsi(const QString& text);
