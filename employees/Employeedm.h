// The employees' data module: typed access to the current row of "员工信息", the
// search by name and the names offered as a journal entry's handler.
#pragma once

#include "data/Basedatadm.h"

#include <QString>
#include <QStringList>

class T员工模块 : public T基本数据模块
{
    Q_OBJECT

public:
    explicit T员工模块(QObject* owner = nullptr);

    QString Get姓名();
    QString Get电话();
    QString Get住址();
    QString Get性别();
    QString Get备注();

    // Each setter checks the text (raising vesk::Exception with the check's message
    // and storing nothing), then stores it unchanged for the next AddData/UpdateData.
    void Set姓名(const QString& value); // required, at most 64 bytes
    void Set电话(const QString& value); // at most 32 bytes
    void Set住址(const QString& value); // at most 64 bytes; its messages say "地址"
    void Set性别(const QString& value); // at most 2 bytes: "男" or "女"
    void Set备注(const QString& value); // at most 64 bytes

    // Every employee whose name is LIKE %text%, by key; all for "".
    void Query姓名(const QString& text);
    // Appends every employee's name, by key, to the list without clearing it.
    void List姓名(QStringList& list);
};
