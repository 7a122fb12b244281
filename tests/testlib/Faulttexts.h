// The sentences a user reads under "数据库连接失败！" and the like, written out as
// the boxes show them, so that a changed or swapped sentence fails the tests.
#pragma once

#include <QString>

namespace testlib::faulttext {

inline const QString FileMissing =
    QStringLiteral("找不到数据库文件。请检查安装设置 Vuzur.ini 中的数据库路径，或从备份恢复帐簿。");
inline const QString NotADatabase = QStringLiteral("数据库文件已损坏或不是本软件的帐簿。请从备份恢复帐簿。");
inline const QString InUse =
    QStringLiteral("帐簿正由另一个程序打开（也许是另一个正在运行的本软件）。请先关闭那个程序；多人同时使用"
                   "一套帐簿需要 Firebird 数据库服务器，见 README 的“Sharing the books”一节。");
inline const QString NoPermission =
    QStringLiteral("当前用户没有读写数据库文件的权限。请让管理员给您读写该文件及其所在文件夹的权限。");
inline const QString NoRights = QStringLiteral(
    "安装设置中的数据库用户没有这项操作的权限。请检查 Vuzur.ini 中的 User，或请数据库管理员为它授权。");
inline const QString LockFolder = QStringLiteral("数据库引擎无法使用它的锁文件夹。请检查该文件夹的权限，或用"
                                                 "环境变量 FIREBIRD_LOCK 指定一个您自己的文件夹。");
inline const QString ServerSilent =
    QStringLiteral("数据库服务器没有应答。请确认服务器已经启动，安装设置中的地址和端口正确，网络畅通。");
inline const QString BadLogin =
    QStringLiteral("数据库服务器不接受这个用户名或密码。请检查安装设置 Vuzur.ini 中的 User 和 Password。");
inline const QString DiskFull = QStringLiteral("磁盘已满。请腾出磁盘空间后再试。");
inline const QString ConnectionLost = QStringLiteral("与数据库的连接已经中断。请重新启动软件。");

} // namespace testlib::faulttext
