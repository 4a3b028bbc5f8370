/*
 * Passes small numbered messages between running programs of one user over local sockets. Sender
 * and listener derive the same socket name from a title; Post connects, writes one fixed-size
 * record and hangs up, while the channel from Listen collects incoming bytes, cuts them into
 * records and gives each to its handler. The listener works through Qt signals, so its thread
 * needs a running event loop, whereas Post blocks with short time limits.
 */
#include "platform/qt/qt_services.h"

#include "platform/profile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace platform {

namespace {

// One record a message: a tag, then the message number and its parameters.
constexpr quint32 kRecordTag = 0x4B565032; // "KVP2"
// 24 bytes: tag, message number, wParam and lParam. It must match what Encode writes, since the
// reader cuts the stream by this size alone.
constexpr int kRecordSize = 4 + 4 + 8 + 8;

// The parameters travel as 64 bits whatever the pointer size, in a fixed byte order that the
// reader sets as well.
QByteArray Encode(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << kRecordTag << quint32(message) << quint64(wParam) << qint64(lParam);
    return data;
}

} // namespace

std::string PeerSocketName(const std::string& title)
{
    // Per user and configuration: programs run with another configuration
    // folder (tests, second set-ups) never meet ours.
    QByteArray key = QByteArray::number(static_cast<qulonglong>(::getuid())) + '\n' +
                     QByteArray::fromStdString(ProfileFolder()) + '\n' +
                     QByteArray::fromStdString(title);
    // Hashing gives a name of 27 characters ("kv-" and 24 hex digits) however long the title or
    // folder is; local socket paths have a short length limit.
    QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24);
    return "kv-" + hash.toStdString();
}

// True means the bytes were handed to the socket, not that the other side has handled them. With
// nobody listening it returns false after at most half a second.
bool QtPeerService::Post(const std::string& title, uint32_t message, uintptr_t wParam,
                         intptr_t lParam)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(PeerSocketName(title)));
    if (!socket.waitForConnected(500))
        return false;
    socket.write(Encode(message, wParam, lParam));
    bool written = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    // The disconnect may already be complete, and waiting is only meaningful while it is still
    // under way.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(200);
    return written;
}

namespace {

class QtPeerChannel final : public PeerChannel
{
public:
    QtPeerChannel(const std::string& title, std::function<void(const Message&)> handler);
    bool IsListening() const override { return m_impl->server.isListening(); }

private:
    struct Impl
    {
        QLocalServer server;
        std::function<void(const Message&)> handler;
    };
    // On the heap so that the address the signal handlers capture stays the same for the life of
    // the channel.
    std::unique_ptr<Impl> m_impl = std::make_unique<Impl>();
};

QtPeerChannel::QtPeerChannel(const std::string& title, std::function<void(const Message&)> handler)
{
    m_impl->handler = std::move(handler);
    QString name = QString::fromStdString(PeerSocketName(title));
    // Must come before listen, which creates the socket with these access rights: only the same
    // user may connect.
    m_impl->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_impl->server.listen(name)) {
        // A socket left by a listener that died answers nobody: take it over.
        QLocalSocket probe;
        probe.connectToServer(name);
        // Somebody answered, so a living listener owns the name. This channel stays idle and
        // IsListening tells the caller so.
        if (probe.waitForConnected(200))
            return;
        QLocalServer::removeServer(name);
        if (!m_impl->server.listen(name))
            return;
    }
    Impl* impl = m_impl.get();
    QObject::connect(&impl->server, &QLocalServer::newConnection, &impl->server, [impl] {
        // One signal may stand for several waiting connections, so take them until none is left.
        while (QLocalSocket* client = impl->server.nextPendingConnection()) {
            // Each connection has its own buffer, kept alive by the lambda that holds it.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(client, &QLocalSocket::readyRead, client, [impl, client, buffer] {
                buffer->append(client->readAll());
                // Data arrives in pieces of any size. With 30 bytes buffered, one record of 24 is
                // handled and 6 bytes wait for the next readyRead.
                while (buffer->size() >= kRecordSize) {
                    QDataStream in(buffer->left(kRecordSize));
                    in.setByteOrder(QDataStream::LittleEndian);
                    quint32 tag, message;
                    quint64 wParam;
                    qint64 lParam;
                    in >> tag >> message >> wParam >> lParam;
                    buffer->remove(0, kRecordSize);
                    // After a wrong tag there is no telling where the next record starts, so the
                    // rest is dropped and the connection closed.
                    if (tag != kRecordTag) {
                        buffer->clear();
                        client->disconnectFromServer();
                        return;
                    }
                    Message m;
                    // The record carries no window, so the message is addressed to any.
                    m.window = kAnyWindow;
                    m.message = message;
                    m.wParam = static_cast<uintptr_t>(wParam);
                    m.lParam = static_cast<intptr_t>(lParam);
                    if (impl->handler)
                        impl->handler(m);
                }
            });
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
}

} // namespace

std::unique_ptr<PeerChannel> QtPeerService::Listen(const std::string& title,
                                                   std::function<void(const Message&)> handler)
{
    return std::make_unique<QtPeerChannel>(title, std::move(handler));
}

} // namespace platform
