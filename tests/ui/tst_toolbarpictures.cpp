#include "tests/testlib/Testlib.h"
#include "ui/Toolbarpictures.h"

#include <QApplication>
#include <QIcon>
#include <QImage>

class TestToolbarPictures : public QObject
{
    Q_OBJECT

private slots:
    void pictureLists();
};

void TestToolbarPictures::pictureLists()
{
    testlib::TestDatabase db;
    const TToolbarPictures* m = &ToolbarPictures();
    // Painted on first use, not when the books open.
    QVERIFY(!m->il16.Painted() && !m->il24n.Painted() && !m->il24h.Painted());
    QCOMPARE(m->il16.Count(), 4);
    QCOMPARE(m->il16.Size(), 16);
    QCOMPARE(m->il24n.Count(), 15);
    QCOMPARE(m->il24h.Count(), 15);
    QCOMPARE(m->il24n.Size(), 24);
    for (int i = 0; i < 15; ++i) {
        QVERIFY(!m->il24n.Icon(i).isNull());
        QVERIFY(m->il24n.Icon(i).pixmap(24).toImage() != m->il24h.Icon(i).pixmap(24).toImage());
    }
    const QIcon icon = ToolbarIcon(5);
    QVERIFY(icon.pixmap(24, QIcon::Active).toImage() != icon.pixmap(24, QIcon::Normal).toImage());
    // The small list holds normal/hot pairs: 0/1 and 2/3 are one picture each.
    for (int normal : {0, 2}) {
        const QIcon pair = m->il16.Icon(normal, normal + 1);
        QCOMPARE(pair.pixmap(16).toImage(), m->il16.Icon(normal).pixmap(16).toImage());
        QCOMPARE(pair.pixmap(16, QIcon::Active).toImage(), m->il16.Icon(normal + 1).pixmap(16).toImage());
        QVERIFY(m->il16.Icon(normal).pixmap(16).toImage() != m->il16.Icon(normal + 1).pixmap(16).toImage());
    }
    QVERIFY(m->il16.Icon(0).pixmap(16).toImage() != m->il16.Icon(2).pixmap(16).toImage());
}

VUZUR_TEST_MAIN(TestToolbarPictures)
#include "tst_toolbarpictures.moc"
