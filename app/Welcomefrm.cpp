#include "app/Welcomefrm.h"

#include "app/Tamosystem.h"
#include "ui/Tamobase.h"
#include "vesk/Veskbase.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

QString UpdaterFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Freshen.exe");
#else
    return QStringLiteral("Freshen");
#endif
}

TWelcomeForm::TWelcomeForm(QWidget* parent, const QString& appDirectory)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      imgWelcomeImage(new QLabel(this)), lblBooting(new QLabel(this)), lblAppName(new QLabel(this))
{
    const QString dir = appDirectory.isEmpty() ? AppDirectory() : appDirectory;
    setObjectName(QStringLiteral("WelcomeForm"));
    setFixedSize(400, 320);
    setCursor(Qt::WaitCursor);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setStyleSheet(QStringLiteral("TWelcomeForm { background: #2a6f95; }"));

    imgWelcomeImage->setObjectName(QStringLiteral("imgWelcomeImage"));
    imgWelcomeImage->setGeometry(0, 0, 400, 320);
    imgWelcomeImage->setScaledContents(true);
    LoadPicture(imgWelcomeImage, QStringLiteral("Res/welcome.jpg"));

    QFont font = this->font();
    font.setPixelSize(14);
    lblBooting->setObjectName(QStringLiteral("lblBooting"));
    lblBooting->setText(QStringLiteral("正在启动，请稍候"));
    lblBooting->setFont(font);
    lblBooting->setGeometry(24, 24, 352, 24);

    QFont big = font;
    big.setPixelSize(22);
    big.setBold(true);
    lblAppName->setObjectName(QStringLiteral("lblAppName"));
    lblAppName->setText(AppNameVersion);
    lblAppName->setFont(big);
    lblAppName->setGeometry(24, 52, 352, 34);
    for (QLabel* label : {lblBooting, lblAppName}) {
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    }

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    const QString updater = dir + UpdaterFileName();
    if (QFileInfo(updater).isFile())
        StartProgram(updater, QStringLiteral("0"), dir);
}
