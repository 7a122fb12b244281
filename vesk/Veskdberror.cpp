#include "vesk/Veskdberror.h"

#include <QSqlError>

namespace vesk {

DatabaseFault ClassifyDatabaseError(const QString& driverText)
{
    const auto has = [&driverText](const char* part) {
        return driverText.contains(QLatin1String(part), Qt::CaseInsensitive);
    };
    // Checked from the most particular text to the most general one: a full disk and
    // a refused lock folder also come as I/O errors.
    if (has("No space left on device") || has("Disk quota exceeded") || has("free disk space exhausted"))
        return DatabaseFault::DiskFull;
    if (has("lock files directory") || has("operating system directive access failed"))
        return DatabaseFault::LockFolder;
    if (has("already opened with engine instance") || has("\"lock\" operation"))
        return DatabaseFault::InUse;
    if (has("No such file or directory"))
        return DatabaseFault::FileMissing;
    if (has("Permission denied") || has("no permission for read-write access to database") ||
        has("Read-only file system"))
        return DatabaseFault::NoPermission;
    if (has("no permission for"))
        return DatabaseFault::NoRights;
    if (has("is not a valid database") || has("File size is less than expected") ||
        has("unsupported on-disk structure") || has("database file appears corrupt"))
        return DatabaseFault::NotADatabase;
    if (has("user name and password are not defined") || has("password are not defined"))
        return DatabaseFault::BadLogin;
    if (has("Unable to complete network request") || has("Failed to establish a connection") ||
        has("Connection refused"))
        return DatabaseFault::ServerSilent;
    if (has("Error reading data from the connection") || has("Error writing data to the connection") ||
        has("connection shutdown") || has("connection lost"))
        return DatabaseFault::ConnectionLost;
    if (has("Integer overflow") || has("numeric value is out of range"))
        return DatabaseFault::SumTooLarge;
    return DatabaseFault::Other;
}

QString DatabaseFaultSentence(DatabaseFault fault)
{
    switch (fault) {
    case DatabaseFault::FileMissing:
        return QStringLiteral(
            "找不到数据库文件。请检查安装设置 Vuzur.ini 中的数据库路径，或从备份恢复帐簿。");
    case DatabaseFault::NotADatabase:
        return QStringLiteral("数据库文件已损坏或不是本软件的帐簿。请从备份恢复帐簿。");
    case DatabaseFault::InUse:
        return QStringLiteral("帐簿正由另一个程序打开（也许是另一个正在运行的本软件）。请先关闭那个程序；"
                              "多人同时使用一套帐簿需要 Firebird 数据库服务器，见 README 的“Sharing the "
                              "books”一节。");
    case DatabaseFault::NoPermission:
        return QStringLiteral(
            "当前用户没有读写数据库文件的权限。请让管理员给您读写该文件及其所在文件夹的权限。");
    case DatabaseFault::NoRights:
        return QStringLiteral("安装设置中的数据库用户没有这项操作的权限。请检查 Vuzur.ini 中的 "
                              "User，或请数据库管理员为它授权。");
    case DatabaseFault::LockFolder:
        return QStringLiteral(
            "数据库引擎无法使用它的锁文件夹。请检查该文件夹的权限，或用环境变量 FIREBIRD_LOCK "
            "指定一个您自己的文件夹。");
    case DatabaseFault::ServerSilent:
        return QStringLiteral(
            "数据库服务器没有应答。请确认服务器已经启动，安装设置中的地址和端口正确，网络畅通。");
    case DatabaseFault::BadLogin:
        return QStringLiteral(
            "数据库服务器不接受这个用户名或密码。请检查安装设置 Vuzur.ini 中的 User 和 Password。");
    case DatabaseFault::DiskFull:
        return QStringLiteral("磁盘已满。请腾出磁盘空间后再试。");
    case DatabaseFault::ConnectionLost:
        return QStringLiteral("与数据库的连接已经中断。请重新启动软件。");
    case DatabaseFault::SumTooLarge:
        return QStringLiteral("金额的合计超出了本软件能计算的范围（一个合计最多 92,233,720,368,547,758.07）。"
                              "请缩小查询的日期范围，或检查是否录入了过大的金额。");
    case DatabaseFault::Other:
        break;
    }
    return QString();
}

QString DatabaseErrorText(const QString& sentence, const QString& driverText)
{
    QString text = sentence;
    const QString own = DatabaseFaultSentence(ClassifyDatabaseError(driverText));
    if (!own.isEmpty())
        text += QLatin1Char('\n') + own;
    if (!driverText.trimmed().isEmpty())
        text += QLatin1Char('\n') + driverText.trimmed();
    return text;
}

QString DatabaseErrorText(const QString& sentence, const QSqlError& error)
{
    return DatabaseErrorText(sentence, error.text());
}

} // namespace vesk
