// The package as a user gets it: its files, its menu entry and metadata, its
// dependencies, lintian, and a first start from the unpacked program folder.
#include "tests/testlib/Testlib.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Result
{
    int code = -1;
    QString out;
};

Result Run(const QString& program, const QStringList& arguments, int timeoutMs = 120000,
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    Result r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.out = QStringLiteral("timed out");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

QFile::Permissions OwnerBits(const QString& path)
{
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

QStringList FilesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

const QString Program = QStringLiteral("opt/vuzur/");
const QString AppId = QStringLiteral("example.vuzur.Vuzur");

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void holdsTheProgramFolderAndTheDesktopFiles_data();
    void holdsTheProgramFolderAndTheDesktopFiles();
    void shipsNoBooks();
    void menuEntryIsValid();
    void appStreamDataIsValid();
    void dependsOnRuntimePackagesOnly();
    void lintianFindsNoError();
    void firstStartMakesTheUsersBooksAndShowsTheLogin();
    void firstStartBesideTheServersLockFolder();
    void settingsAreAConffile();
    void rootKeepsBooksOfItsOwn();

private:
    QTemporaryDir m_dir;
    QString m_deb;
    QString m_root; // the package unpacked with dpkg -x
};

void TestPackage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Another user is to read the unpacked program and write a home in here.
    QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                    QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                    QFile::ExeGroup));
    const Result made =
        Run(QStringLiteral(VUZUR_CPACK), {QStringLiteral("-G"), QStringLiteral("DEB"),
                                          QStringLiteral("--config"), QStringLiteral(VUZUR_CPACK_CONFIG),
                                          QStringLiteral("-B"), m_dir.filePath(QStringLiteral("out"))});
    QVERIFY2(made.code == 0, qPrintable(made.out));
    const QStringList debs = QDir(m_dir.filePath(QStringLiteral("out"))).entryList({QStringLiteral("*.deb")});
    QCOMPARE(debs.size(), 1);
    m_deb = m_dir.filePath(QStringLiteral("out/") + debs.first());
    m_root = m_dir.filePath(QStringLiteral("root"));
    const Result unpacked = Run(QStringLiteral("dpkg"), {QStringLiteral("-x"), m_deb, m_root});
    QVERIFY2(unpacked.code == 0, qPrintable(unpacked.out));
}

void TestPackage::holdsTheProgramFolderAndTheDesktopFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    for (const char* file : {"Vuzur", "Freshen"})
        QTest::newRow(file) << Program + QLatin1String(file) << true;
    for (const char* file : {"Res/welcome.jpg", "Data/schema.sql", "Vuzur.ini", "Freshen.dat.example"})
        QTest::newRow(file) << Program + QLatin1String(file) << false;
    QTest::newRow("desktop entry") << QStringLiteral("usr/share/applications/%1.desktop").arg(AppId) << false;
    QTest::newRow("AppStream") << QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(AppId) << false;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString icon = QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/vuzur.png").arg(size);
        QTest::newRow(qPrintable(icon)) << icon << false;
    }
    QTest::newRow("SVG icon") << QStringLiteral("usr/share/icons/hicolor/scalable/apps/vuzur.svg") << false;
    QTest::newRow("copyright") << QStringLiteral("usr/share/doc/vuzur/copyright") << false;
}

void TestPackage::holdsTheProgramFolderAndTheDesktopFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo info(m_root + QLatin1Char('/') + path);
    QVERIFY2(info.isFile(), qPrintable(path));
    QVERIFY(info.size() > 0);
    QCOMPARE(info.isExecutable(), executable);
    // Every user reads the program folder: the default settings are copied from it.
    QVERIFY(info.permissions() & QFile::ReadOther);
}

void TestPackage::shipsNoBooks()
{
    const QStringList files = FilesUnder(m_root);
    for (const QString& file : files)
        QVERIFY2(!file.endsWith(QLatin1String(".FDB"), Qt::CaseInsensitive), qPrintable(file));
    QVERIFY(std::all_of(files.begin(), files.end(), [](const QString& f) {
        return f.startsWith(QLatin1String("opt/vuzur/")) || f.startsWith(QLatin1String("usr/share/")) ||
               f == QLatin1String("etc/vuzur/Vuzur.ini");
    }));
}

void TestPackage::menuEntryIsValid()
{
    const QString entry = m_root + QStringLiteral("/usr/share/applications/%1.desktop").arg(AppId);
    const Result valid = Run(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY2(valid.code == 0 && valid.out.trimmed().isEmpty(), qPrintable(valid.out));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("Name=青枫财务管理")));
    QVERIFY(lines.contains(QStringLiteral("Categories=Office;Finance;")));
    QVERIFY(lines.contains(QStringLiteral("Exec=/opt/vuzur/Vuzur")));
    QVERIFY(lines.contains(QStringLiteral("Icon=vuzur")));
}

void TestPackage::appStreamDataIsValid()
{
    const Result valid =
        Run(QStringLiteral("appstreamcli"),
            {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--explain"),
             m_root + QStringLiteral("/usr/share/metainfo/%1.metainfo.xml").arg(AppId)});
    QVERIFY2(valid.code == 0, qPrintable(valid.out));
    QVERIFY2(!valid.out.contains(QLatin1String("W: ")) && !valid.out.contains(QLatin1String("E: ")),
             qPrintable(valid.out));
}

void TestPackage::dependsOnRuntimePackagesOnly()
{
    const Result fields =
        Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QStringLiteral("Depends")});
    QCOMPARE(fields.code, 0);
    QStringList names;
    for (const QString& alternative : fields.out.trimmed().split(QLatin1Char(',')))
        names << alternative.trimmed().section(QLatin1Char(' '), 0, 0);
    for (const char* needed :
         {"libqt6sql6-ibase", "firebird3.0-server-core", "libfbclient2", "libqt6widgets6", "libqt6charts6",
          "libqt6printsupport6", "libxlsxwriter4", "qt6-translations-l10n", "fonts-arphic-uming",
          "fonts-noto-color-emoji", "fonts-symbola"})
        QVERIFY2(names.contains(QLatin1String(needed)),
                 qPrintable(needed + QStringLiteral(" in ") + fields.out));
    for (const QString& name : names)
        QVERIFY2(!name.endsWith(QLatin1String("-dev")), qPrintable(name));
}

void TestPackage::lintianFindsNoError()
{
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        QSKIP("lintian is not installed (tools/setup.sh deps installs it)");
    const Result checked = Run(QStringLiteral("lintian"), {QStringLiteral("--allow-root"), m_deb}, 300000);
    QVERIFY2(checked.code != -1, qPrintable(checked.out));
    const QStringList lines = checked.out.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        QVERIFY2(!line.startsWith(QLatin1String("E: ")), qPrintable(checked.out));
}

void TestPackage::firstStartMakesTheUsersBooksAndShowsTheLogin()
{
    // GIVEN the unpacked program folder, only read, with the tests' build of the program
    // beside the shipped one, and a new user's empty home.
    const QString program = m_root + QLatin1Char('/') + Program;
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Vuzur_testhook"),
                        program + QStringLiteral("Vuzur_testhook")));
    const QStringList shipped = FilesUnder(program);
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/lock")));
    QStringList command{program + QStringLiteral("Vuzur_testhook")};
    if (::geteuid() == 0) {
        // Root may write anywhere: start as a user who may not.
        const passwd* nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        for (const QString& path : {home, home + QStringLiteral("/lock")})
            QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        command.prepend(QStringLiteral("--"));
        command =
            QStringList{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                        QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups")} +
            command;
        command.prepend(QStringLiteral("setpriv"));
    } else {
        QCOMPARE(Run(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a-w"), program}).code,
                 0);
    }
    const QString log = m_dir.filePath(QStringLiteral("log"));
    QFile(log).open(QIODevice::WriteOnly);
    QFile::setPermissions(log, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), home + QStringLiteral("/lock"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VUZUR_TEST_LOG"), log);

    // WHEN it starts
    const Result started = Run(command.first(), command.mid(1), 120000, env);

    // THEN the books are the user's, made at this start, private, and the login shows
    QVERIFY2(started.code == 0, qPrintable(started.out));
    QFile logFile(log);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(logFile.readAll()), QStringLiteral("T登录窗口\t登录\n"));
    const QString books = home + QStringLiteral("/.local/share/Vuzur/");
    const QStringList files = FilesUnder(books);
    // The day's automatic backup comes after a login: none for a run that ended at it.
    QCOMPARE(files, (QStringList{QStringLiteral("Data/VEDOD.FDB"), QStringLiteral("Vuzur.ini"),
                                 QStringLiteral("diagnostics.log")}));
    QCOMPARE(OwnerBits(books + QStringLiteral("Vuzur.ini")), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(OwnerBits(books + QStringLiteral("Data/VEDOD.FDB")), QFile::ReadOwner | QFile::WriteOwner);
    // and the program folder is as it was.
    QCOMPARE(FilesUnder(program), shipped);
}

void TestPackage::firstStartBesideTheServersLockFolder()
{
    // GIVEN a machine where the Firebird server made /tmp/firebird, its own and closed to
    // others, and a new user with no FIREBIRD_LOCK of their own. A /tmp of the test's
    // own stands in for the machine's, so nothing shared is touched.
    if (::geteuid() != 0)
        QSKIP("needs root to own the lock folder and to start as another user");
    // getpwnam answers in one static record: keep the numbers.
    const passwd* found = ::getpwnam("nobody");
    QVERIFY(found);
    const passwd nobodyIds = *found;
    const passwd* nobody = &nobodyIds;
    found = ::getpwnam("firebird");
    const uid_t serverUser = found ? found->pw_uid : 0;
    const gid_t serverGroup = found ? found->pw_gid : 0;
    const QString program = m_root + QLatin1Char('/') + Program;
    if (!QFileInfo::exists(program + QStringLiteral("Vuzur_testhook")))
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Vuzur_testhook"),
                            program + QStringLiteral("Vuzur_testhook")));
    const QString tmp = m_dir.filePath(QStringLiteral("tmp"));
    const QString home = m_dir.filePath(QStringLiteral("home2"));
    // The test's folder shows at its own path inside that /tmp as well.
    const QString inside = tmp + QLatin1Char('/') + QFileInfo(m_dir.path()).fileName();
    QVERIFY(QDir().mkpath(tmp + QStringLiteral("/firebird")) && QDir().mkpath(home) && QDir().mkpath(inside));
    QCOMPARE(::chmod(QFile::encodeName(tmp).constData(), 01777), 0);
    QCOMPARE(::chmod(QFile::encodeName(tmp + QStringLiteral("/firebird")).constData(), 0770), 0);
    QCOMPARE(
        ::chown(QFile::encodeName(tmp + QStringLiteral("/firebird")).constData(), serverUser, serverGroup),
        0);
    QCOMPARE(::chown(QFile::encodeName(home).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const QString log = m_dir.filePath(QStringLiteral("log2"));
    QFile(log).open(QIODevice::WriteOnly);
    QFile::setPermissions(log, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "FIREBIRD_LOCK", "TMPDIR"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VUZUR_TEST_LOG"), log);

    // WHEN it starts as that user
    const Result started = Run(
        QStringLiteral("unshare"),
        {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("mount --bind \"$1\" \"$2\" && mount --rbind \"$3\" /tmp && shift 3 && exec \"$@\""),
         QStringLiteral("sh"), m_dir.path(), inside, tmp, QStringLiteral("setpriv"),
         QStringLiteral("--reuid=%1").arg(nobody->pw_uid), QStringLiteral("--regid=%1").arg(nobody->pw_gid),
         QStringLiteral("--clear-groups"), QStringLiteral("--"), program + QStringLiteral("Vuzur_testhook")},
        120000, env);

    // THEN the login shows on books made at this start, and the server's folder is as it was
    QVERIFY2(started.code == 0, qPrintable(started.out));
    QFile logFile(log);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(logFile.readAll()), QStringLiteral("T登录窗口\t登录\n"));
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/.local/share/Vuzur/Data/VEDOD.FDB")));
    QCOMPARE(QDir(tmp + QStringLiteral("/firebird")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
}

void TestPackage::settingsAreAConffile()
{
    const Result conffiles =
        Run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), m_deb, QStringLiteral("conffiles")});
    QCOMPARE(conffiles.code, 0);
    QCOMPARE(conffiles.out.trimmed(), QStringLiteral("/etc/vuzur/Vuzur.ini"));
    const QString system = m_root + QStringLiteral("/etc/vuzur/Vuzur.ini");
    QVERIFY(QFileInfo(system).isFile());
    QCOMPARE(QFileInfo(system).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::WriteGroup),
             QFile::ReadOther);
    const QFileInfo link(m_root + QLatin1Char('/') + Program + QStringLiteral("Vuzur.ini"));
    QVERIFY(link.isSymLink());
    QCOMPARE(link.canonicalFilePath(), QFileInfo(system).canonicalFilePath());
}

void TestPackage::rootKeepsBooksOfItsOwn()
{
    // GIVEN the unpacked package, started by root as sudo would (root's own home)
    if (::geteuid() != 0)
        QSKIP("needs root");
    const QString program = m_root + QLatin1Char('/') + Program;
    if (!QFileInfo::exists(program + QStringLiteral("Vuzur_testhook")))
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Vuzur_testhook"),
                            program + QStringLiteral("Vuzur_testhook")));
    const QStringList shipped = FilesUnder(program);
    const QString home = m_dir.filePath(QStringLiteral("roothome"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/lock")));
    const QString log = m_dir.filePath(QStringLiteral("log3"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), home + QStringLiteral("/lock"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VUZUR_TEST_LOG"), log);

    const Result started = Run(program + QStringLiteral("Vuzur_testhook"), {}, 120000, env);

    // THEN the login shows on books in root's data folder; the program folder holds none
    QVERIFY2(started.code == 0, qPrintable(started.out));
    QFile logFile(log);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(logFile.readAll()), QStringLiteral("T登录窗口\t登录\n"));
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/.local/share/Vuzur/Data/VEDOD.FDB")));
    QCOMPARE(FilesUnder(program), shipped);
}

VUZUR_TEST_MAIN(TestPackage)
#include "tst_package.moc"
