// The digest must be plain MD5: stored passwords were made by other installations.
#include "tests/testlib/Testlib.h"
#include "vesk/Veskgbk.h"
#include "vesk/Veskmd5.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

QByteArray reference(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

bool isDigestText(const QByteArray& digest)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    return form.match(QString::fromLatin1(digest)).hasMatch();
}

QByteArray patterned(int length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

} // namespace

class TestVeskMD5 : public QObject
{
    Q_OBJECT

private slots:
    void rfc1321Suite_data();
    void rfc1321Suite();
    void paddingBoundaries_data();
    void paddingBoundaries();
    void randomInputsAgreeWithIndependentDigest();
    void everyByteValueAndEmbeddedZeros();
    void largeInput();
    void successiveDigestsOnOneInstance();
    void chinesePasswordUsesGbkBytes();
};

void TestVeskMD5::rfc1321Suite_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("empty") << QByteArray() << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("a") << QByteArray("a") << QByteArray("0cc175b9c0f1b6a831c399e269772661");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("message digest") << QByteArray("message digest")
                                    << QByteArray("f96b697d7cb7938d525a2f31aaf161d0");
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                              << QByteArray("c3fcd3d76192e4007dfb496cca67e13b");
    QTest::newRow("alphanumeric") << QByteArray(
                                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                                  << QByteArray("d174ab98d277d9f5a5611c2c9f419d9f");
    QTest::newRow("digits x8")
        << QByteArray("12345678901234567890123456789012345678901234567890123456789012345678901234567890")
        << QByteArray("57edf4a22be3c955ac49da2e2107b67a");
}

void TestVeskMD5::rfc1321Suite()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, digest);
    vesk::TVeskMD5 md5;
    QCOMPARE(md5.MD5(input), digest);
}

void TestVeskMD5::paddingBoundaries_data()
{
    QTest::addColumn<int>("length");
    // Either side of the 56-byte padding switch and of the block boundaries.
    for (int length : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129})
        QTest::addRow("%d bytes", length) << length;
}

void TestVeskMD5::paddingBoundaries()
{
    QFETCH(int, length);
    const QByteArray input = patterned(length);
    vesk::TVeskMD5 md5;
    const QByteArray digest = md5.MD5(input);
    QVERIFY2(isDigestText(digest), digest.constData());
    QCOMPARE(digest, reference(input));
}

void TestVeskMD5::randomInputsAgreeWithIndependentDigest()
{
    QRandomGenerator random(1321);
    vesk::TVeskMD5 md5;
    for (int n = 0; n < 3000; ++n) {
        const int length = static_cast<int>(random.bounded(300));
        QByteArray input(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            input[i] = static_cast<char>(random.bounded(256));
        const QByteArray digest = md5.MD5(input);
        if (digest != reference(input))
            QFAIL(qPrintable(QStringLiteral("input %1 (%2 bytes): %3")
                                 .arg(n)
                                 .arg(length)
                                 .arg(QString::fromLatin1(input.toHex()))));
    }
}

void TestVeskMD5::everyByteValueAndEmbeddedZeros()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    vesk::TVeskMD5 md5;
    QCOMPARE(md5.MD5(all), reference(all));
    // The length decides, not a terminating zero.
    const QByteArray zeros("a\0b\0\0c", 6);
    QCOMPARE(md5.MD5(zeros), reference(zeros));
    QVERIFY(md5.MD5(zeros) != md5.MD5(QByteArray("a")));
}

void TestVeskMD5::largeInput()
{
    const QByteArray input = patterned(3 * 1024 * 1024 + 17);
    vesk::TVeskMD5 md5;
    QCOMPARE(md5.MD5(input), reference(input));
}

void TestVeskMD5::successiveDigestsOnOneInstance()
{
    vesk::TVeskMD5 md5;
    const QByteArray longer = patterned(200);
    QCOMPARE(md5.MD5(longer), reference(longer));
    QCOMPARE(md5.MD5(QByteArray("abc")), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    QCOMPARE(md5.MD5(QByteArray()), QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
    QCOMPARE(md5.MD5(longer), reference(longer));
}

void TestVeskMD5::chinesePasswordUsesGbkBytes()
{
    const QString password = QStringLiteral("密码");
    const QByteArray gbk = vesk::ToGbk(password);
    QCOMPARE(gbk, QByteArray::fromHex("c3dcc2eb"));
    vesk::TVeskMD5 md5;
    // The digest a code-page-936 system stores for this password.
    QCOMPARE(md5.MD5(gbk), QByteArray("d2293e30f0c964c5f6242486aa8a483c"));
    QVERIFY(md5.MD5(gbk) != md5.MD5(password.toUtf8()));
    QCOMPARE(md5.MD5(vesk::ToGbk(QStringLiteral("管理员口令"))),
             QByteArray("6f1e647ed248fc7a25bd6ef042f97d02"));
}

VUZUR_TEST_MAIN(TestVeskMD5)
#include "tst_veskmd5.moc"
