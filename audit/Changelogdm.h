// The change log's data module: the log's rows of a period, filtered by user, table
// and action, newest first. Read only: the log takes no change.
#pragma once

#include "vesk/Veskdataset.h"

#include <QDate>
#include <QObject>
#include <QStringList>

struct TLogFilter
{
    QDate from, to; // both days included
    QString user;   // empty: every user
    QString table;  // empty: every table
    QString action; // empty: every action
};

class T操作日志模块 : public QObject
{
    Q_OBJECT

public:
    explicit T操作日志模块(QObject* owner = nullptr);

    vesk::TVeskDataSet* ds数据;

    // The statement of a filter; every value typed or chosen is a quoted literal.
    // The listing's statement; its values, bound in order, go into values.
    static QString SelectSQL(const TLogFilter& filter, QVariantList* values);
    void Query(const TLogFilter& filter);
    // The users the log names, for the filter's list.
    QStringList LoggedUsers() const;

    static const QStringList& Tables();
    static const QStringList& Actions();
};
