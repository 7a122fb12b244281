#include "freshen/Freshenbase.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <memory>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

namespace freshen {

std::optional<QStringList> ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    QStringList lines;
    QString line;
    while (in.readLineInto(&line))
        lines << line;
    return lines;
}

QString ValueOf(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        if (line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return QString();
}

QDate ReadVersionDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

bool HttpsAvailable()
{
#if QT_CONFIG(ssl)
    return QSslSocket::supportsSsl();
#else
    return false;
#endif
}

namespace {

bool IsDownloadScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || (scheme == QLatin1String("https") && HttpsAvailable());
}

std::optional<quint16> ReadPort(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

} // namespace

std::optional<TServer> ResolveServer(const QString& url, const QString& port)
{
    const QString value = url.trimmed();
    const QString portText = port.trimmed();
    std::optional<quint16> probePort;
    if (!portText.isEmpty()) {
        probePort = ReadPort(portText);
        if (!probePort)
            return std::nullopt;
    }

    TServer server;
    if (value.contains(QLatin1String("://"))) {
        server.address = QUrl(value, QUrl::StrictMode);
        if (!server.address.isValid() || !IsDownloadScheme(server.address.scheme()))
            return std::nullopt;
        server.host = server.address.host();
        const int defaultPort = server.address.scheme() == QLatin1String("https") ? 443 : 80;
        server.port = probePort ? *probePort : quint16(server.address.port(defaultPort));
    } else {
        // Only a host name: anything that looks like a path, port or user is refused
        // rather than guessed at.
        static const QRegularExpression notHost(QStringLiteral("[\\s/\\\\:@?#\\[\\]%]"));
        if (value.isEmpty() || value.contains(notHost))
            return std::nullopt;
        server.address.setScheme(QStringLiteral("http"));
        server.address.setHost(value, QUrl::StrictMode);
        server.address.setPath(QStringLiteral("/Freshen.ver"));
        if (!server.address.isValid())
            return std::nullopt;
        server.host = server.address.host();
        server.port = probePort ? *probePort : quint16(80);
    }
    if (server.host.isEmpty())
        return std::nullopt;
    return server;
}

bool Probe(QTcpSocket& socket, const QString& host, quint16 port, int timeoutMs)
{
    socket.abort();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    socket.connectToHost(host, port);
    // The connect may already have ended inside connectToHost (an address literal on
    // this machine, a malformed name): then there is nothing to wait for.
    const auto pending = [&socket] {
        return socket.state() == QAbstractSocket::HostLookupState ||
               socket.state() == QAbstractSocket::ConnectingState;
    };
    if (pending())
        loop.exec();
    const bool connected = socket.state() == QAbstractSocket::ConnectedState;
    // Close without a byte sent: the connection only proves that the server is there.
    socket.abort();
    return connected;
}

bool DownloadToFile(const QUrl& address, const QString& path, const TDownloadLimits& limits)
{
    if (!address.isValid() || !IsDownloadScheme(address.scheme()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // Keeps a flooding server from filling memory between two reads.
    reply->setReadBufferSize(limits.maxBytes + 1);

    QEventLoop loop;
    bool failed = false;
    qint64 received = 0;
    int redirects = 0;
    QUrl current = address;
    const auto fail = [&] {
        failed = true;
        loop.quit();
    };
    const auto take = [&] {
        if (failed)
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes)
            return fail();
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (received > limits.maxBytes)
            return fail();
        if (file.write(chunk) != chunk.size())
            return fail();
    };

    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl& to) {
        const QUrl target = current.resolved(to);
        const bool downgrade = current.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
        if (++redirects > limits.maxRedirects || !IsDownloadScheme(target.scheme()) || downgrade)
            return fail();
        current = target;
        emit reply->redirectAllowed();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, fail);
    deadline.start(limits.timeoutMs);
    if (!reply->isFinished())
        loop.exec();

    if (!failed && reply->isFinished())
        take();
    if (failed || !reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        reply->abort();
        file.cancelWriting();
        return false;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace freshen
