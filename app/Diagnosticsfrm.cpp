#include "app/Diagnosticsfrm.h"

#include "app/Tamosystem.h"
#include "data/Lockfolder.h"
#include "data/Schemaupgrade.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdiagnostics.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QVBoxLayout>

QString DiagnosticsText(const TInstallSettings& settings, const QString& connectionName)
{
    const TInstallSettings::Target target = settings.DatabaseTarget();
    QString books = QDir::toNativeSeparators(target.path);
    if (!target.host.isEmpty())
        books = target.host + (target.port > 0 ? QStringLiteral("/%1").arg(target.port) : QString()) +
                QLatin1Char(':') + target.path;
    QString version = QStringLiteral("（未打开）");
    if (!connectionName.isEmpty() && QSqlDatabase::database(connectionName, false).isOpen()) {
        try {
            const TSchemaUpgrade upgrade(connectionName);
            version = QStringLiteral("第%1版（本程序：第%2版）")
                          .arg(upgrade.DatabaseVersion())
                          .arg(NewestSchemaVersion());
        } catch (const vesk::Exception& e) {
            version = QStringLiteral("无法读取：") + e.Message();
        }
    }
    const QString lock = qEnvironmentVariable("FIREBIRD_LOCK");
    const QString log = vesk::DiagnosticsLogFile();
    return QStringList{QStringLiteral("程序版本：") + AppNameVersion,
                       QStringLiteral("Qt 版本：") + QString::fromLatin1(qVersion()),
                       QStringLiteral("帐簿：") + books,
                       QStringLiteral("帐簿版本：") + version,
                       QStringLiteral("锁文件夹：") + (lock.isEmpty()
                                                           ? QStringLiteral("（数据库引擎的默认文件夹）")
                                                           : QDir::toNativeSeparators(lock)),
                       QStringLiteral("诊断日志：") +
                           (log.isEmpty() ? QStringLiteral("（未记录）") : QDir::toNativeSeparators(log))}
        .join(QLatin1Char('\n'));
}

T诊断信息窗口::T诊断信息窗口(QWidget* owner, const TInstallSettings& settings, const QString& connectionName)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("T诊断信息窗口"));
    setWindowTitle(QStringLiteral("诊断信息"));
    mem信息 = new QPlainTextEdit(this);
    mem信息->setObjectName(QStringLiteral("mem信息"));
    mem信息->setReadOnly(true);
    mem信息->setPlainText(DiagnosticsText(settings, connectionName));
    mem信息->setMinimumSize(560, 160);
    btn复制 = new QPushButton(QStringLiteral("复制"), this);
    btn复制->setObjectName(QStringLiteral("btn复制"));
    btn关闭 = new QPushButton(QStringLiteral("关闭"), this);
    btn关闭->setObjectName(QStringLiteral("btn关闭"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn复制);
    buttons->addWidget(btn关闭);
    auto* column = new QVBoxLayout(this);
    column->addWidget(mem信息, 1);
    column->addLayout(buttons);
    connect(btn复制, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(mem信息->toPlainText()); });
    connect(btn关闭, &QPushButton::clicked, this, &QDialog::accept);
}
