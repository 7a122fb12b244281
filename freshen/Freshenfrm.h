// The update checker's hidden main window: one check per construction.
#pragma once

#include "freshen/Freshenbase.h"

#include <QStringList>
#include <QWidget>
#include <optional>

class QTcpSocket;

// Everything a test may want to shorten or move; the defaults are the program's.
struct TFreshenOptions
{
    QString directory;  // Freshen.dat and Freshen.ver; empty: AppDirectory()
    int pauseMs = 2000; // after the question, whatever the answer
    int probeTimeoutMs = 10000;
    int downloadTimeoutMs = 10000;
    qint64 maxVersionFileBytes = qint64{64} * 1024;
    int maxRedirects = 3;
};

class TMainForm : public QWidget
{
    Q_OBJECT

public:
    // Runs the whole check before it returns; the window is never shown.
    explicit TMainForm(const TFreshenOptions& options = {}, QWidget* parent = nullptr);

    void Start();
    bool LoadSettings();
    bool DownloadVersionFile();
    bool HasSignature();
    bool IsNewer();

    // The end of the program has been asked for.
    bool Ended() const { return m_ended; }
    QString Directory() const { return m_directory; }

    QTcpSocket* TcpClient1;
    QStringList Settings;
    QStringList VersionInfo;
    QString Url;
    QString Version;
    QString Goto;

signals:
    void ended();

private:
    void TcpClient1Connect();
    void TcpClient1Error();
    void EndProgram();

    TFreshenOptions m_options;
    QString m_directory;
    std::optional<freshen::TServer> m_server;
    bool m_ended = false;
};
