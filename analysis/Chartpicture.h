// A chart of a report saved as a picture the user names: PNG, or BMP when asked.
#pragma once

#include <QImage>
#include <QString>

class QChartView;
class QWidget;

// The chart as drawn, at scale times its shown size, on white.
QImage ChartPicture(QChartView* view, int scale = 1);
// Asks for the file (in the pictures folder, suggested as view and period), saves
// and says where; raises vesk::Exception when the file cannot be written.
void SaveChartPicture(QChartView* view, const QString& viewName, const QString& period, QWidget* owner);
