#include "accounts/Accountbox.h"

#include "accounts/Accountdm.h"

#include <QSignalBlocker>

T账户选择框::T账户选择框(QWidget* parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumWidth(120);
}

void T账户选择框::Reload(bool withAll, bool withDisabled)
{
    const QList<T账户> accounts = T账户模块::List(withDisabled);
    const qint64 chosen = Account();
    const QSignalBlocker blocker(this);
    clear();
    if (withAll)
        addItem(QStringLiteral("全部账户"), qint64(0));
    for (const T账户& a : accounts)
        addItem(a.停用 ? a.名称 + QStringLiteral("（停用）") : a.名称, a.索引);
    SetAccount(chosen);
    if (currentIndex() < 0 && count() > 0)
        setCurrentIndex(0);
}

qint64 T账户选择框::Account() const
{
    return currentIndex() < 0 ? -1 : currentData().toLongLong();
}

void T账户选择框::SetAccount(qint64 account)
{
    const int index = findData(account);
    if (index >= 0)
        setCurrentIndex(index);
}
