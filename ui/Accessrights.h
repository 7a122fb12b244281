// The four rights of the logged-in user, checked where the user acts: opening a
// view, adding, changing and deleting rows.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Admin: user administration, the change log, the book's settings and restore.
enum class TRight { Browse, Add, Edit, Delete, Admin };

// Answers whether the current user holds a right. With no provider installed nobody is
// logged in, and no right is held.
using TRightsProvider = std::function<bool(TRight right)>;

// Installs a provider; an empty one refuses everything again. Returns the previous one.
TRightsProvider SetRightsProvider(TRightsProvider provider);

bool HasRight(TRight right);

// "没有浏览数据的权限!", "没有添加数据的权限!", "没有修改数据的权限!", "没有删除数据的权限!"
QString RefusalMessage(TRight right);

// True when the right is held; otherwise shows the refusal in an information box
// owned by owner and returns false. Callers then change nothing.
bool CheckRight(TRight right, QWidget* owner);

// Installs a provider for the lifetime of the object and puts the previous one back.
class TRightsOverride
{
public:
    explicit TRightsOverride(TRightsProvider provider) : m_previous(SetRightsProvider(std::move(provider))) {}
    ~TRightsOverride() { SetRightsProvider(std::move(m_previous)); }
    TRightsOverride(const TRightsOverride&) = delete;
    TRightsOverride& operator=(const TRightsOverride&) = delete;

private:
    TRightsProvider m_previous;
};

// The book's own settings (opening balance, month close), restore, the users and the
// change log are for an administrator.
bool HasAdminRight();
// Shows "只有管理员才能进行此操作!" when the right is missing.
bool CheckAdminRight(QWidget* owner);
