#include "platform/netext/broker_endpoint.h"

#include "platform/netext/peer.h"
#include "platform/foundation/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qm::netext {

namespace {

bool fillAddress(const QString& path, sockaddr_un& address) {
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || size_t(native.size()) >= sizeof(address.sun_path)) return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return true;
}

// Without a runtime folder the socket lives under the shared /tmp, in a folder of our own.
QString sharedTmpRoot() { return QStringLiteral("/tmp/quillmoor-%1").arg(::geteuid()); }

bool makeSocketFolder(const QString& socketPath) {
    const QString folder = QFileInfo(socketPath).absolutePath();
    const QString root = sharedTmpRoot();
    // Under /tmp every folder from ours down must be ours and private, or there is no socket.
    if (folder.startsWith(root + QLatin1Char('/'))) return foundation::makePrivateFolderTree(root, folder);
    return foundation::makePrivateFolder(folder);
}

}  // namespace

QString brokerSocketPath() {
    const QString fromEnvironment = qEnvironmentVariable("QM_NETEXT_SOCKET");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) runtime = sharedTmpRoot();
    return runtime + QStringLiteral("/quillmoor-netext/netextd.sock");
}


int connectToBroker(const QString& path) {
    sockaddr_un address;
    if (!fillAddress(path, address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const auto peer = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 ? peerCredentials(fd) : std::nullopt;
    // Someone else's socket at our path is not our broker, whatever it answers.
    if (!peer || !isPeerAllowed(peer->uid, ::geteuid())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int listenAsBroker(const QString& path) {
    sockaddr_un address;
    if (!fillAddress(path, address) || !makeSocketFolder(path)) return -1;
    // Two brokers started at once must not both unlink and bind: the lock stays held for the
    // life of this process.
    static int lock = -1;
    if (lock < 0) {
        lock = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            if (lock >= 0) ::close(lock);
            lock = -1;
            return -1;
        }
    }
    const int probe = connectToBroker(path);
    if (probe >= 0) {
        ::close(probe);
        return -1;  // a broker already answers there
    }
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace qm::netext
