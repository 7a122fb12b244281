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
    return !p || p(right);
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

bool HasEveryRight()
{
    for (TRight right : {TRight::Browse, TRight::Add, TRight::Edit, TRight::Delete})
        if (!HasRight(right))
            return false;
    return true;
}

bool CheckEveryRight(QWidget* owner)
{
    if (HasEveryRight())
        return true;
    InfoBox(QStringLiteral("只有拥有全部权限的用户才能进行此操作!"), owner);
    return false;
}
