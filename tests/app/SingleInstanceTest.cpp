// Two real processes: one keeps the single instance, the other hands it a
// request and ends; a lock left by a killed process is taken over.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "QtWait.h"
#include "TestNames.h"
#include "settings/IniFile.h"

namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Runtime_.isValid());
    Env_ = QProcessEnvironment::systemEnvironment();
    Env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime_.path());
    Env_.insert(QStringLiteral("XDG_CONFIG_HOME"), Runtime_.filePath(QStringLiteral("config")));
    Env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Env_.insert(QStringLiteral("QUENBY_MESSAGE_BOX_ANSWER"), QStringLiteral("default"));
  }

  std::unique_ptr<QProcess> Start(const QStringList& args = {},
                                  const char* program = QUENBY_INSTANCE_PROBE,
                                  const QString& folder = {}) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(Env_);
    process->setWorkingDirectory(folder);
    process->start(QString::fromUtf8(program), args);
    EXPECT_TRUE(process->waitForStarted());
    return process;
  }

  static QByteArray FirstLine(QProcess& process) {
    if (!process.canReadLine()) process.waitForReadyRead(10000);
    return process.readLine().trimmed();
  }

  QTemporaryDir Runtime_;
  QProcessEnvironment Env_;
};

struct TRequestCase {
  const char* Name;
  const char* Second;  // the program started second
  QStringList Args;
  const char* Received;
  const char* SecondSays;
};

TEST_F(SingleInstanceTest, SecondStartHandsItsRequestToTheFirstAndEnds) {
  const TRequestCase cases[] = {
      {"activate", QUENBY_INSTANCE_PROBE, {}, "activate", "second"},
      {"path",
       QUENBY_INSTANCE_PROBE,
       {QStringLiteral("/mail/Inbox ü.dbx")},
       "open /mail/Inbox ü.dbx",
       "second"},
      {"the program activates", QUENBY_MAILER, {}, "activate", ""},
      {"the program hands its path",
       QUENBY_MAILER,
       {QStringLiteral("/mail/Sent")},
       "open /mail/Sent",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto first = Start();
    ASSERT_EQ(FirstLine(*first), "first");
    auto second = Start(c.Args, c.Second);
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(second->readAllStandardOutput().trimmed(), QByteArray(c.SecondSays));
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(first->readAllStandardOutput().trimmed(), QByteArray(c.Received));
  }
}

// The first instance runs in another folder: a relative path reaches it
// made absolute.
TEST_F(SingleInstanceTest, ProgramHandsARelativePathAsAbsolute) {
  auto first = Start();
  ASSERT_EQ(FirstLine(*first), "first");
  auto second = Start({QStringLiteral("old/../Sent.mbx")}, QUENBY_MAILER, Runtime_.path());
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitCode(), 0);
  ASSERT_TRUE(first->waitForFinished(10000));
  EXPECT_EQ(first->readAllStandardOutput().trimmed(),
            (QStringLiteral("open ") + Runtime_.filePath(QStringLiteral("Sent.mbx"))).toUtf8());
}

TEST_F(SingleInstanceTest, LockOfAKilledInstanceIsTakenOver) {
  auto crashed = Start();
  ASSERT_EQ(FirstLine(*crashed), "first");
  ::kill(static_cast<pid_t>(crashed->processId()), SIGKILL);
  ASSERT_TRUE(crashed->waitForFinished(10000));

  // The lock file and the socket file are still there; the next start
  // still becomes the first and serves a third.
  auto next = Start();
  ASSERT_EQ(FirstLine(*next), "first");
  auto third = Start();
  ASSERT_TRUE(third->waitForFinished(10000));
  EXPECT_EQ(third->readAllStandardOutput().trimmed(), "second");
  ASSERT_TRUE(next->waitForFinished(10000));
  EXPECT_EQ(next->readAllStandardOutput().trimmed(), "activate");
}

// A first instance running for hours keeps its lock, whatever its age.
TEST_F(SingleInstanceTest, OldLockOfARunningInstanceIsNotTakenOver) {
  auto first = Start();
  ASSERT_EQ(FirstLine(*first), "first");
  const QStringList locks =
      QDir(Runtime_.path()).entryList({QStringLiteral("*.lock")}, QDir::Files);
  ASSERT_EQ(locks.size(), 1);
  const QByteArray lock = QFile::encodeName(Runtime_.filePath(locks.front()));
  const timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimes(lock.constData(), hourAgo), 0);

  auto second = Start();
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->readAllStandardOutput().trimmed(), "second");
  ASSERT_TRUE(first->waitForFinished(10000));
  EXPECT_EQ(first->readAllStandardOutput().trimmed(), "activate");
}

// Without $XDG_RUNTIME_DIR the lock and the socket go into a folder of the
// user's own in the temp folder, made 0700, never beside other users'
// files in the shared temp folder itself.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderAPrivateFolderServes) {
  Env_.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  Env_.insert(QStringLiteral("TMPDIR"), Runtime_.path());
  auto first = Start();
  ASSERT_EQ(FirstLine(*first), "first");
  const QString own = QStringLiteral("quenby-mailer-%1").arg(::getuid());
  EXPECT_EQ(QDir(Runtime_.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            QStringList{own});
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(Runtime_.filePath(own)).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(QDir(Runtime_.filePath(own)).entryList({QStringLiteral("*.lock")}, QDir::Files).size(),
            1);

  auto second = Start();
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->readAllStandardOutput().trimmed(), "second");
  ASSERT_TRUE(first->waitForFinished(10000));
  EXPECT_EQ(first->readAllStandardOutput().trimmed(), "activate");
}

struct TUnfitCase {
  std::string Name;
  // Makes what stands at the private folder's name; false: skip the row.
  std::function<bool(const QString& path, const QString& elsewhere)> Make;
  const char* Reason;
};

class SingleInstanceUnfitFolder : public SingleInstanceTest,
                                  public ::testing::WithParamInterface<TUnfitCase> {};

// What stands at the private folder's name and is not a folder of the
// user's own closed to others is never used: the probe reports it and
// leaves nothing there.
TEST_P(SingleInstanceUnfitFolder, IsReportedAndLeftAlone) {
  Env_.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  Env_.insert(QStringLiteral("TMPDIR"), Runtime_.path());
  const QString path = Runtime_.filePath(QStringLiteral("quenby-mailer-%1").arg(::getuid()));
  const QString elsewhere = Runtime_.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkdir(elsewhere));
  if (!GetParam().Make(path, elsewhere)) {
    GTEST_SKIP() << "needs root";
  }
  auto probe = Start();
  ASSERT_TRUE(probe->waitForFinished(10000));
  EXPECT_EQ(probe->exitCode(), 3);
  EXPECT_EQ(
      probe->readAllStandardOutput().trimmed(),
      QStringLiteral("unreachable %1: %2").arg(path, QLatin1String(GetParam().Reason)).toUtf8());
  EXPECT_TRUE(QDir(elsewhere).isEmpty());
  if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
    EXPECT_TRUE(QDir(path).isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleInstanceUnfitFolder,
    ::testing::Values(TUnfitCase{"OpenToOthers",
                                 [](const QString& path, const QString&) {
                                   return QDir().mkdir(path) &&
                                          ::chmod(QFile::encodeName(path).constData(), 0777) == 0;
                                 },
                                 "open to other users"},
                      TUnfitCase{"ALinkToAFolder",
                                 [](const QString& path, const QString& elsewhere) {
                                   return QFile::link(elsewhere, path);
                                 },
                                 "not a folder"},
                      TUnfitCase{"AFile",
                                 [](const QString& path, const QString&) {
                                   QFile file(path);
                                   return file.open(QIODevice::WriteOnly);
                                 },
                                 "not a folder"},
                      TUnfitCase{"AnotherUsers",
                                 [](const QString& path, const QString&) {
                                   return ::getuid() == 0 && QDir().mkdir(path) &&
                                          ::chmod(QFile::encodeName(path).constData(), 0700) == 0 &&
                                          ::chown(QFile::encodeName(path).constData(), 65534,
                                                  65534) == 0;
                                 },
                                 "owned by another user"}),
    quenby::test::ByName());

// A socket that cannot listen (its name is longer than the system allows)
// is reported, not left for a later start to wait on in vain.
TEST_F(SingleInstanceTest, ASocketThatCannotListenIsReported) {
  const QString deep = Runtime_.filePath(QString(120, QLatin1Char('d')));
  ASSERT_TRUE(QDir().mkdir(deep));
  Env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), deep);
  auto probe = Start();
  ASSERT_TRUE(probe->waitForFinished(10000));
  EXPECT_EQ(probe->exitCode(), 3);
  const QByteArray said = probe->readAllStandardOutput().trimmed();
  EXPECT_TRUE(said.startsWith("unreachable " + QFile::encodeName(deep) + "/quenby-mailer-"))
      << said.constData();
}

// The program opens each path it was given in an explorer window of the
// fitting kind, a message file in a message window; SIGTERM saves those
// windows, ends the program and releases its lock.
TEST_F(SingleInstanceTest, ProgramOpensItsPathsAndEndsOnSigtermReleasingTheLock) {
  QTemporaryDir options;
  const QString mailbox = options.filePath(QStringLiteral("box.mbox"));
  ASSERT_TRUE(QDir(options.path()).mkdir(QStringLiteral("mail")));
  const QString message = options.filePath(QStringLiteral("mail/note.eml"));
  {
    QFile note(message);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("Subject: a note\r\n\r\nbody\r\n");
  }
  const QString folderFile = QStringLiteral(QUENBY_SOURCE_DIR "/samples/oe/Outbox.dbx");
  auto mailer = Start({QStringLiteral("--options"), options.path(), mailbox, message, folderFile},
                      QUENBY_MAILER);
  const QString saved = options.filePath(QStringLiteral("options.ini"));
  // The program catches the signal from before its socket listens.
  ASSERT_TRUE(quenby::test::WaitFor([&] {
    return !QDir(Runtime_.path()).entryList({QStringLiteral("*.socket")}, QDir::System).isEmpty();
  }));
  ::kill(static_cast<pid_t>(mailer->processId()), SIGTERM);
  ASSERT_TRUE(mailer->waitForFinished(20000)) << mailer->readAllStandardError().constData();
  EXPECT_EQ(mailer->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(mailer->exitCode(), 0) << mailer->readAllStandardError().constData();
  const quenby::TIniFile file(saved.toStdString());
  EXPECT_EQ(file.ReadString("TaskForm\\ 0", "ClassName"), "TTriForm");
  EXPECT_EQ(file.ReadString("TaskForm\\ 0", "MesgExplKind"), "ekUnixBox");
  EXPECT_EQ(file.ReadString("TaskForm\\ 1", "ClassName"), "TMEditForm");
  EXPECT_EQ(file.ReadString("TaskForm\\ 1", "MesgExplKind"), "ekEmlFiles");
  EXPECT_EQ(file.ReadString("TaskForm\\ 1", "FileName"), message.toStdString());
  EXPECT_EQ(file.ReadString("TaskForm\\ 2", "MesgExplKind"), "ekOutlook");
  EXPECT_EQ(file.ReadString("TaskForm\\ 2", "DbxFileName"), folderFile.toStdString());
  EXPECT_TRUE(QDir(Runtime_.path()).entryList(QDir::Files | QDir::System).isEmpty());
  auto next = Start();
  EXPECT_EQ(FirstLine(*next), "first");
  next->kill();
  next->waitForFinished();
}

}  // namespace
