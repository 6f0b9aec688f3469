#pragma once
// One running instance per user. A lock file decides which process runs:
// QLocalServer::listen succeeds twice on one name, the lock does not. The
// first instance then listens on a local socket; a later start sends it
// one request and ends.
//
// The lock and the socket lie in $XDG_RUNTIME_DIR, else in a folder of
// the user's own under the temp folder, "quenby-mailer-UID", made with
// mode 0700. Either must be a real folder owned by the user and closed to
// others: in a folder others can write to, anyone could take the lock
// first or answer in the program's place. Where that fails, the program
// runs without the single instance and Problem() says why.
//
// Requests: one byte 1 (activate), or byte 2 followed by a UTF-8 path
// (open it and come to the front). Anything else is ignored.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace quenby {

class TSingleInstance : public QObject {
  Q_OBJECT

 public:
  TSingleInstance();
  ~TSingleInstance() override;

  // True when this process holds the lock: it is the first instance. A
  // lock left by a process that died is taken over. Also true, with a
  // Problem(), when the folder for the lock cannot be used.
  bool TryBecomeFirst();
  // First instance: listen for later starts. False, with a Problem(), when
  // no later start can reach this one.
  bool Listen();
  // What keeps a later start from finding this one: the folder or socket
  // and the system's reason. Empty when there is nothing to report.
  const QString& Problem() const { return Problem_; }
  // A later start: hands its request to the first instance, retrying for
  // a moment, since the first holds the lock before it listens. False
  // when no first instance answered.
  bool SendToFirst(const QString& path, int waitMs = 3000);

 signals:
  void ActivateRequested();
  void OpenRequested(const QString& path);

 private:
  void Accept();
  QString LockFileName() const;
  QString ServerName() const;

  QString Folder_;  // empty when there is none fit for the lock
  QString Problem_;
  std::unique_ptr<QLockFile> Lock_;
  QLocalServer Server_;
};

}  // namespace quenby
