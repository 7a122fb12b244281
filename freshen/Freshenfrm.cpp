#include "freshen/Freshenfrm.h"

#include "vesk/Veskbase.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTcpSocket>
#include <chrono>
#include <thread>

namespace {

const QString SettingsFileName = QStringLiteral("Freshen.dat");
const QString VersionFileName = QStringLiteral("Freshen.ver");
const QString Signature = QStringLiteral("__Freshen__");

} // namespace

TMainForm::TMainForm(const TFreshenOptions& options, QWidget* parent)
    : QWidget(parent), TcpClient1(new QTcpSocket(this)), m_options(options),
      m_directory(options.directory.isEmpty() ? AppDirectory() : options.directory)
{
    if (!m_directory.endsWith(QLatin1Char('/')))
        m_directory += QLatin1Char('/');
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("在线更新"));
    TcpClient1->setObjectName(QStringLiteral("TcpClient1"));
    // Never shown, but the question box it owns is centred on it: keep it mid-screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(400, 300),
                                        screen->availableGeometry()));
    Start();
}

void TMainForm::Start()
{
    if (!LoadSettings())
        return;
    if (!m_server) {
        EndProgram();
        return;
    }
    if (freshen::Probe(*TcpClient1, m_server->host, m_server->port, m_options.probeTimeoutMs))
        TcpClient1Connect();
    else
        TcpClient1Error();
}

bool TMainForm::LoadSettings()
{
    Settings.clear();
    const std::optional<QStringList> lines = freshen::ReadLines(m_directory + SettingsFileName);
    if (!lines) {
        EndProgram();
        return false;
    }
    Settings = *lines;
    Url = freshen::ValueOf(Settings, QStringLiteral("url"));
    Version = freshen::ValueOf(Settings, QStringLiteral("ver"));
    Goto = freshen::ValueOf(Settings, QStringLiteral("goto"));
    m_server = freshen::ResolveServer(Url, freshen::ValueOf(Settings, QStringLiteral("port")));
    return true;
}

bool TMainForm::DownloadVersionFile()
{
    if (!m_server)
        return false;
    freshen::TDownloadLimits limits;
    limits.timeoutMs = m_options.downloadTimeoutMs;
    limits.maxBytes = m_options.maxVersionFileBytes;
    limits.maxRedirects = m_options.maxRedirects;
    return freshen::DownloadToFile(m_server->address, m_directory + VersionFileName, limits);
}

bool TMainForm::HasSignature()
{
    VersionInfo.clear();
    const std::optional<QStringList> lines = freshen::ReadLines(m_directory + VersionFileName);
    if (!lines || lines->isEmpty())
        return false;
    VersionInfo = *lines;
    return VersionInfo.first().startsWith(Signature, Qt::CaseSensitive);
}

bool TMainForm::IsNewer()
{
    const QDate installed = freshen::ReadVersionDate(Version);
    const QDate published = freshen::ReadVersionDate(freshen::ValueOf(VersionInfo, QStringLiteral("ver")));
    return installed.isValid() && published.isValid() && published > installed;
}

void TMainForm::TcpClient1Connect()
{
    // Probe already closed by freshen::Probe; nothing was sent on it.
    if (DownloadVersionFile() && HasSignature() && IsNewer()) {
        // Only a web page is opened: a "goto" naming a program or an option is ignored.
        if (AskBox(QStringLiteral("有新版本软件是否查看？"), this))
            if (const std::optional<QString> page = freshen::WebAddress(Goto))
                StartProgram(*page, QStringLiteral("0"), QStringLiteral("0"));
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.pauseMs));
    }
    EndProgram();
}

void TMainForm::TcpClient1Error()
{
    TcpClient1->abort();
    EndProgram();
}

void TMainForm::EndProgram()
{
    if (m_ended)
        return;
    m_ended = true;
    emit ended();
}
