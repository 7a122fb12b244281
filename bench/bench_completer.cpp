// The partner box's completer over 5,000 partners: the time from a keystroke to the
// list under the box, by name and by pinyin initials. Target: at most 20 ms a
// keystroke. Also the time the pinyin of all names takes, worked out on another
// thread while the dialog opens. Run by hand.
//   bench_completer [partners]
#include "bench/Benchlib.h"
#include "data/Maindm.h"
#include "journal/Moneylogdm.h"
#include "journal/Moneylogeditfrm.h"
#include "partners/Customerdm.h"
#include "partners/Partnerindex.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int partners = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    const bench::TBenchDatabase database;
    T主数据模块 module(nullptr, database.Settings());
    {
        // Names as partners have them: a place, a trade, a kind of business.
        const QStringList places{u"华东"_s, u"北京"_s, u"上海"_s, u"广州"_s, u"深圳"_s, u"国家"_s,
                                 u"江苏"_s, u"浙江"_s, u"重庆"_s, u"长安"_s, u"天津"_s, u"成都"_s};
        const QStringList trades{u"贸易"_s, u"物流"_s, u"电网"_s, u"机电"_s, u"五金"_s, u"建材"_s,
                                 u"食品"_s, u"服装"_s, u"电子"_s, u"化工"_s, u"印刷"_s, u"家具"_s};
        const QStringList kinds{u"有限公司"_s, u"商行"_s, u"分公司"_s, u"厂"_s, u"经营部"_s};
        QSqlQuery insert(module.db数据库());
        insert.prepare(u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES (?)"_s);
        module.db数据库().transaction();
        for (int i = 0; i < partners; ++i) {
            insert.addBindValue(places[i % places.size()] + trades[(i / places.size()) % trades.size()] +
                                kinds[(i / 7) % kinds.size()] + QString::number(i / 720 + 1));
            if (!insert.exec())
                qFatal("fill: %s", qPrintable(insert.lastError().text()));
        }
        module.db数据库().commit();
    }
    T资金流水帐模块 journal;
    T资金流水账编辑窗口 dialog;
    dialog.SetModule(&journal);
    dialog.Prepare(TEditMode::Add);

    QElapsedTimer clock;
    clock.start();
    TPartnerIndex index;
    index.SetPartners(T往来单位模块::ListNames());
    const double read = clock.nsecsElapsed() / 1e6;
    index.Find(u"h"_s); // waits for the pinyin
    const double pinyin = clock.nsecsElapsed() / 1e6 - read;

    dialog.show();
    dialog.edt往来单位->setFocus();
    dialog.edt往来单位Change(u"x"_s); // its own list is read and spelled, as once typing reaches the box
    const QStringList typings{u"h"_s,      u"hd"_s, u"hdw"_s,       u"hdwl"_s, u"华"_s, u"华东"_s,
                              u"华东物"_s, u"cq"_s, u"chongqing"_s, u"电网"_s, u"zzz"_s};
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        for (const QString& typed : typings) {
            clock.restart();
            dialog.edt往来单位->setText(typed);
            dialog.edt往来单位Change(typed);
            QCoreApplication::processEvents();
            times.push_back(clock.nsecsElapsed() / 1e6);
        }
        dialog.cmp往来单位->popup()->hide();
    }
    const int shown = dialog.cmp往来单位->completionModel()->rowCount();
    std::printf("completer over %d partners: keystroke median %.2f ms, worst %.2f ms (target <= 20); "
                "names read %.1f ms, pinyin of all %.0f ms on another thread; last list %d rows\n",
                partners, bench::Median(times), *std::max_element(times.begin(), times.end()), read, pinyin,
                shown);
    return 0;
}
