#include "freshen/Freshenbase.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTimer>
#include <filesystem>
#include <memory>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

namespace freshen {

std::optional<QStringList> ReadLines(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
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

std::optional<QString> WebAddress(const QString& target)
{
    const QUrl url(target.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return std::nullopt;
    return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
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
    // A coarse timer may end the wait up to 5 % before the promised limit.
    deadline.setTimerType(Qt::PreciseTimer);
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

namespace {

enum class TStep { Failed, Done, Redirect };

// One GET within the overall deadline. A 3xx with a Location is not followed here;
// its body is dropped and the caller decides whether to go on.
TStep FetchOnce(QNetworkAccessManager& manager, const QUrl& address, QFile& file,
                const TDownloadLimits& limits, const QDeadlineTimer& deadline, QUrl& next)
{
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // Keeps a flooding server from filling memory between two reads.
    reply->setReadBufferSize(limits.maxBytes + 1);

    QEventLoop loop;
    bool failed = false;
    bool redirect = false;
    qint64 received = 0;
    const auto fail = [&] {
        failed = true;
        loop.quit();
    };
    const auto take = [&] {
        if (failed)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        redirect = status >= 300 && status <= 399 && reply->hasRawHeader("Location");
        if (redirect) {
            reply->readAll();
            return;
        }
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
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer); // the limit holds to the millisecond, not 5 % early
    QObject::connect(&timer, &QTimer::timeout, &loop, fail);
    timer.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
    if (!reply->isFinished())
        loop.exec();

    if (!failed && reply->isFinished())
        take();
    if (failed || !reply->isFinished()) {
        reply->abort();
        return TStep::Failed;
    }
    if (redirect) {
        next = address.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        return TStep::Redirect;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        return TStep::Failed;
    return TStep::Done;
}

} // namespace

bool DownloadToFile(const QUrl& address, const QString& path, const TDownloadLimits& limits)
{
    if (!address.isValid() || !IsDownloadScheme(address.scheme()))
        return false;
    // A hidden temporary beside the target, so the final rename stays on one file system.
    const QFileInfo target(path);
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!file.open())
        return false;
    const auto commit = [&file, &path] {
        if (!file.flush())
            return false;
        file.close();
        std::error_code error;
        std::filesystem::rename(file.fileName().toStdU16String(), path.toStdU16String(), error);
        return !error;
    };

    QNetworkAccessManager manager;
    const QDeadlineTimer deadline(limits.timeoutMs, Qt::PreciseTimer);
    QUrl current = address;
    for (int redirects = 0;; ++redirects) {
        QUrl next;
        const TStep step = FetchOnce(manager, current, file, limits, deadline, next);
        if (step == TStep::Done)
            return commit();
        const bool downgrade =
            current.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https");
        if (step == TStep::Failed || redirects >= limits.maxRedirects || !next.isValid() ||
            !IsDownloadScheme(next.scheme()) || downgrade) {
            return false;
        }
        current = next;
    }
}

} // namespace freshen
