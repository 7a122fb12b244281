#include "journal/Customerminifrm.h"
#include "partners/Customerdm.h"
#include "partners/Customereditfrm.h"
#include "tests/journal/Journaltestdata.h"
#include "tests/testlib/Loggedin.h"
#include "ui/Accessrights.h"
#include "vesk/Veskdatagrid.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <memory>

using namespace Qt::StringLiterals;
using journaltest::addPartner;

class TestCustomerminifrm : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<TRightsOverride> clerk;
    std::unique_ptr<testlib::MessageRecorder> messages;
    QString key = u"old key"_s;
    QString name = u"old name"_s;

    std::unique_ptr<T查询往来单位> open()
    {
        auto lookup = std::make_unique<T查询往来单位>();
        lookup->IndexTarget = &key;
        lookup->NameTarget = &name;
        lookup->show();
        if (!QTest::qWaitForWindowExposed(lookup.get()))
            qWarning("lookup not exposed");
        return lookup;
    }

    static QStringList names(const T查询往来单位& lookup)
    {
        QStringList texts;
        const QAbstractItemModel* model = lookup.grd1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 1).data().toString();
        return texts;
    }

    static void doubleClick(T查询往来单位& lookup, QPoint at)
    {
        QTest::mouseClick(lookup.grd1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(lookup.grd1->viewport(), Qt::LeftButton, {}, at);
    }

    static QPoint rowCentre(const T查询往来单位& lookup, int row)
    {
        return lookup.grd1->visualRect(lookup.grd1->model()->index(row, 1)).center();
    }

    // Keys into the search box, one by one, as the user types them.
    static void type(T查询往来单位& lookup, const QString& text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, lookup.edt查询, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    void search(T查询往来单位& lookup, const QString& text) { lookup.edt查询->setText(text); }

private slots:
    void init()
    {
        db = std::make_unique<testlib::TestDatabase>();
        clerk = testlib::LogInWithEveryRight();
        messages = std::make_unique<testlib::MessageRecorder>();
        key = u"old key"_s;
        name = u"old name"_s;
    }

    void cleanup()
    {
        messages.reset();
        clerk.reset();
        db.reset();
    }

    void opensWithEveryPartnerAndTheCursorInTheSearch()
    {
        for (const QString& partner : {u"北京公司"_s, u"张三商行"_s, u"公司甲"_s})
            addPartner(*db, partner);
        auto lookup = open();
        QAbstractItemModelTester tester(lookup->grd1->model());
        QCOMPARE(lookup->windowTitle(), u"查找往来单位"_s);
        QCOMPARE(lookup->font().pixelSize(), 14);
        QVERIFY(!(lookup->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(lookup->windowFlags() & Qt::WindowMinimizeButtonHint));
        QCOMPARE(lookup->minimumSize(), lookup->maximumSize());
        QCOMPARE(lookup->pnl1->height(), 35);
        QCOMPARE(lookup->edt查询->toolTip(), u"写入往来单位名称"_s);
        QCOMPARE(lookup->grd1->toolTip(), u"双击选定的记录"_s);
        QVERIFY(lookup->edt查询->hasFocus());
        QVERIFY(!lookup->act新增->icon().isNull());
        QVERIFY(!lookup->act查询->icon().isNull());

        const QAbstractItemModel* model = lookup->grd1->model();
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"编号"_s);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"单位名称"_s);
        QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(model->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignRight));
        QCOMPARE(model->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignHCenter));
        QCOMPARE(lookup->grd1->columnWidth(0), 65);
        QVERIFY(lookup->grd1->columnWidth(1) >= 110); // the name fills the rest of the window
        QCOMPARE(lookup->grd1->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(lookup->grd1->editTriggers(), QAbstractItemView::NoEditTriggers);

        QCOMPARE(names(*lookup), (QStringList{u"北京公司"_s, u"张三商行"_s, u"公司甲"_s}));
        QStringList keys;
        for (int row = 0; row < 3; ++row)
            keys << model->index(row, 0).data().toString();
        QVERIFY(keys[0].toLongLong() < keys[1].toLongLong() && keys[1].toLongLong() < keys[2].toLongLong());
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("part of a name")
            << u"公司"_s << QStringList{u"北京公司"_s, u"公司甲"_s, u"上海公司分部"_s};
        QTest::newRow("nothing") << u"广州"_s << QStringList{};
        QTest::newRow("a percent sign is a wildcard") << u"北%司"_s << QStringList{u"北京公司"_s};
        QTest::newRow("a quote") << u"'"_s << QStringList{};
        QTest::newRow("empty lists all")
            << QString() << QStringList{u"北京公司"_s, u"张三商行"_s, u"公司甲"_s, u"上海公司分部"_s};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        for (const QString& partner : {u"北京公司"_s, u"张三商行"_s, u"公司甲"_s, u"上海公司分部"_s})
            addPartner(*db, partner);
        auto lookup = open();
        // The list follows each key.
        type(*lookup, u"张"_s);
        QCOMPARE(names(*lookup), QStringList{u"张三商行"_s});
        QTest::keyClick(lookup->edt查询, Qt::Key_Backspace);
        QCOMPARE(names(*lookup).size(), 4);
        search(*lookup, text);
        QCOMPARE(names(*lookup), listed);
        QVERIFY(messages->messages.isEmpty());
    }

    void searchErrorIsReported()
    {
        addPartner(*db, u"甲公司"_s);
        auto lookup = open();
        // The partners' table is bound to the books' procedure of their totals, which
        // goes first.
        db->Exec(u"DROP PROCEDURE \"往来单位合计\""_s);
        db->Exec(u"DROP TABLE \"往来单位\""_s);
        search(*lookup, u"甲"_s);
        QCOMPARE(testlib::Headlines(messages->Texts()), QStringList{u"查询数据出错"_s});
        QVERIFY2(testlib::Cause(messages->Last()).contains(u"Table unknown"_s), qPrintable(messages->Last()));
        QCOMPARE(messages->messages.first().owner, lookup.get());
        QVERIFY(lookup->isVisible());
    }

    void doubleClickChooses_data()
    {
        QTest::addColumn<int>("row"); // -1: below the rows
        QTest::addColumn<QString>("chosen");
        QTest::newRow("second row") << 1 << u"乙公司"_s;
        QTest::newRow("empty space below the rows, current row") << -1 << u"甲公司"_s;
    }

    void doubleClickChooses()
    {
        QFETCH(int, row);
        QFETCH(QString, chosen);
        addPartner(*db, u"甲公司"_s);
        addPartner(*db, u"乙公司"_s);
        const QString chosenKey =
            db->Scalar(u"SELECT \"索引\" FROM \"往来单位\" WHERE \"单位名称\" = '%1'"_s.arg(chosen))
                .toString();
        auto lookup = open();
        if (row >= 0)
            doubleClick(*lookup, rowCentre(*lookup, row));
        else
            QTest::mouseDClick(lookup->grd1->viewport(), Qt::LeftButton, {},
                               QPoint(30, lookup->grd1->viewport()->height() - 5));
        QCOMPARE(key, chosenKey);
        QCOMPARE(name, chosen);
        QVERIFY(!lookup->isVisible());
        QCOMPARE(lookup->result(), int(QDialog::Accepted));
    }

    void enterChoosesTheCurrentRow()
    {
        addPartner(*db, u"甲公司"_s);
        const qint64 second = addPartner(*db, u"乙公司"_s);
        auto lookup = open();
        QTest::keyClick(lookup->grd1, Qt::Key_Down);
        QTest::keyClick(lookup->grd1, Qt::Key_Return);
        QCOMPARE(key, QString::number(second));
        QCOMPARE(name, u"乙公司"_s);
        QVERIFY(!lookup->isVisible());
    }

    void doubleClickOnAnEmptyListClosesAndKeepsTheTargets()
    {
        addPartner(*db, u"甲公司"_s);
        auto lookup = open();
        search(*lookup, u"不存在"_s);
        QCOMPARE(lookup->grd1->model()->rowCount(), 0);
        QTest::mouseDClick(lookup->grd1->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
        QVERIFY(!lookup->isVisible());
        QCOMPARE(key, u"old key"_s);
        QCOMPARE(name, u"old name"_s);
    }

    void closingOtherwiseKeepsTheTargets_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close box") << false;
        QTest::newRow("Escape") << true;
    }

    void closingOtherwiseKeepsTheTargets()
    {
        QFETCH(bool, escape);
        addPartner(*db, u"甲公司"_s);
        auto lookup = open();
        lookup->grd1->selectRow(0);
        if (escape)
            QTest::keyClick(lookup->grd1, Qt::Key_Escape);
        else
            lookup->close();
        QVERIFY(!lookup->isVisible());
        QCOMPARE(lookup->result(), int(QDialog::Rejected));
        QCOMPARE(key, u"old key"_s);
        QCOMPARE(name, u"old name"_s);
    }

    // GIVEN the lookup WHEN a partner is added with the left button THEN the partner
    // dialog adds it unprepared, the list shows it at once and it is chosen.
    void anAddedPartnerIsListedAndChosen_data()
    {
        QTest::addColumn<QString>("searched");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("everything listed") << QString() << QStringList{u"甲公司"_s, u"新公司"_s};
        QTest::newRow("a search that finds it") << u"新"_s << QStringList{u"新公司"_s};
        // The text is dropped rather than leave the choice unlisted.
        QTest::newRow("a search that would hide it") << u"甲"_s << QStringList{u"甲公司"_s, u"新公司"_s};
    }

    void anAddedPartnerIsListedAndChosen()
    {
        QFETCH(QString, searched);
        QFETCH(QStringList, listed);
        addPartner(*db, u"甲公司"_s);
        auto lookup = open();
        search(*lookup, searched);
        QString title;
        int mode = -1;
        bool owned = false, ownModule = false;
        testlib::OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<T往来单位编辑窗口*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            title = dialog->windowTitle();
            mode = static_cast<int>(dialog->EditMode);
            owned = dialog->parentWidget() == lookup.get();
            ownModule = dialog->Module && dialog->Module != lookup->Partners;
            dialog->edt单位名称->setText(u"新公司"_s);
            dialog->btn确定->click();
        });
        lookup->act新增->trigger();
        QCOMPARE(title, u"往来单位编辑"_s);
        QCOMPARE(mode, 0);
        QVERIFY(owned);
        QVERIFY(ownModule);
        QCOMPARE(messages->notices, QStringList{u"添加数据完成!"_s});
        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(db->Count(u"往来单位"_s), 2);
        QCOMPARE(names(*lookup), listed);
        const QString added = db->Scalar(u"SELECT MAX(\"索引\") FROM \"往来单位\""_s).toString();
        QCOMPARE(lookup->grd1->currentIndex().data().toString(), added);
        QCOMPARE(key, added);
        QCOMPARE(name, u"新公司"_s);
        QVERIFY(!lookup->isVisible());
        QCOMPARE(lookup->result(), int(QDialog::Accepted));
        // The dialog and its module are gone with the modal run.
        QVERIFY(lookup->findChildren<T往来单位编辑窗口*>().isEmpty());
        QCOMPARE(lookup->findChildren<T往来单位模块*>().size(), 1);
    }

    // Of two partners with the added name the new one is chosen.
    void theNewestOfTwoNamesakesIsChosen()
    {
        addPartner(*db, u"同名"_s);
        addPartner(*db, u"乙"_s);
        auto lookup = open();
        testlib::OnNextModal([](QWidget* modal) {
            if (auto* dialog = qobject_cast<T往来单位编辑窗口*>(modal)) {
                dialog->edt单位名称->setText(u"同名"_s);
                dialog->btn确定->click();
            } else {
                modal->close();
            }
        });
        lookup->act新增->trigger();
        QCOMPARE(key, db->Scalar(u"SELECT MAX(\"索引\") FROM \"往来单位\""_s).toString());
        QCOMPARE(name, u"同名"_s);
    }

    void aCancelledAddChoosesNothing()
    {
        addPartner(*db, u"甲公司"_s);
        auto lookup = open();
        testlib::OnNextModal([](QWidget* modal) {
            if (auto* dialog = qobject_cast<T往来单位编辑窗口*>(modal))
                dialog->edt单位名称->setText(u"未保存"_s);
            modal->close();
        });
        lookup->act新增->trigger();
        QCOMPARE(db->Count(u"往来单位"_s), 1);
        QVERIFY(lookup->isVisible());
        QCOMPARE(names(*lookup), QStringList{u"甲公司"_s});
        QCOMPARE(key, u"old key"_s);
        QCOMPARE(name, u"old name"_s);
    }

    // From the search box Down goes on to the list, where Enter chooses the current row.
    void fromTheSearchBoxToTheListByKeyboard_data()
    {
        QTest::addColumn<int>("downs"); // in the list, after the one that enters it
        QTest::addColumn<QString>("chosen");
        QTest::newRow("first row") << 0 << u"甲公司"_s;
        QTest::newRow("second row") << 1 << u"乙公司"_s;
    }

    void fromTheSearchBoxToTheListByKeyboard()
    {
        QFETCH(int, downs);
        QFETCH(QString, chosen);
        addPartner(*db, u"甲公司"_s);
        addPartner(*db, u"乙公司"_s);
        addPartner(*db, u"丙商行"_s);
        auto lookup = open();
        type(*lookup, u"公司"_s);
        QCOMPARE(names(*lookup).size(), 2);
        QTest::keyClick(lookup->edt查询, Qt::Key_Down);
        QVERIFY(lookup->grd1->hasFocus());
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(lookup->grd1, Qt::Key_Down);
        QTest::keyClick(lookup->grd1, Qt::Key_Return);
        QCOMPARE(name, chosen);
        QVERIFY(!lookup->isVisible());
    }

    // GIVEN partners where the first listed is not the one typed WHEN a text is typed
    // and Enter pressed in the search box THEN the first row of what that text lists
    // is chosen, never a row listed before it was typed; Enter on an empty list and
    // Esc choose nothing.
    void enterInTheSearchChoosesTheFilteredRowOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QString>("chosen"); // null: nothing, the targets stay
        QTest::addColumn<bool>("stays");     // the lookup is still open
        QTest::newRow("a part") << u"华东"_s << int(Qt::Key_Return) << u"华东贸易"_s << false;
        QTest::newRow("more of it") << u"华东物"_s << int(Qt::Key_Enter) << u"华东物流"_s << false;
        QTest::newRow("nothing listed") << u"华南"_s << int(Qt::Key_Return) << QString() << true;
        QTest::newRow("Esc") << u"华东"_s << int(Qt::Key_Escape) << QString() << false;
    }

    void enterInTheSearchChoosesTheFilteredRowOnly()
    {
        QFETCH(QString, typed);
        QFETCH(int, pressed);
        QFETCH(QString, chosen);
        QFETCH(bool, stays);
        addPartner(*db, u"国家电网"_s);
        const qint64 trade = addPartner(*db, u"华东贸易"_s);
        const qint64 logistics = addPartner(*db, u"华东物流"_s);
        auto lookup = open();
        QVERIFY(QTest::qWaitForWindowActive(lookup.get()));
        QVERIFY(lookup->edt查询->hasFocus());
        type(*lookup, typed);
        QTest::keyClick(lookup->edt查询, Qt::Key(pressed));
        QCOMPARE(lookup->isVisible(), stays);
        if (chosen.isNull()) {
            QCOMPARE(name, u"old name"_s);
            QCOMPARE(key, u"old key"_s);
        } else {
            QCOMPARE(name, chosen);
            QCOMPARE(key, QString::number(chosen == u"华东贸易"_s ? trade : logistics));
        }
        QVERIFY(messages->messages.isEmpty());
    }

    // Under the field it belongs to, or above it where the screen ends first; never
    // off the screen.
    void opensUnderTheFieldOnScreen_data()
    {
        // The field's top-left corner, from the screen's top-left (a negative
        // coordinate: from its bottom-right).
        QTest::addColumn<QPoint>("corner");
        QTest::addColumn<bool>("below");
        QTest::newRow("room below") << QPoint(100, 100) << true;
        QTest::newRow("at the bottom") << QPoint(100, -40) << false;
        QTest::newRow("at the right edge") << QPoint(-40, 100) << true;
    }

    void opensUnderTheFieldOnScreen()
    {
        QFETCH(QPoint, corner);
        QFETCH(bool, below);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint field(corner.x() >= 0 ? screen.left() + corner.x() : screen.right() + corner.x(),
                           corner.y() >= 0 ? screen.top() + corner.y() : screen.bottom() + corner.y());
        QWidget host(nullptr, Qt::FramelessWindowHint);
        host.setGeometry(field.x(), field.y(), 30, 24);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto lookup = open();
        lookup->PlaceBelow(&host);
        const QRect placed = lookup->frameGeometry();
        QVERIFY2(
            screen.contains(placed),
            qPrintable(
                u"%1,%2 %3x%4"_s.arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
        if (below)
            QCOMPARE(placed.top(), host.frameGeometry().bottom() + 1);
        else
            QCOMPARE(placed.bottom() + 1, host.frameGeometry().top());
        if (field.x() + placed.width() <= screen.right())
            QCOMPARE(placed.left(), field.x());
    }

    void addingNeedsTheAddRight()
    {
        TRightsOverride rights([](TRight right) { return right != TRight::Add; });
        auto lookup = open();
        journaltest::ModalGuard guard;
        lookup->act新增->trigger();
        QTest::qWait(50);
        QCOMPARE(guard.shown, QStringList());
        QCOMPARE(messages->Texts(), QStringList{u"没有添加数据的权限!"_s});
        QCOMPARE(messages->messages.first().owner, lookup.get());
        QVERIFY(lookup->findChildren<T往来单位编辑窗口*>().isEmpty());
    }
};

VUZUR_TEST_MAIN(TestCustomerminifrm)
#include "tst_customerminifrm.moc"
