#include "tests/testlib/Privateserver.h"

#include "data/Maindm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>

namespace testlib {

namespace {

const QString serverProgram = QStringLiteral("/usr/sbin/firebird");
const QString installFolder = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
const QString systemSecurity = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
// The template database belongs to the user it was made with; on a server that user
// owns it, so Vuzur logs in as it, as a shared installation would.
const QString vuzurUser = QStringLiteral("AXLFWBXKZP");

QString randomPassword()
{
    // Srp takes long passwords, but the legacy tools read only the first 8 characters.
    static const char letters[] = "abcdefghijkmnpqrstuvwxyzACDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 16; ++i)
        password += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return password;
}

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free local port: %s", qPrintable(probe.errorString()));
    return probe.serverPort();
}

QString isqlProgram()
{
    for (const QString& candidate : {QStringLiteral("/usr/bin/isql-fb"), QStringLiteral("/usr/bin/isql")})
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    qFatal("isql-fb is missing (Debian package firebird3.0-utils)");
}

bool listens(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

int connectionNumber()
{
    static int number = 0;
    return ++number;
}

// Runs fn on a connection of its own to settings' database, closed afterwards.
template <typename Fn> void onOwnConnection(const TInstallSettings& settings, Fn fn)
{
    const QString name = QStringLiteral("testlib-server-%1").arg(connectionNumber());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        const TInstallSettings::Target target = settings.DatabaseTarget();
        db.setHostName(target.host);
        db.setPort(target.port);
        db.setDatabaseName(target.path);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        db.setConnectOptions(settings.ConnectOptions());
        if (!db.open())
            qFatal("cannot open %s: %s", qPrintable(settings.database), qPrintable(db.lastError().text()));
        fn(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

TPrivateServer::TPrivateServer(TUsers users)
{
    if (!QFileInfo(serverProgram).isExecutable())
        qFatal("%s is missing (Debian package firebird3.0-server)", qPrintable(serverProgram));
    if (!m_root.isValid())
        qFatal("cannot make the server's root folder");
    m_sysdbaPassword = randomPassword();
    m_userPassword = randomPassword();
    prepareRoot();
    setPasswords(users);
    // Between choosing a port and the server binding it another program may take it.
    QString why;
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        prepareRoot();
        if (startOnce(&why))
            return;
    }
    qFatal("the private Firebird server did not start: %s", qPrintable(why));
}

TPrivateServer::~TPrivateServer()
{
    Stop();
}

QString TPrivateServer::DataFolder() const
{
    return m_root.filePath(QStringLiteral("data"));
}

QString TPrivateServer::Address(const QString& file) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(file);
}

QString TPrivateServer::UserName() const
{
    return vuzurUser;
}

TInstallSettings TPrivateServer::Settings(const QString& file) const
{
    TInstallSettings settings;
    settings.database = Address(file);
    settings.user = UserName();
    settings.password = m_userPassword;
    return settings;
}

void TPrivateServer::WriteSettingsFile(const QString& file, const QString& iniPath) const
{
    QFile ini(iniPath);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        qFatal("cannot write %s", qPrintable(iniPath));
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QTextStream(&ini) << "[Database]\nPath=" << Address(file) << "\nUser=" << UserName()
                      << "\nPassword=" << m_userPassword << "\n";
}

QProcessEnvironment TPrivateServer::EmbeddedEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_root.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), m_root.filePath(QStringLiteral("tmp")));
    // The tools would otherwise log in with whatever the caller's shell carries.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

void TPrivateServer::prepareRoot()
{
    const QDir root(m_root.path());
    for (const QString& name :
         {QStringLiteral("UDF"), QStringLiteral("intl"), QStringLiteral("plugins"),
          QStringLiteral("firebird.msg"), QStringLiteral("plugins.conf"), QStringLiteral("fbtrace.conf")}) {
        const QString link = root.filePath(name);
        if (!QFileInfo(link).isSymLink() && !QFile::link(installFolder + QLatin1Char('/') + name, link))
            qFatal("cannot link %s into the server's root", qPrintable(name));
    }
    for (const QString& folder : {QStringLiteral("lock"), QStringLiteral("tmp"), QStringLiteral("data")})
        if (!root.mkpath(folder))
            qFatal("cannot make %s in the server's root", qPrintable(folder));
    QFile conf(root.filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        qFatal("cannot write the server's firebird.conf");
    QTextStream out(&conf);
    if (m_port > 0)
        out << "RemoteServicePort = " << m_port << "\n";
    out << "RemoteBindAddress = 127.0.0.1\n";
    // Without it Debian's build keeps using the system's security database.
    out << "SecurityDatabase = " << root.filePath(QStringLiteral("security3.fdb")) << "\n";
}

void TPrivateServer::setPasswords(TUsers users)
{
    const QString security = m_root.filePath(QStringLiteral("security3.fdb"));
    QString script;
    // The system's copy is readable by root and the firebird group only; elsewhere an
    // empty database serves: the Srp plugin makes its tables on first use. With SYSDBA
    // alone it is always empty, as users added to the system's would come along.
    if (users == TUsers::SysdbaOnly || !QFile::copy(systemSecurity, security))
        script += QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n").arg(security);
    QFile::setPermissions(security, QFile::ReadOwner | QFile::WriteOwner);
    script +=
        QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1' USING PLUGIN Srp;\n").arg(m_sysdbaPassword);
    if (users == TUsers::SysdbaAndVuzur)
        script += QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2' USING PLUGIN Srp;\n")
                      .arg(vuzurUser, m_userPassword);
    script += QStringLiteral("COMMIT;\n");
    QProcess isql;
    isql.setProcessEnvironment(EmbeddedEnvironment());
    isql.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-b")};
    if (QFile::exists(security))
        arguments << QStringLiteral("-user") << QStringLiteral("SYSDBA") << security;
    isql.start(isqlProgram(), arguments);
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000) || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
        qFatal("cannot set the private server's passwords: %s", isql.readAll().constData());
}

bool TPrivateServer::startOnce(QString* why)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(EmbeddedEnvironment());
    m_process->setStandardOutputFile(m_root.filePath(QStringLiteral("server.log")), QIODevice::Append);
    m_process->setStandardErrorFile(m_root.filePath(QStringLiteral("server.log")), QIODevice::Append);
    // A test that ends on a fatal error or a timeout takes its server with it.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process->start(serverProgram, {});
    if (!m_process->waitForStarted(10000)) {
        *why = m_process->errorString();
        m_process.reset();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        if (m_process->state() != QProcess::Running) {
            QFile log(m_root.filePath(QStringLiteral("server.log")));
            log.open(QIODevice::ReadOnly);
            *why = QStringLiteral("it ended at once: ") + QString::fromLocal8Bit(log.readAll());
            m_process.reset();
            return false;
        }
        if (listens(m_port))
            return true;
        QThread::msleep(20);
    }
    *why = QStringLiteral("it did not listen on port %1").arg(m_port);
    Stop();
    return false;
}

void TPrivateServer::Start()
{
    if (Running())
        return;
    QString why;
    if (!startOnce(&why))
        qFatal("the private Firebird server did not start again: %s", qPrintable(why));
}

void TPrivateServer::Stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // The server shuts down on SIGTERM, but now and then it stays; then it is killed.
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

void TPrivateServer::Kill()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
    m_process.reset();
}

qint64 TPrivateServer::Pid() const
{
    return Running() ? m_process->processId() : 0;
}

bool TPrivateServer::Running() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString TPrivateServer::NewDatabase(const QString& source)
{
    const QString from = source.isEmpty() ? qEnvironmentVariable("VUZUR_TEMPLATE_DB") : source;
    if (from.isEmpty() || !QFile::exists(from))
        qFatal("no template database to copy (run the tests through ctest)");
    const QString path = QDir(DataFolder()).filePath(QStringLiteral("BOOKS%1.FDB").arg(++m_databases));
    QFile::remove(path);
    if (!QFile::copy(from, path))
        qFatal("cannot copy %s to %s", qPrintable(from), qPrintable(path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

TServerDatabase::TServerDatabase(TPrivateServer& server) : m_server(server), m_path(server.NewDatabase())
{
    m_module = std::make_unique<T主数据模块>(nullptr, Settings());
}

TServerDatabase::~TServerDatabase()
{
    m_module.reset();
    QFile::remove(m_path);
}

void TServerDatabase::Exec(const QString& sql) const
{
    onOwnConnection(Settings(), [&sql](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("test statement failed: %s\n%s", qPrintable(sql), qPrintable(q.lastError().text()));
    });
}

QVariant TServerDatabase::Scalar(const QString& sql) const
{
    QVariant value;
    onOwnConnection(Settings(), [&sql, &value](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(sql))
            qFatal("test query failed: %s\n%s", qPrintable(sql), qPrintable(q.lastError().text()));
        if (q.next())
            value = q.value(0);
    });
    return value;
}

int TServerDatabase::Count(const QString& table) const
{
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInt();
}

} // namespace testlib
