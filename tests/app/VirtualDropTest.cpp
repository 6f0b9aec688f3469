// The drag-and-drop service on the offscreen platform: the clipboard works
// there, and a drop is simulated by handing the drop's data to the handler
// (or a drag event to the list). Real lists: an in-memory list and a
// folder of message files in a temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

#include <unistd.h>
#include <filesystem>
#include <map>
#include <numeric>

#include "QtWait.h"
#include "TempDirNames.h"
#include "app/DragMime.h"
#include "app/DropVirtualMesgs.h"
#include "controls/MessageForm.h"
#include "model/mail/qt/MesgListView.h"
#include "platform/FileTimes.h"
#include "settings/GlobStrings.h"
#include "stores/MemMesgItems.h"
#include "stores/MesgFiles.h"
#include "stores/UnixMesgItems.h"

namespace quenby {
namespace {

std::string Message(const std::string& subject) {
  return "Received: from a by b; Sat, 1 Jan 2000 12:00:00 +0000\r\nSubject: " + subject +
         "\r\nDate: Sat, 1 Jan 2000 11:00:00 +0000\r\n\r\nbody of " + subject + "\r\n";
}

std::vector<std::string> Subjects(const TMesgItems& items) {
  TReadLock read(items.Lock());
  std::vector<std::string> subjects;
  for (std::int32_t i = 0; i < items.Count(); ++i)
    subjects.emplace_back(items.ItemAt(i)->Subject());
  return subjects;
}

class VirtualDrop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini"); }
  void SetUp() override { SetMesgDragService(&Service); }
  void TearDown() override {
    SetMesgDragService(nullptr);
    SetMessageBoxAnswerer({});
    QApplication::clipboard()->clear();
  }

  // An in-memory list holding the messages, in this order.
  std::unique_ptr<TMesgListView> MemoryList(const std::vector<std::string>& subjects) {
    auto view = std::make_unique<TMesgListView>();
    auto items = std::make_unique<TMemMesgItems>();
    for (const std::string& subject : subjects) {
      TFastMemoryStream stream;
      const std::string text = Message(subject);
      stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
      stream.SetPosition(0);
      items->AddFromStream(stream);
    }
    view->SetItems(std::move(items));
    view->StoreKind = TMesgListView::kMemoryStore;
    Service.SetDropTarget(*view, true);
    view->resize(400, 300);
    view->show();
    return view;
  }

  std::unique_ptr<TMesgListView> FolderList(const std::string& folder) {
    auto view = std::make_unique<TMesgListView>();
    auto items = std::make_unique<TMesgFileItems>(std::chrono::milliseconds(20));
    items->SetPath(folder);
    view->SetItems(std::move(items));
    view->StoreKind = TMesgListView::kMessageFiles;
    Service.SetDropTarget(*view, true);
    return view;
  }

  static void Select(TMesgListView& view, const std::vector<int>& rows) {
    view.selectionModel()->clear();
    for (const int row : rows)
      view.selectionModel()->select(view.model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  TVirtualDrop Service;
};

TEST_F(VirtualDrop, TheFormatsSayWhoseDragAndWhetherItIsACut) {
  TDragContent content{{"/tmp/a b.eml", "/tmp/c.eml"}, true, true, 7, {}};
  const auto data = MakeDragMimeData(content);
  EXPECT_EQ(data->urls().front().toEncoded(), "file:///tmp/a%20b.eml");
  EXPECT_TRUE(data->data(QString::fromLatin1(kGnomeCutFormat)).startsWith("cut\nfile:///tmp/a"));
  const TDropOffer own = ReadDropOffer(*data, 7);
  EXPECT_TRUE(own.Own);
  EXPECT_TRUE(own.OwnRealFiles);
  EXPECT_TRUE(own.Cut);
  EXPECT_EQ(own.Files, (std::vector<std::string>{"/tmp/a b.eml", "/tmp/c.eml"}));
  EXPECT_FALSE(ReadDropOffer(*data, 8).Own);  // a later drag's data is not this one

  // Another program's: a remote URL is no file of ours; a message as data.
  QMimeData foreign;
  foreign.setUrls({QUrl(QStringLiteral("file://elsewhere/x.eml")),
                   QUrl(QStringLiteral("https://example.org/y.eml")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/z.eml"))});
  foreign.setData(QStringLiteral("message/rfc822"), "Subject: x\r\n\r\n");
  const TDropOffer offer = ReadDropOffer(foreign, 7);
  EXPECT_FALSE(offer.Own);
  EXPECT_FALSE(offer.Cut);
  EXPECT_TRUE(offer.HasMessageData);
  EXPECT_EQ(offer.Files, std::vector<std::string>{"/tmp/z.eml"});
}

TEST_F(VirtualDrop, CopiedMessagesPasteIntoAFolderAsFilesWithTheirNamesBytesAndTimes) {
  TTempDir folder;
  auto source = MemoryList({"first", "second", "third"});
  auto target = FolderList(folder.Path());
  for (std::int32_t i = 0; i < 3; ++i) source->MesgItems().ItemAt(i)->DateReceived = 36526.5 + i;
  Select(*source, {0, 2});
  source->Copy();
  ASSERT_TRUE(target->CanPaste());
  target->Paste();

  EXPECT_EQ(FileNames(folder.Path()), (std::vector<std::string>{"first.eml", "third.eml"}));
  EXPECT_EQ(ReadAll(folder / "third.eml"), Message("third"));
  struct stat st {};
  ASSERT_EQ(::stat((folder / "first.eml").c_str(), &st), 0);
  EXPECT_EQ(FileTimeFromTimespec(st.st_mtim), DateTimeToFileTime(36526.5));  // its receipt
  // The folder's rescan lists them.
  EXPECT_TRUE(test::WaitFor([&] { return target->MesgItems().Count() == 2; }));
}

// Many messages are read and written out on the copier's worker, under its
// dialog; the files and their order are the same.
TEST_F(VirtualDrop, ACopyOfManyMessagesIsWrittenOutOnAWorker) {
  std::vector<std::string> subjects;
  for (std::size_t i = 0; i < TVirtualDrop::kWriteOnWorkerFrom + 5; ++i)
    subjects.push_back("m" + std::to_string(i));
  auto source = MemoryList(subjects);
  std::vector<int> rows(subjects.size());
  std::iota(rows.begin(), rows.end(), 0);
  Select(*source, rows);
  source->Copy();
  const QList<QUrl> urls = QApplication::clipboard()->mimeData()->urls();
  const std::vector<std::string> listed = Subjects(source->MesgItems());
  ASSERT_EQ(urls.size(), static_cast<qsizetype>(listed.size()));
  for (std::size_t i = 0; i < listed.size(); ++i)
    EXPECT_EQ(ReadAll(urls[static_cast<qsizetype>(i)].toLocalFile().toStdString()),
              Message(listed[i]));

  TTempDir folder;
  auto target = FolderList(folder.Path());
  target->Paste();
  EXPECT_EQ(FileNames(folder.Path()).size(), listed.size());
}

// An in-memory list that records the messages its handler takes.
class TRecordingItems : public TMemMesgItems {
 public:
  TDropTarget QueryDropTarget() override {
    TDropTarget target = TMemMesgItems::QueryDropTarget();
    target.StreamHandler = [this, add = target.StreamHandler](TStream& stream) {
      Taken.push_back(stream.Size());
      add(stream);
    };
    return target;
  }
  std::vector<std::int64_t> Taken;
};

TEST_F(VirtualDrop, APasteIntoAListImportsThePreparedMessagesInSelectionOrder) {
  auto source = MemoryList({"a", "bb", "ccc"});
  auto target = MemoryList({});
  auto recording = std::make_unique<TRecordingItems>();
  TRecordingItems& taken = *recording;
  target->SetItems(std::move(recording));
  Select(*source, {2, 0});
  source->Copy();
  target->Paste();
  const auto size = [](const std::string& subject) {
    return static_cast<std::int64_t>(Message(subject).size());
  };
  EXPECT_EQ(taken.Taken, (std::vector<std::int64_t>{size("a"), size("ccc")}));
  EXPECT_EQ(Subjects(target->MesgItems()), (std::vector<std::string>{"a", "ccc"}));
  EXPECT_TRUE(test::WaitFor([&] { return target->Count() == 2; }));
}

// A mailbox list takes a paste by appending to its file; the list then
// holds what a reload of the file gives.
TEST_F(VirtualDrop, APasteIntoAMailboxListAppendsToItsFileInSelectionOrder) {
  TTempDir dir;
  const std::string old = "From a Mon Jan  1 00:00:00 2001\nSubject: old\n\nx";
  WriteAll(dir / "box.mbox", old);
  auto source = MemoryList({"a", "bb", "ccc"});
  auto target = std::make_unique<TMesgListView>();
  auto owned = std::make_unique<TUnixMesgItems>();
  TUnixMesgItems& mailbox = *owned;
  target->SetItems(std::move(owned));
  target->StoreKind = TMesgListView::kMailboxStore;
  Service.SetDropTarget(*target, true);
  Select(*source, {2, 0});
  source->Copy();
  {
    // The loader waits for the lock at its first message: no paste until
    // it has read the file, or the message would be listed twice.
    TWriteLock hold(mailbox.Lock());
    mailbox.SetMBoxFileName(dir / "box.mbox");
    EXPECT_FALSE(target->CanPaste());
  }
  ASSERT_TRUE(test::WaitFor([&] { return !mailbox.Loading(); }));
  ASSERT_TRUE(target->CanPaste());
  target->Paste();
  const std::string file = ReadAll(dir / "box.mbox");
  EXPECT_EQ(file.substr(0, old.size()), old);
  const std::size_t ccc = file.find("Subject: ccc"), a = file.find("Subject: a\r");
  EXPECT_TRUE(ccc != std::string::npos && a != std::string::npos && a < ccc) << file;

  const auto listed = [](const TMesgItems& items) {
    TReadLock read(items.Lock());
    std::map<std::string, std::string> texts;  // by key
    for (std::int32_t i = 0; i < items.Count(); ++i)
      texts[items.ItemAt(i)->GetKey()] =
          static_cast<const TMemMesgItem*>(items.ItemAt(i))->Stream.ToString();
    return texts;
  };
  TMemMesgItems reread;
  LoadMailbox(reread, dir / "box.mbox");
  EXPECT_EQ(listed(mailbox), listed(reread));
  EXPECT_EQ(Subjects(mailbox), (std::vector<std::string>{"a", "ccc", "old"}));
  EXPECT_TRUE(test::WaitFor([&] { return target->Count() == 3; }));
}

TEST_F(VirtualDrop, DroppedFilesOfAnotherProgramAreReadFromTheDropNotFromOurLastDrag) {
  TTempDir outside;
  WriteAll(outside / "x.eml", Message("outside"));
  WriteAll(outside / "notes.txt", "not a message");
  auto source = MemoryList({"ours"});
  auto target = MemoryList({});
  Select(*source, {0});
  source->Copy();  // prepared streams the foreign drop must not use

  QMimeData foreign;
  foreign.setUrls({QUrl::fromLocalFile(QString::fromStdString(outside / "x.eml")),
                   QUrl::fromLocalFile(QString::fromStdString(outside / "notes.txt"))});
  Service.Drop(*target, foreign, TDropAction::Copy);
  EXPECT_EQ(Subjects(target->MesgItems()), std::vector<std::string>{"outside"});
  EXPECT_EQ(ReadAll(outside / "x.eml"), Message("outside"));  // a copy keeps the file

  // A message offered only as data.
  QMimeData data;
  data.setData(QStringLiteral("message/rfc822"), QByteArray::fromStdString(Message("data")));
  Service.Drop(*target, data, TDropAction::Copy);
  EXPECT_EQ(Subjects(target->MesgItems()), (std::vector<std::string>{"data", "outside"}));
}

TEST_F(VirtualDrop, DroppedFilesAreCopiedIntoAFolderAndTheirOwnFolderIsRefused) {
  TTempDir outside, folder;
  WriteAll(outside / "x.eml", Message("x"));
  WriteAll(folder / "mine.eml", Message("mine"));
  auto target = FolderList(folder.Path());
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(outside / "x.eml"))});
  Service.Drop(*target, files, TDropAction::Copy);
  EXPECT_EQ(ReadAll(folder / "x.eml"), Message("x"));
  EXPECT_EQ(ReadAll(outside / "x.eml"), Message("x"));

  QStringList shown;
  SetMessageBoxAnswerer([&](const TTntMessageForm& box) {
    shown << box.MessageLabel()->text();
    return static_cast<int>(mrOk);
  });
  QMimeData own;
  own.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder / "mine.eml"))});
  Service.Drop(*target, own, TDropAction::Move);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(ToQString(SectionText(29, TLangSection::Error))));
  EXPECT_EQ(ReadAll(folder / "mine.eml"), Message("mine"));
}

// The list under the cursor decides how it takes the drop.
TEST_F(VirtualDrop, ADragIsTakenOnlyByAListWhoseStoreTakesDrops) {
  auto list = MemoryList({"a"});
  auto other = MemoryList({});
  Select(*list, {0});
  list->Copy();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  auto enter = [&](TMesgListView& view) {
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &event);
    return event.isAccepted();
  };
  EXPECT_TRUE(enter(*other));

  auto readOnly = std::make_unique<TMesgListView>();
  readOnly->SetItems(std::make_unique<TMesgItems>());
  Service.SetDropTarget(*readOnly, true);
  EXPECT_FALSE(enter(*readOnly));
}

// The messages written out for other programs stay while a paste may read
// them, and go with the service at exit.
TEST_F(VirtualDrop, TheFilesWrittenForADragGoAtExit) {
  std::string written;
  {
    TVirtualDrop service;
    SetMesgDragService(&service);
    auto list = MemoryList({"a"});
    Select(*list, {0});
    list->Copy();
    written = QApplication::clipboard()->mimeData()->urls().value(0).toLocalFile().toStdString();
    EXPECT_EQ(ReadAll(written), Message("a"));
    SetMesgDragService(&Service);
  }
  EXPECT_FALSE(std::filesystem::exists(written));
}

}  // namespace
}  // namespace quenby
