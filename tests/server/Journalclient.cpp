#include "tests/server/Journalclient.h"
#include "accounts/Accountdm.h"

#include "data/Installsettings.h"
#include "data/Maindm.h"
#include "journal/Moneylogdm.h"
#include "vesk/Veskbase.h"

#include <QApplication>
#include <QDate>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>

namespace serverclients {

TEntry Entry(int client, int number)
{
    TEntry e;
    e.date = QDate(2009, 1, 1).addDays((number - 1) % 365).toString(QStringLiteral("yyyy-MM-dd"));
    e.category = number % 2;
    const QString amount = QStringLiteral("%1.25").arg(client * 10000 + number);
    e.income = e.category == 1 ? amount : QStringLiteral("0.00");
    e.expense = e.category == 1 ? QStringLiteral("0.00") : amount;
    e.partner = QStringLiteral("单位%1").arg(client);
    e.purpose = QStringLiteral("用途%1-%2").arg(client).arg(number);
    e.remark = QStringLiteral("第%1号客户第%2笔").arg(client).arg(number);
    e.receipt = QStringLiteral("C%1-%2").arg(client).arg(number, 4, 10, QLatin1Char('0'));
    e.kind = QStringLiteral("现金");
    e.voucher = QStringLiteral("收据");
    e.handler = QStringLiteral("经手人%1").arg(client);
    e.partnerKey = QString::number(client);
    return e;
}

bool ParseReceipt(const QString& receipt, int* client, int* number)
{
    static const QRegularExpression form(QStringLiteral("^C(\\d+)-(\\d{4})$"));
    const QRegularExpressionMatch match = form.match(receipt);
    if (!match.hasMatch())
        return false;
    *client = match.captured(1).toInt();
    *number = match.captured(2).toInt();
    return true;
}

void Fill(T资金流水帐模块& m, const TEntry& e)
{
    m.Set日期(e.date);
    m.Set收入(e.income);
    m.Set支出(e.expense);
    m.Set收支类别(e.category);
    m.Set往来单位(e.partner);
    m.Set款项用途(e.purpose);
    m.Set备注(e.remark);
    m.Set收据编号(e.receipt);
    m.Set款项类别(e.kind);
    m.Set收据凭证(e.voucher);
    m.Set经手人(e.handler);
    m.Set往来单位索引(e.partnerKey);
}

TEntry Current(T资金流水帐模块& m)
{
    TEntry e;
    e.date = m.Get日期();
    e.income = m.Get收入();
    e.expense = m.Get支出();
    e.category = m.Get收支类别();
    e.partner = m.Get往来单位();
    e.purpose = m.Get款项用途();
    e.remark = m.Get备注();
    e.receipt = m.Get收据编号();
    e.kind = m.Get款项类别();
    e.voucher = m.Get收据凭证();
    e.handler = m.Get经手人();
    e.partnerKey = m.Get往来单位索引();
    return e;
}

bool operator==(const TEntry& a, const TEntry& b)
{
    return a.date == b.date && a.income == b.income && a.expense == b.expense && a.category == b.category &&
           a.partner == b.partner && a.purpose == b.purpose && a.remark == b.remark &&
           a.receipt == b.receipt && a.kind == b.kind && a.voucher == b.voucher && a.handler == b.handler &&
           a.partnerKey == b.partnerKey;
}

int ClientMain(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s VUZUR.INI CLIENT COUNT\n", argv[0]);
        return 2;
    }
    const int client = args[2].toInt();
    const int count = args[3].toInt();
    // "take": each entry takes the book's next receipt number in place of its own.
    const bool take = args.value(4) == QLatin1String("take");
    try {
        T主数据模块 books(nullptr, TInstallSettings::Read(args[1]));
        T资金流水帐模块 journal(nullptr);
        QTextStream out(stdout);
        out << "ready" << Qt::endl;
        QTextStream(stdin).readLine();
        // With "transfer": count transfers of client yuan between accounts 1 and 2,
        // odd clients from 1 to 2, even ones back.
        const bool transfers = args.size() > 4 && args[4] == QStringLiteral("transfer");
        for (int number = 1; number <= count; ++number) {
            if (transfers) {
                T转账 t;
                t.日期 = QDate(2009, 6, 1);
                t.转出账户 = client % 2 ? 1 : 2;
                t.转入账户 = client % 2 ? 2 : 1;
                t.金额 = QString::number(client);
                t.摘要 = QStringLiteral("%1/%2").arg(client).arg(number);
                T账户模块::SaveTransfer(t);
                continue;
            }
            Fill(journal, Entry(client, number));
            if (take)
                journal.TakeReceiptNumber();
            journal.AddData();
        }
        out << "done" << Qt::endl;
    } catch (const vesk::Exception& e) {
        std::fprintf(stderr, "client %d: %s\n", client, qPrintable(e.Message()));
        return 1;
    }
    return 0;
}

} // namespace serverclients
