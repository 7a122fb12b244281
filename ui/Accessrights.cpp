#include "ui/Accessrights.h"

#include "vesk/Veskbase.h"

#include <utility>

namespace {

TRightsProvider& provider()
{
    static TRightsProvider p;
    return p;
}

} // namespace

TRightsProvider SetRightsProvider(TRightsProvider p)
{
    return std::exchange(provider(), std::move(p));
}

bool HasRight(TRight right)
{
    const TRightsProvider& p = provider();
    return p && p(right);
}

QString RefusalMessage(TRight right)
{
    switch (right) {
    case TRight::Browse:
        return QStringLiteral("没有浏览数据的权限!");
    case TRight::Add:
        return QStringLiteral("没有添加数据的权限!");
    case TRight::Edit:
        return QStringLiteral("没有修改数据的权限!");
    case TRight::Delete:
        return QStringLiteral("没有删除数据的权限!");
    case TRight::Admin:
        return QStringLiteral("只有管理员才能进行此操作!");
    }
    return QString();
}

bool CheckRight(TRight right, QWidget* owner)
{
    if (HasRight(right))
        return true;
    InfoBox(RefusalMessage(right), owner);
    return false;
}

bool HasAdminRight()
{
    return HasRight(TRight::Admin);
}

bool CheckAdminRight(QWidget* owner)
{
    return CheckRight(TRight::Admin, owner);
}
