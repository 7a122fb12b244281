// A small HTTP server on 127.0.0.1 for the update checker's tests: it serves fixed
// answers by path, can misbehave on purpose, and records every connection.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

class QTcpSocket;
class QTimer;

class TTestServer : public QObject
{
    Q_OBJECT

public:
    enum class Mode {
        Normal,  // status, headers and body, then close
        Silent,  // reads the request and never answers
        Flood,   // a 200 without length, then body bytes as fast as the client takes them
        Trickle, // a 200 without length, then one byte every 50 ms
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        Mode mode = Mode::Normal;
        bool contentLength = true;
    };

    struct Connection
    {
        QByteArray received;
        QString path; // of the request, empty when none came
        bool closedByPeer = false;
        qint64 bodyBytesSent = 0;
    };

    explicit TTestServer(QObject* parent = nullptr);
    ~TTestServer() override;

    quint16 Port() const { return m_server.serverPort(); }
    QString Url(const QString& path) const;

    void Serve(const QString& path, const Response& response);
    // A 200 with body at path.
    void ServeText(const QString& path, const QByteArray& body);
    // A redirect from path to location.
    void ServeRedirect(const QString& path, const QByteArray& location, int status = 302);

    // Stops listening; the port then refuses connections.
    void Close();

    // In the order the connections were accepted.
    const QList<Connection>& Connections() const { return m_connections; }
    // Connections that ended without a byte from the client.
    int Probes() const;
    QStringList Requests() const;

private:
    struct Peer
    {
        QTcpSocket* socket = nullptr;
        qsizetype index = 0;
        bool answered = false;
        QTimer* timer = nullptr;
    };

    void Accept();
    void Read(Peer* peer);
    void Answer(Peer* peer, const QString& path);
    void Feed(Peer* peer, const QByteArray& bytes);

    QTcpServer m_server;
    QMap<QString, Response> m_responses;
    QList<Connection> m_connections;
    QList<Peer*> m_peers;
};
