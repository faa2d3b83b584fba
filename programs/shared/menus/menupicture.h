#pragma once
// The menus' pictures, looked for under "resource/" and then "../../resource/".

#include <QPixmap>

QPixmap launcher_loadPicture(const char* file);
