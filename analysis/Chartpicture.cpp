#include "analysis/Chartpicture.h"

#include "vesk/Veskbase.h"

#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>

QImage ChartPicture(QChartView* view, int scale)
{
    QImage picture(view->size() * scale, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    view->render(&painter, QRectF(QPointF(0, 0), picture.size()), view->rect());
    return picture;
}

void SaveChartPicture(QChartView* view, const QString& viewName, const QString& period, QWidget* owner)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dlg保存图片"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("PNG图片(*.png)"), QStringLiteral("BMP图片(*.bmp)")});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setDirectory(vesk::SaveFolderPath(vesk::SaveFolder::Pictures));
    QString fileName =
        vesk::ChooseSaveName(&dialog, vesk::SuggestedSaveName(viewName, period, QStringLiteral("png"),
                                                              vesk::SaveFolder::Pictures));
    if (fileName.isEmpty())
        return;
    const bool bmp = QFileInfo(fileName).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    if (!bmp)
        fileName = vesk::WithSuffix(fileName, QStringLiteral("png"));
    if (!ChartPicture(view).save(fileName, bmp ? "BMP" : "PNG"))
        throw vesk::Exception(QStringLiteral("保存图片错误!\n") + QDir::toNativeSeparators(fileName));
    InfoBox(QStringLiteral("图片已保存到\n") +
                QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()),
            owner);
}
