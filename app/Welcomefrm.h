// The splash window shown while the program starts.
#pragma once

#include <QLabel>
#include <QWidget>

class TWelcomeForm : public QWidget
{
    Q_OBJECT

public:
    // Starts the update checker when it lies in appDirectory.
    explicit TWelcomeForm(QWidget* parent = nullptr, const QString& appDirectory = QString());

    QLabel* imgWelcomeImage;
    QLabel* lblBooting;
    QLabel* lblAppName;
};

// The update checker's file name beside the program.
QString UpdaterFileName();
