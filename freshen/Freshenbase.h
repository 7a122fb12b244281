// The update checker's pieces that need no window: name=value lines, the server
// address rule, version dates, and the bounded probe and download.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QTcpSocket;

namespace freshen {

// Reads a regular text file as lines (a leading byte-order mark is dropped). Returns
// nothing when the file cannot be read or is no regular file (a FIFO would hang us).
std::optional<QStringList> ReadLines(const QString& path);

// The value of the first line whose name (the text before the first '=') matches name
// without regard to case; names and values are trimmed. A missing name gives "".
QString ValueOf(const QStringList& lines, const QString& name);

// A version date written yyyy-M-d, with or without leading zeros; invalid otherwise.
QDate ReadVersionDate(const QString& text);

// Where the reachability probe goes and what is downloaded.
struct TServer
{
    QString host;
    quint16 port = 0;
    QUrl address;
};

// The rule that lets the one "url" setting serve both probe and download:
// - a full address http://host[:port]/path (or https:// where TLS is available) is
//   downloaded as it is; its host is probed on "port", or, when "port" is empty, on the
//   address's own port (80 for http, 443 for https);
// - a bare host name means http://host/Freshen.ver, probed on "port" or 80.
// Anything else, and a "port" that is not a number from 1 to 65535, gives nothing.
std::optional<TServer> ResolveServer(const QString& url, const QString& port);

// The address the opener may be handed for a "goto": only an http:// or https://
// address with a host, fully encoded (so it never starts with "-"); nothing otherwise.
std::optional<QString> WebAddress(const QString& target);

// Whether the download may use https (a TLS backend is installed).
bool HttpsAvailable();

// Connects socket to host:port and closes it at once without sending anything. False
// on any socket error and when no connection is made within timeoutMs.
bool Probe(QTcpSocket& socket, const QString& host, quint16 port, int timeoutMs);

struct TDownloadLimits
{
    int timeoutMs = 10000;               // the whole download, redirects included
    qint64 maxBytes = qint64{64} * 1024; // a larger body is refused
    int maxRedirects = 3;
};

// Downloads address into path. The body goes to a temporary file beside path that
// replaces path only when the whole download succeeded (a 2xx answer within the
// limits); otherwise path is left as it was and nothing else stays behind. The
// replacement is a rename: a symbolic link at path is replaced, never written through. Redirects
// are followed only to http or https, never from https to http.
bool DownloadToFile(const QUrl& address, const QString& path, const TDownloadLimits& limits);

} // namespace freshen
