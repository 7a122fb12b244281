#include "data/Tables.h"

#include "vesk/Veskbase.h"

namespace {

const QString bigintKey = QStringLiteral("BIGINT NOT NULL");

} // namespace

// One entry per table; a new column goes at its table's end, with the version of the
// step that adds it.
const QList<TTable>& BookTables()
{
    static const QList<TTable> tables{
        {QStringLiteral("资金流水账"),
         QStringLiteral("索引"),
         {{QStringLiteral("索引"), bigintKey},
          {QStringLiteral("日期"), QStringLiteral("DATE")},
          {QStringLiteral("收入"), QStringLiteral("NUMERIC(18,2)")},
          {QStringLiteral("支出"), QStringLiteral("NUMERIC(18,2)")},
          {QStringLiteral("收支类别"), QStringLiteral("CHAR(1)")},
          {QStringLiteral("往来单位"), QStringLiteral("VARCHAR(64)")},
          {QStringLiteral("款项用途"), QStringLiteral("VARCHAR(32)")},
          {QStringLiteral("收据编号"), QStringLiteral("VARCHAR(32)")},
          {QStringLiteral("款项类别"), QStringLiteral("VARCHAR(32)")},
          {QStringLiteral("收据凭证"), QStringLiteral("VARCHAR(32)")},
          {QStringLiteral("经手人"), QStringLiteral("VARCHAR(64)")},
          {QStringLiteral("备注"), QStringLiteral("VARCHAR(64)")},
          {QStringLiteral("往来单位索引"), QStringLiteral("BIGINT")},
          {QStringLiteral("账户索引"), QStringLiteral("BIGINT NOT NULL"), 22},
          {QStringLiteral("转账号"), QStringLiteral("BIGINT"), 22}},
         TLogged::ByTrigger,
         true},
        {QStringLiteral("账户"),
         QStringLiteral("索引"),
         {{QStringLiteral("索引"), bigintKey, 20},
          {QStringLiteral("名称"), QStringLiteral("VARCHAR(64) NOT NULL"), 20},
          {QStringLiteral("类型"), QStringLiteral("VARCHAR(8) NOT NULL"), 20},
          {QStringLiteral("开户行"), QStringLiteral("VARCHAR(64)"), 20},
          {QStringLiteral("账号"), QStringLiteral("VARCHAR(32)"), 20},
          {QStringLiteral("期初余额"), QStringLiteral("NUMERIC(18,2) NOT NULL"), 20},
          {QStringLiteral("建账日期"), QStringLiteral("DATE"), 20},
          {QStringLiteral("停用"), QStringLiteral("CHAR(1) NOT NULL"), 20},
          {QStringLiteral("备注"), QStringLiteral("VARCHAR(64)"), 20},
          {QStringLiteral("结账余额"), QStringLiteral("NUMERIC(18,2)"), 20}},
         TLogged::ByTrigger,
         true},
        {QStringLiteral("往来单位"),
         QStringLiteral("索引"),
         {{QStringLiteral("索引"), bigintKey},
          {QStringLiteral("单位名称"), QStringLiteral("VARCHAR(64)")},
          {QStringLiteral("收入累计"), QStringLiteral("NUMERIC(18,2)")},
          {QStringLiteral("支出累计"), QStringLiteral("NUMERIC(18,2)")},
          {QStringLiteral("收支累计"), QStringLiteral("NUMERIC(18,2)")},
          {QStringLiteral("帐目累计"), QStringLiteral("BIGINT")},
          {QStringLiteral("联系电话"), QStringLiteral("VARCHAR(32)")},
          {QStringLiteral("地址"), QStringLiteral("VARCHAR(64)")},
          {QStringLiteral("备注"), QStringLiteral("VARCHAR(64)")}},
         TLogged::ByTrigger,
         true},
        {QStringLiteral("员工信息"),
         QStringLiteral("索引"),
         {{QStringLiteral("索引"), bigintKey},
          {QStringLiteral("姓名"), QStringLiteral("VARCHAR(64)")},
          {QStringLiteral("性别"), QStringLiteral("VARCHAR(2)")},
          {QStringLiteral("电话"), QStringLiteral("VARCHAR(32)")},
          {QStringLiteral("住址"), QStringLiteral("VARCHAR(64)")},
          {QStringLiteral("备注"), QStringLiteral("VARCHAR(64)")}},
         TLogged::ByTrigger,
         true},
        {QStringLiteral("用户"),
         QStringLiteral("用户名"),
         {{QStringLiteral("用户名"), QStringLiteral("VARCHAR(32) NOT NULL")},
          {QStringLiteral("密码"), QStringLiteral("VARCHAR(64)"), 1, true},
          {QStringLiteral("允许浏览"), QStringLiteral("CHAR(1)")},
          {QStringLiteral("允许添加"), QStringLiteral("CHAR(1)")},
          {QStringLiteral("允许编辑"), QStringLiteral("CHAR(1)")},
          {QStringLiteral("允许删除"), QStringLiteral("CHAR(1)")},
          {QStringLiteral("创建日期"), QStringLiteral("DATE")},
          {QStringLiteral("允许管理"), QStringLiteral("CHAR(1)"), 7}},
         TLogged::ByTrigger,
         true},
        {QStringLiteral("帐套设置"),
         QStringLiteral("编号"),
         {{QStringLiteral("编号"), QStringLiteral("SMALLINT NOT NULL"), 2},
          {QStringLiteral("版本"), QStringLiteral("INTEGER NOT NULL"), 2},
          {QStringLiteral("建账日期"), QStringLiteral("DATE"), 2},
          {QStringLiteral("期初余额"), QStringLiteral("NUMERIC(18,2) NOT NULL"), 2},
          {QStringLiteral("结账日期"), QStringLiteral("DATE"), 2},
          {QStringLiteral("结账余额"), QStringLiteral("NUMERIC(18,2)"), 11},
          {QStringLiteral("单位名称"), QStringLiteral("VARCHAR(64)"), 15},
          {QStringLiteral("收款编号前缀"), QStringLiteral("VARCHAR(8)"), 15},
          {QStringLiteral("付款编号前缀"), QStringLiteral("VARCHAR(8)"), 15}},
         TLogged::ByOwnTrigger, // every change, the close's as 结账/反结账 (data/schema.sql)
         false},
        // The last receipt number taken per year and kind (0 支出, 1 收入), one row each.
        {QStringLiteral("收据编号序号"),
         QStringLiteral("索引"),
         {{QStringLiteral("索引"), bigintKey, 17},
          {QStringLiteral("年份"), QStringLiteral("SMALLINT NOT NULL"), 17},
          {QStringLiteral("收支类别"), QStringLiteral("CHAR(1) NOT NULL"), 17},
          {QStringLiteral("序号"), QStringLiteral("INTEGER NOT NULL"), 17}},
         TLogged::ByTrigger,
         true},
        // A bank statement's lines per account; the program logs each import as one line.
        {QStringLiteral("对账单"),
         QStringLiteral("索引"),
         {{QStringLiteral("索引"), bigintKey, 30},
          {QStringLiteral("账户索引"), QStringLiteral("BIGINT NOT NULL"), 30},
          {QStringLiteral("日期"), QStringLiteral("DATE NOT NULL"), 30},
          {QStringLiteral("金额"), QStringLiteral("NUMERIC(18,2) NOT NULL"), 30},
          {QStringLiteral("对方户名"), QStringLiteral("VARCHAR(64)"), 30},
          {QStringLiteral("摘要"), QStringLiteral("VARCHAR(128) NOT NULL"), 30},
          {QStringLiteral("流水号"), QStringLiteral("VARCHAR(64)"), 30},
          {QStringLiteral("余额"), QStringLiteral("NUMERIC(18,2)"), 30},
          {QStringLiteral("日内序号"), QStringLiteral("INTEGER"), 30},
          {QStringLiteral("文件"), QStringLiteral("VARCHAR(255)"), 30},
          {QStringLiteral("导入时间"), QStringLiteral("TIMESTAMP NOT NULL"), 30}},
         TLogged::ByProgram,
         true},
        // An entry matched with a statement line; the program logs 对账 and 取消对账.
        {QStringLiteral("对账记录"),
         QStringLiteral("流水账索引"),
         {{QStringLiteral("流水账索引"), bigintKey, 30},
          {QStringLiteral("对账单索引"), QStringLiteral("BIGINT NOT NULL"), 30},
          {QStringLiteral("对账日期"), QStringLiteral("DATE NOT NULL"), 30}},
         TLogged::ByProgram,
         true},
        // The import's column choice remembered per account and kind (对账单/流水账).
        {QStringLiteral("导入列设置"),
         QStringLiteral("账户索引"),
         {{QStringLiteral("账户索引"), bigintKey, 30},
          {QStringLiteral("种类"), QStringLiteral("VARCHAR(8) NOT NULL"), 30},
          {QStringLiteral("设置"), QStringLiteral("VARCHAR(4000)"), 30}},
         TLogged::No,
         true},
        // Each account's sums of its past months, worked out again from the entries
        // whenever a mark says a month changed: nothing of them is the books' own.
        {QStringLiteral("月度合计"),
         QStringLiteral("月份"),
         {{QStringLiteral("账户索引"), bigintKey, 31},
          {QStringLiteral("月份"), QStringLiteral("DATE NOT NULL"), 31},
          {QStringLiteral("收入"), QStringLiteral("NUMERIC(18,2)"), 31},
          {QStringLiteral("支出"), QStringLiteral("NUMERIC(18,2)"), 31},
          {QStringLiteral("笔数"), QStringLiteral("INTEGER"), 31}},
         TLogged::No,
         false},
        {QStringLiteral("月度合计变动"),
         QStringLiteral("月份"),
         {{QStringLiteral("账户索引"), bigintKey, 31},
          {QStringLiteral("月份"), QStringLiteral("DATE NOT NULL"), 31}},
         TLogged::No,
         false},
        // The same per partner of the entries, transfers left out, under the same marks.
        {QStringLiteral("往来单位月度合计"),
         QStringLiteral("月份"),
         {{QStringLiteral("账户索引"), bigintKey, 34},
          {QStringLiteral("月份"), QStringLiteral("DATE NOT NULL"), 34},
          {QStringLiteral("往来单位索引"), QStringLiteral("BIGINT"), 34},
          {QStringLiteral("收入"), QStringLiteral("NUMERIC(18,2)"), 34},
          {QStringLiteral("支出"), QStringLiteral("NUMERIC(18,2)"), 34},
          {QStringLiteral("笔数"), QStringLiteral("INTEGER"), 34}},
         TLogged::No,
         false},
        // The same per text the statistics group by and 收支类别 (分组 names the column).
        {QStringLiteral("统计月度合计"),
         QStringLiteral("月份"),
         {{QStringLiteral("账户索引"), bigintKey, 40},
          {QStringLiteral("月份"), QStringLiteral("DATE NOT NULL"), 40},
          {QStringLiteral("分组"), QStringLiteral("VARCHAR(8) NOT NULL"), 40},
          {QStringLiteral("收支类别"), QStringLiteral("CHAR(1)"), 40},
          {QStringLiteral("名称"), QStringLiteral("VARCHAR(64)"), 40},
          {QStringLiteral("收入"), QStringLiteral("NUMERIC(18,2)"), 40},
          {QStringLiteral("支出"), QStringLiteral("NUMERIC(18,2)"), 40},
          {QStringLiteral("笔数"), QStringLiteral("INTEGER"), 40}},
         TLogged::No,
         false},
        {QStringLiteral("操作日志"),
         QStringLiteral("索引"),
         {{QStringLiteral("索引"), bigintKey, 9},
          {QStringLiteral("时间"), QStringLiteral("TIMESTAMP NOT NULL"), 9},
          {QStringLiteral("用户"), QStringLiteral("VARCHAR(63) NOT NULL"), 9},
          {QStringLiteral("操作"), QStringLiteral("VARCHAR(16) NOT NULL"), 9},
          {QStringLiteral("表名"), QStringLiteral("VARCHAR(32)"), 9},
          {QStringLiteral("行索引"), QStringLiteral("VARCHAR(64)"), 9},
          {QStringLiteral("旧值"), QStringLiteral("VARCHAR(4000)"), 9},
          {QStringLiteral("新值"), QStringLiteral("VARCHAR(4000)"), 9},
          // The database login the change came through, which a seat cannot choose.
          {QStringLiteral("数据库用户"), QStringLiteral("VARCHAR(63)"), 26}},
         TLogged::No,
         false},
    };
    return tables;
}

const TTable& BookTable(const QString& name)
{
    for (const TTable& t : BookTables())
        if (t.name == name)
            return t;
    throw vesk::Exception(QStringLiteral("没有定义表 %1。").arg(name));
}

QStringList CountedTables()
{
    QStringList names;
    for (const TTable& t : BookTables())
        if (t.counted)
            names << t.name;
    return names;
}

QStringList LoggedTables()
{
    QStringList names;
    for (const TTable& t : BookTables())
        if (t.logged != TLogged::No)
            names << t.name;
    return names;
}
