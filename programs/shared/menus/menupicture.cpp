/*
 * Tries each folder in turn and returns a null pixmap when neither picture loads.
 */
#include "menupicture.h"

#include <string>

QPixmap launcher_loadPicture(const char* file) {
    for (const std::string prefix : {"resource/", "../../resource/"}) {
        QPixmap picture;
        if (picture.load(QString::fromStdString(prefix + file)))
            return picture;
    }
    return QPixmap();
}
