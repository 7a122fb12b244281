// A Firebird server of our own for the tests and benchmarks that share books between
// processes: Debian's server binary run as the current user on a free local port,
// with its own root folder, security database, lock and temporary folders. The
// system's server, if there is one, is never touched.
#pragma once

#include "data/Installsettings.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class T主数据模块;

namespace testlib {

class TPrivateServer
{
public:
    enum class TUsers { SysdbaAndVuzur, SysdbaOnly };
    // Prepares the root folder and starts the server; ends the program through qFatal
    // when it cannot (a missing package says which one).
    explicit TPrivateServer(TUsers users = TUsers::SysdbaAndVuzur);
    ~TPrivateServer(); // stops the server and removes its root folder
    TPrivateServer(const TPrivateServer&) = delete;
    TPrivateServer& operator=(const TPrivateServer&) = delete;

    // Starts the server again after Stop(), on the same port; waits until it listens.
    void Start();
    // Stops it by its pid and waits until it is gone; its clients lose their connection.
    void Stop();
    // Ends it at once (SIGKILL), as a crash or a pulled cable would.
    void Kill();
    bool Running() const;
    // The server process's id while it runs, else 0.
    qint64 Pid() const;

    int Port() const { return m_port; }
    QString Root() const { return m_root.path(); }
    // Where the databases it serves lie.
    QString DataFolder() const;
    // The file's address for a client: 127.0.0.1/port:file.
    QString Address(const QString& file) const;

    QString SysdbaPassword() const { return m_sysdbaPassword; }
    // The database user Vuzur logs in as; it owns the databases made from the template.
    QString UserName() const;
    QString UserPassword() const { return m_userPassword; }
    // Installation settings that open file on this server as Vuzur's user.
    TInstallSettings Settings(const QString& file) const;
    // Writes a Vuzur.ini at iniPath with those settings, for a process of its own.
    void WriteSettingsFile(const QString& file, const QString& iniPath) const;

    // A fresh copy of source (default: the tests' template database) in the data
    // folder; returns the file's path.
    QString NewDatabase(const QString& source = QString());

    // The environment that makes Firebird's own tools work on this root as embedded
    // (for isql-fb on the security database).
    QProcessEnvironment EmbeddedEnvironment() const;

private:
    void prepareRoot();
    void setPasswords(TUsers users);
    bool startOnce(QString* why);

    QTemporaryDir m_root;
    int m_port = 0;
    QString m_sysdbaPassword;
    QString m_userPassword;
    std::unique_ptr<QProcess> m_process;
    int m_databases = 0;
};

// A fresh database on a private server for one test, opened through the real main
// data module.
class TServerDatabase
{
public:
    explicit TServerDatabase(TPrivateServer& server);
    ~TServerDatabase();
    TServerDatabase(const TServerDatabase&) = delete;
    TServerDatabase& operator=(const TServerDatabase&) = delete;

    QString Path() const { return m_path; }
    TInstallSettings Settings() const { return m_server.Settings(m_path); }
    T主数据模块* Module() const { return m_module.get(); }

    // Each on a connection of its own, so they also work while the module's is lost.
    void Exec(const QString& sql) const;
    QVariant Scalar(const QString& sql) const;
    int Count(const QString& table) const;

private:
    TPrivateServer& m_server;
    QString m_path;
    std::unique_ptr<T主数据模块> m_module;
};

} // namespace testlib
