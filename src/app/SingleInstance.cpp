#include "app/SingleInstance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>

namespace quenby {

namespace {

constexpr char kActivate = 1;
constexpr char kOpen = 2;
constexpr qint64 kMaxRequest = 64 * 1024;

// Why folder is unfit for the lock and the socket; empty when it is fit.
// lstat, not stat: a link to a folder is refused, since whoever made the
// link chooses where it leads. closed: the mode bits others must not have.
QString FolderProblem(const QString& folder, mode_t closed) {
  struct stat st {};
  if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
    return QString::fromLocal8Bit(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return QStringLiteral("not a folder");
  if (st.st_uid != ::getuid()) return QStringLiteral("owned by another user");
  if ((st.st_mode & closed) != 0) return QStringLiteral("open to other users");
  return {};
}

// $XDG_RUNTIME_DIR, which the session makes for the user alone; without
// it a folder of the user's own in the temp folder. Sets problem and
// returns an empty string when the folder cannot be made or is unfit.
QString InstanceFolder(QString& problem) {
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // The session's folder need only be closed to others' writing; ours is
  // made 0700 and must have stayed so.
  mode_t closed = S_IWGRP | S_IWOTH;
  if (folder.isEmpty()) {
    closed = S_IRWXG | S_IRWXO;
    folder = QDir::tempPath() + QStringLiteral("/quenby-mailer-%1").arg(::getuid());
    // An existing one is checked below like a new one.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
      problem = folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
      return {};
    }
  }
  if (const QString why = FolderProblem(folder, closed); !why.isEmpty()) {
    problem = folder + QStringLiteral(": ") + why;
    return {};
  }
  return folder;
}

}  // namespace

TSingleInstance::TSingleInstance() {
  connect(&Server_, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
  Folder_ = InstanceFolder(Problem_);
}

TSingleInstance::~TSingleInstance() = default;

// Named by user id, as in $XDG_RUNTIME_DIR before a private folder was used.
QString TSingleInstance::LockFileName() const {
  return Folder_ + QStringLiteral("/quenby-mailer-%1.lock").arg(::getuid());
}

QString TSingleInstance::ServerName() const {
  return Folder_ + QStringLiteral("/quenby-mailer-%1.socket").arg(::getuid());
}

bool TSingleInstance::TryBecomeFirst() {
  // Without a fit folder this process runs alone; so will a later start.
  if (Folder_.isEmpty()) return true;
  Lock_ = std::make_unique<QLockFile>(LockFileName());
  // Only a dead owner should make the lock stale. Measured on Qt 6.4: a
  // running owner keeps its lock past the default 30 s age rule anyway;
  // the rule is off so that this never depends on that.
  Lock_->setStaleLockTime(0);
  if (Lock_->tryLock(0)) return true;
  Lock_.reset();
  return false;
}

bool TSingleInstance::Listen() {
  if (Folder_.isEmpty()) return false;
  // Holding the lock, a socket file left by a crash is ours to remove.
  QLocalServer::removeServer(ServerName());
  Server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (Server_.listen(ServerName())) return true;
  Problem_ = ServerName() + QStringLiteral(": ") + Server_.errorString();
  return false;
}

bool TSingleInstance::SendToFirst(const QString& path, int waitMs) {
  if (Folder_.isEmpty()) return false;
  QByteArray request;
  if (path.isEmpty()) {
    request.append(kActivate);
  } else {
    request.append(kOpen);
    request.append(path.toUtf8());
  }
  QElapsedTimer timer;
  timer.start();
  do {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (socket.waitForConnected(500)) {
      socket.write(request);
      bool sent = socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
      return sent;
    }
    QThread::msleep(50);
  } while (timer.elapsed() < waitMs);
  return false;
}

void TSingleInstance::Accept() {
  while (QLocalSocket* socket = Server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The request is whole once the sender disconnects.
    connect(socket, &QLocalSocket::readChannelFinished, this, [this, socket] {
      QByteArray request = socket->read(kMaxRequest + 1);
      if (request.isEmpty() || request.size() > kMaxRequest) return;
      if (request.size() == 1 && request[0] == kActivate)
        emit ActivateRequested();
      else if (request[0] == kOpen && request.size() > 1)
        emit OpenRequested(QString::fromUtf8(request.mid(1)));
    });
  }
}

}  // namespace quenby
