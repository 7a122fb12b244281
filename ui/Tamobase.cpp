#include "ui/Tamobase.h"

#include "vesk/Veskbase.h"

#include <QLabel>
#include <QPixmap>

void LoadPicture(QLabel* image, const QString& path)
{
    try {
        QPixmap picture;
        if (picture.load(AppDirectory() + path)) {
            if (image)
                image->setPixmap(picture);
            return;
        }
    } catch (...) {
    }
    try {
        ErrorBox(QStringLiteral("读取图像错误\n") + path, vesk::MainWindow());
    } catch (...) {
    }
}
