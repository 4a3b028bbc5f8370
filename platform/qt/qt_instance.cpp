#include "platform/qt/qt_services.h"

#include "platform/peers.h"
#include "platform/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace platform {

namespace {

constexpr const char* kForwardCommand = "forward\n";
constexpr const char* kForwardAnswer = "forwarded\n";
// How long a later copy waits for the first one's answer.
constexpr int kAnswerMs = 3000;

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
    bool TakeOver() override;
    void SetForwardHandler(std::function<void()> handler) override;
    void Release() override;
    bool IsHeld() const override;

private:
    void Listen();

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
    Listen();
    return true;
}

bool QtInstanceLock::TakeOver()
{
    if (m_impl->held)
        return true;
    // The copy that holds the lock keeps it; this one serves later starts.
    m_impl->held = true;
    Listen();
    return true;
}

void QtInstanceLock::Listen()
{
    QString socket = QString::fromStdString(PeerSocketName("instance:" + m_impl->name));
    m_impl->server = std::make_unique<QLocalServer>();
    m_impl->server->setSocketOptions(QLocalServer::UserAccessOption);
    // We serve the name now, so a socket of that name is a leftover or
    // belongs to a copy that no longer answers.
    QLocalServer::removeServer(socket);
    if (!m_impl->server->listen(socket))
        return;
    QLocalServer* server = m_impl->server.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [this, server] {
        while (QLocalSocket* client = server->nextPendingConnection()) {
            QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] {
                QByteArray line = client->readAll();
                if (line.startsWith("forward")) {
                    if (m_impl->forward)
                        m_impl->forward();
                    // The answer tells the later copy that this one lives.
                    client->write(kForwardAnswer);
                    client->flush();
                }
                client->disconnectFromServer();
            });
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
}

bool QtInstanceLock::BringOtherForward()
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(PeerSocketName("instance:" + m_impl->name)));
    if (!socket.waitForConnected(kAnswerMs))
        return false;
    socket.write(kForwardCommand);
    if (!socket.waitForBytesWritten(kAnswerMs))
        return false;
    // A socket takes the request even from a copy that is stopped or hung:
    // only its answer shows that it is there. Our own events keep being
    // delivered meanwhile.
    QElapsedTimer waited;
    waited.start();
    QByteArray answer;
    while (!answer.contains('\n') && waited.elapsed() < kAnswerMs &&
           socket.state() == QLocalSocket::ConnectedState) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(10))
            answer += socket.readAll();
    }
    answer += socket.readAll();
    socket.abort();
    return answer.startsWith(kForwardAnswer);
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
