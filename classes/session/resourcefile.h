#pragma once
// Pictures and templates are files shipped beside the programs, not compiled in.

#include <string>

// "resource/<name>" below the current folder, or "../../resource/<name>" when that file does
// not exist.
std::string res_findFile(const std::string& name);

// The client's logo: the first existing file of "<Windows base>/logo.bmp.<inventory
// client>", "<Windows base>/logo.bmp", "resource/logo.bmp", "resource/qorlogo.bmp"; empty
// when there is none.
std::string res_logoFile();
