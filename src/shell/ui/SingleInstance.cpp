/*
 * Turns the program home and the USER variable into a local socket name, used both to find a
 * running copy and to be found by later ones. Call anotherIsRunning() first: it connects and sends
 * "raise". When nobody answers, call listen(), after which a message starting with "raise" emits
 * activated(). The order matters, because listen() removes whatever holds the name when its first
 * attempt fails.
 */
#include "shell/ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace varnook {

namespace {
const QByteArray kRaise = "raise\n";
}

SingleInstance::SingleInstance(const QString& home, QObject* parent) : QObject(parent) {
    // Sixteen hex digits keep the name short and free of slashes. The path is hashed as given, so
    // "/shop" and "/shop/" count as two homes.
    const QByteArray key =
        QCryptographicHash::hash(home.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = QStringLiteral("user");
    name_ = QStringLiteral("varnook-%1-%2").arg(user, QString::fromLatin1(key));
}

bool SingleInstance::anotherIsRunning() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(500)) return false;
    socket.write(kRaise);
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        QLocalServer::removeServer(name_);  // left over from a copy that crashed
        if (!server_->listen(name_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith(kRaise.trimmed())) emit activated();
                socket->deleteLater();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

}  // namespace varnook
