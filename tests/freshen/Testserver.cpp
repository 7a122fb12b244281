#include "tests/freshen/Testserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {

// A misbehaving answer still ends by itself: bounded in bytes and in time.
constexpr qint64 FloodLimit = 32 * 1024 * 1024;
constexpr int TrickleTicks = 1200;

QByteArray ReasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

TTestServer::TTestServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TTestServer::Accept);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("the test server cannot listen on 127.0.0.1");
}

TTestServer::~TTestServer()
{
    for (Peer* peer : m_peers) {
        peer->socket->disconnect(this);
        peer->socket->abort();
        delete peer;
    }
}

QString TTestServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
}

void TTestServer::Serve(const QString& path, const Response& response)
{
    m_responses.insert(path, response);
}

void TTestServer::ServeText(const QString& path, const QByteArray& body)
{
    Response response;
    response.body = body;
    Serve(path, response);
}

void TTestServer::ServeRedirect(const QString& path, const QByteArray& location, int status)
{
    Response response;
    response.status = status;
    response.headers.append({"Location", location});
    Serve(path, response);
}

void TTestServer::Close()
{
    m_server.close();
}

int TTestServer::Probes() const
{
    int probes = 0;
    for (const Connection& c : m_connections)
        probes += c.received.isEmpty() && c.closedByPeer ? 1 : 0;
    return probes;
}

QStringList TTestServer::Requests() const
{
    QStringList paths;
    for (const Connection& c : m_connections)
        if (!c.path.isEmpty())
            paths << c.path;
    return paths;
}

void TTestServer::Accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto* peer = new Peer;
        peer->socket = socket;
        peer->index = m_connections.size();
        m_connections.append(Connection());
        m_peers.append(peer);
        connect(socket, &QTcpSocket::readyRead, this, [this, peer] { Read(peer); });
        connect(socket, &QTcpSocket::disconnected, this, [this, peer] {
            if (!peer->answered)
                m_connections[peer->index].closedByPeer = true;
            if (peer->timer)
                peer->timer->stop();
        });
        Read(peer);
    }
}

void TTestServer::Read(Peer* peer)
{
    Connection& c = m_connections[peer->index];
    c.received += peer->socket->readAll();
    if (peer->answered || !c.received.contains("\r\n\r\n"))
        return;
    // "GET /path HTTP/1.1"
    const QList<QByteArray> words = c.received.left(c.received.indexOf("\r\n")).split(' ');
    c.path = words.size() >= 2 ? QString::fromLatin1(words.at(1)) : QStringLiteral("?");
    peer->answered = true;
    Answer(peer, c.path);
}

void TTestServer::Answer(Peer* peer, const QString& path)
{
    const auto found = m_responses.constFind(path);
    Response response;
    if (found == m_responses.constEnd())
        response.status = 404;
    else
        response = *found;
    if (response.mode == Mode::Silent)
        return;

    const bool endless = response.mode == Mode::Flood || response.mode == Mode::Trickle;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + ReasonOf(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (response.contentLength && !endless)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Content-Type: text/plain\r\nConnection: close\r\n\r\n";
    peer->socket->write(head);

    switch (response.mode) {
    case Mode::Normal:
        Feed(peer, response.body);
        peer->socket->disconnectFromHost();
        break;
    case Mode::Flood: {
        const QByteArray chunk(16 * 1024, 'x');
        const auto more = [this, peer, chunk] {
            const auto open = [peer] { return peer->socket->state() == QAbstractSocket::ConnectedState; };
            while (open() && peer->socket->bytesToWrite() < 4 * chunk.size() &&
                   m_connections[peer->index].bodyBytesSent < FloodLimit)
                Feed(peer, chunk);
            if (open() && m_connections[peer->index].bodyBytesSent >= FloodLimit)
                peer->socket->disconnectFromHost();
        };
        connect(peer->socket, &QTcpSocket::bytesWritten, this, more);
        Feed(peer, response.body);
        more();
        break;
    }
    case Mode::Trickle: {
        Feed(peer, response.body);
        peer->timer = new QTimer(this);
        auto ticks = std::make_shared<int>(0);
        connect(peer->timer, &QTimer::timeout, this, [this, peer, ticks] {
            if (++*ticks > TrickleTicks || peer->socket->state() != QAbstractSocket::ConnectedState) {
                peer->timer->stop();
                peer->socket->disconnectFromHost();
                return;
            }
            Feed(peer, "x");
        });
        peer->timer->start(50);
        break;
    }
    case Mode::Silent:
        break;
    }
}

void TTestServer::Feed(Peer* peer, const QByteArray& bytes)
{
    peer->socket->write(bytes);
    m_connections[peer->index].bodyBytesSent += bytes.size();
}
