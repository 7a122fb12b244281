// Installation settings: one INI file beside the program, or in the user's books folder.
#pragma once

#include <QString>
#include <QStringList>

struct TInstallSettings
{
    // A local file (relative to the program folder, or absolute) or a Firebird
    // server address "host[/port]:path-or-alias".
    QString database = QStringLiteral("Data/VEDOD.FDB");
    QString user = QStringLiteral("axlfwbxkzp");
    QString password = QStringLiteral("plumtrees");
    // [Database] Role: the database role a seat's login works in on a server (its
    // rights in the books); empty for the books' owner and on an embedded file.
    QString role;
    QString homePage = QStringLiteral("www.vuzur.example");
    QString mail = QStringLiteral("support@vuzur.example");
    QString notice = QStringLiteral("版权所有 (C) 青枫软件工作室");
    // [Backup]: the folder (empty: "Backup" beside the database), automatic backups at
    // exit, and how many automatic ones are kept.
    QString backupFolder;
    bool backupAuto = true;
    int backupKeep = 10;

    // What was wrong with the file, one clear Chinese sentence each; the defaults
    // stand in for whatever could not be read.
    QStringList problems;
    // A relative database path is read against this folder (ending in '/'): the folder
    // of the file read, or the program folder.
    QString directory;

    static QString FileName(); // Vuzur.ini where the books live (TBooks)
    static TInstallSettings Read(const QString& fileName = FileName());

    // Host, port and path of the database; host is empty for a local file.
    struct Target
    {
        QString host;
        int port = -1;
        QString path;
    };
    Target DatabaseTarget() const;
    // The driver's connection options for the role (empty without one).
    QString ConnectOptions() const;
};
