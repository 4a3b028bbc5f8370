#include "platform/qt/qt_services.h"

#include "platform/peers.h"
#include "platform/profile.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace platform {

namespace {

constexpr const char* kForwardCommand = "forward\n";

std::string LockName(const std::string& name)
{
    std::string safe;
    for (char c : name)
        safe += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return safe;
}

} // namespace

namespace {

class QtInstanceLock final : public InstanceLock
{
public:
    explicit QtInstanceLock(std::string name) : m_impl(std::make_unique<Impl>())
    {
        m_impl->name = std::move(name);
    }
    ~QtInstanceLock() override { Release(); }

    bool Acquire() override;
    bool BringOtherForward() override;
    void SetForwardHandler(std::function<void()> handler) override;
    void Release() override;
    bool IsHeld() const override;

private:
    struct Impl
    {
        std::string name;
        std::unique_ptr<QLockFile> lock;
        std::unique_ptr<QLocalServer> server;
        std::function<void()> forward;
        bool held = false;
    };
    std::unique_ptr<Impl> m_impl;
};

} // namespace

std::unique_ptr<InstanceLock> QtInstanceService::MakeLock(const std::string& name)
{
    return std::make_unique<QtInstanceLock>(name);
}

bool QtInstanceLock::Acquire()
{
    if (m_impl->held)
        return true;
    QString folder = QString::fromStdString(ProfileFolder());
    QDir().mkpath(folder);
    QString path = folder + "/" + QString::fromStdString(LockName(m_impl->name)) + ".lock";
    m_impl->lock = std::make_unique<QLockFile>(path);
    // A lock left by a copy that died is taken over at once.
    m_impl->lock->setStaleLockTime(0);
    if (!m_impl->lock->tryLock(0)) {
        if (m_impl->lock->error() == QLockFile::LockFailedError) {
            m_impl->lock.reset();
            return false;
        }
        // No lock can be made here: run alone rather than not at all.
        m_impl->lock.reset();
    }
    m_impl->held = true;
    QString socket = QString::fromStdString(PeerSocketName("instance:" + m_impl->name));
    m_impl->server = std::make_unique<QLocalServer>();
    m_impl->server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket of that name is a leftover.
    QLocalServer::removeServer(socket);
    if (m_impl->server->listen(socket)) {
        QLocalServer* server = m_impl->server.get();
        QObject::connect(server, &QLocalServer::newConnection, server, [this, server] {
            while (QLocalSocket* client = server->nextPendingConnection()) {
                QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] {
                    QByteArray line = client->readAll();
                    if (line.startsWith("forward") && m_impl->forward)
                        m_impl->forward();
                    client->disconnectFromServer();
                });
                QObject::connect(client, &QLocalSocket::disconnected, client,
                                 &QObject::deleteLater);
            }
        });
    }
    return true;
}

bool QtInstanceLock::BringOtherForward()
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(PeerSocketName("instance:" + m_impl->name)));
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(kForwardCommand);
    bool written = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return written;
}

void QtInstanceLock::SetForwardHandler(std::function<void()> handler)
{
    m_impl->forward = std::move(handler);
}

void QtInstanceLock::Release()
{
    m_impl->server.reset();
    if (m_impl->lock)
        m_impl->lock->unlock();
    m_impl->lock.reset();
    m_impl->held = false;
}

bool QtInstanceLock::IsHeld() const
{
    return m_impl->held;
}

} // namespace platform
