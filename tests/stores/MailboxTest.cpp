// Reading Unix mailboxes: the split, the stored text and the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TempDir.h"
#include "TestNames.h"
#include "model/FastMemoryStream.h"
#include "platform/Errors.h"
#include "stores/HeaderBlock.h"
#include "stores/MailboxScan.h"
#include "stores/UnixMesgItems.h"
#include "text/MimeMessage.h"

namespace quenby::test {
namespace {

// Unix mailboxes are loaded with LoadMailbox into a TMemMesgItems, and the resulting items are
// compared with the raw bytes. Load sorts the items by their key, which is the decimal byte offset
// of the message's separator line, so the messages come out in file order. Each stored text has
// its separator line removed and every line end turned into CRLF. Other tests drive the
// lower-level pieces directly: ScanMailbox, the StoredMailbox* size and head helpers, and the
// TMailboxLimits options for text storage, message size limits and left-out reports. Tests that
// need the external corpus folder skip when it is absent.
const std::string kCorpus = std::string(QUENBY_CORPUS) + "/mbox/";

// Puts a CR before every LF and leaves lone CRs alone, so "a\nb" becomes "a\r\nb". It only suits
// LF-only input, because "a\r\n" would become "a\r\r\n".
std::string ToCrLf(const std::string& lf) {
  std::string out;
  for (const char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Each search resumes past the inserted text (at + to.size()), so the replacement is never
// searched again. For example, "a\nb" with "\n" to "\r\n" replaces at 1 to give "a\r\nb", and the
// next search starts at 3, which ends the loop instead of finding the new LF forever.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The static_cast is valid only for items whose real class is TMemMesgItem, which is what a
// TMemMesgItems load produces here.
std::string Text(const TMesgItem* item) {
  return static_cast<const TMemMesgItem*>(item)->Stream.ToString();
}

// Parallel vectors: index i in each one is the same message.
struct TLoaded {
  std::vector<std::string> Keys;
  std::vector<std::string> Subjects;
  std::vector<std::string> Texts;
};

// Items in file order (the key is the offset).
TLoaded Load(const std::string& path) {
  TMemMesgItems items;
  // Default limits are used, so each item keeps its text and Text() can read it.
  LoadMailbox(items, path);
  std::vector<const TMesgItem*> sorted;
  for (std::int32_t i = 0; i < items.Count(); ++i) sorted.push_back(items.ItemAt(i));
  // Keys are compared as numbers, because string order would put "10" before "9". std::stoll
  // throws if a key is not numeric.
  std::sort(sorted.begin(), sorted.end(), [](const TMesgItem* a, const TMesgItem* b) {
    return std::stoll(a->GetKey()) < std::stoll(b->GetKey());
  });
  TLoaded loaded;
  for (const TMesgItem* item : sorted) {
    loaded.Keys.push_back(item->GetKey());
    loaded.Subjects.emplace_back(item->Subject());
    loaded.Texts.push_back(Text(item));
    // An item's Size must be the length of its stored CRLF text, not the byte count in the file.
    EXPECT_EQ(item->Size, static_cast<std::int64_t>(loaded.Texts.back().size()));
  }
  return loaded;
}

// Results are copied into plain strings inside Load, so nothing refers to the temporary file once
// this returns.
TLoaded LoadText(const std::string& bytes) {
  TTempDir dir;
  WriteAll(dir / "box.mbox", bytes);
  return Load(dir / "box.mbox");
}

TEST(Mailbox, RealMailboxSplitsIntoItsMessagesLineForLine) {
  if (!std::filesystem::exists(kCorpus + "mbox.rlug")) GTEST_SKIP() << "no corpus at " << kCorpus;
  const TLoaded loaded = Load(kCorpus + "mbox.rlug");
  // The corpus mailbox holds five messages, and each has a reference file "mbox.rlug-<i>" with LF
  // line ends.
  ASSERT_EQ(loaded.Texts.size(), 5u);
  const std::string box = ReadAll(kCorpus + "mbox.rlug");
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // The reference files are converted to CRLF because that is the form stored texts take.
    EXPECT_EQ(loaded.Texts[i], ToCrLf(ReadAll(kCorpus + "mbox.rlug-" + std::to_string(i))));
    // The key is a byte offset into the raw file, and those five bytes must be the start of the
    // separator line.
    EXPECT_EQ(box.compare(std::stoull(loaded.Keys[i]), 5, "From "), 0);
  }
  EXPECT_EQ(loaded.Subjects[0], "Din windows ma pot, din LINUX NU ma pot conecta (la ZAPP)");
}

TEST(Mailbox, SeparatorsNotAfterAnEmptyLineStayInTheMessage) {
  if (!std::filesystem::exists(kCorpus + "substring.mbox"))
    GTEST_SKIP() << "no corpus at " << kCorpus;
  const TLoaded loaded = Load(kCorpus + "substring.mbox");
  // A "From " line inside the body that does not follow an empty line starts no message, so the
  // whole file is one item.
  ASSERT_EQ(loaded.Texts.size(), 1u);
  TMimeMessage message;
  message.Parse(loaded.Texts[0], false);
  // Its nested boundaries still parse: the first text is the first message's.
  ASSERT_GE(message.TextPartCount(), 1u);
  EXPECT_EQ(message.Parts()[0].Lines.at(0), "Hello world.");
}

TEST(Mailbox, EverySeparatorFormStartsAMessage) {
  // The last form is "From " with nothing after it, which still counts as a separator.
  const std::vector<std::string> forms = {
      "From sender@example.org Tue Mar  5 14:03:07 2002",
      "From - Tue Mar 05 14:03:07 2002",
      "From ???@??? Mon Dec 13 18:45:29 2010",
      "From 1484798564697355096@xxx Sat Nov 15 01:17:36 +0000 2014",
      "From ",
  };
  for (const std::string& form : forms) {
    SCOPED_TRACE(form);
    // The first message ends with an empty line, so the second separator follows one. For the bare
    // "From " form the block is 6 + 13 + 1 + 5 + 1 = 26 bytes, so the expected keys are "0" and
    // "26".
    const std::string first = form + "\nSubject: one\n\nbody\n\n";
    const TLoaded loaded = LoadText(first + form + "\nSubject: two\n\nbody\n");
    EXPECT_EQ(loaded.Subjects, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(loaded.Keys, (std::vector<std::string>{"0", std::to_string(first.size())}));
  }
}

// Eudora puts each separator line straight after the previous message's
// last line: a line of the whole separator form starts a message wherever
// it stands; other "From " lines stay in their message.
TEST(Mailbox, SeparatorLinesWithoutAnEmptyLineBeforeThem) {
  const std::string lf =
      "From ???@??? Mon Dec 13 18:45:29 2010\nSubject: one\n\nbody\nFrom here on, stays.\n"
      "From ???@??? Mon Dec 13 18:46:02 2010\nFrom: Ana <ana@example.org>\nSubject: two\n\nx\n"
      "From - Tue Mar 05 14:03 2002\nSubject: three\n\nz\nFrom a@b.org Tue Mar  5 late\n"
      "From MAILER-DAEMON Fri Jul  8 12:08:34 +0000 2011\nSubject: four\n\ny\n"
      "From a@b.org Fri Jul  8 12:08:34 2011 remote from gate\nSubject: five\n\nlast";
  const std::vector<std::string> subjects = {"one", "two", "three", "four", "five"};
  // The same box is tried with LF, CRLF and lone-CR line ends. The stored texts are CRLF in every
  // case.
  for (const std::string_view end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    const std::string box = Replace(lf, "\n", end);
    const TLoaded loaded = LoadText(box);
    EXPECT_EQ(loaded.Subjects, subjects);
    ASSERT_EQ(loaded.Texts.size(), 5u);
    // No empty line follows the body, because message two's separator comes right after it.
    EXPECT_EQ(loaded.Texts[0], "Subject: one\r\n\r\nbody\r\nFrom here on, stays.\r\n");
    EXPECT_EQ(loaded.Texts[2], "Subject: three\r\n\r\nz\r\nFrom a@b.org Tue Mar  5 late\r\n");
    // The keys are offsets into the converted box, so they count the line-end bytes actually
    // written. Key 3 points at the MAILER-DAEMON separator.
    EXPECT_EQ(box.compare(std::stoull(loaded.Keys[3]), 20, "From MAILER-DAEMON F"), 0);
  }
}

TEST(Mailbox, LineEndStylesGiveTheSameMessages) {
  // "From here on, stays." has no empty line before it and stays in message one. "From the body,
  // splits" follows an empty line, so it is a separator whose line is dropped, and only "more"
  // forms the third message.
  const std::string lf =
      "From a Tue Mar  5 14:03:07 2002\nSubject: one\n\nbody\nFrom here on, stays.\n\n"
      "From b Tue Mar  5 14:03:07 2002\nSubject: two\n\nx\n\nFrom the body, splits\nmore\n";
  const std::vector<std::string> expected = {
      "Subject: one\r\n\r\nbody\r\nFrom here on, stays.\r\n\r\n",
      "Subject: two\r\n\r\nx\r\n\r\n",
      "more\r\n",
  };
  for (const std::string_view end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    EXPECT_EQ(LoadText(Replace(lf, "\n", end)).Texts, expected);
  }
  // Line ends mixed within one file.
  EXPECT_EQ(LoadText("From a\r\nSubject: one\n\r\rFrom b\rSubject: two\r\n").Texts,
            (std::vector<std::string>{"Subject: one\r\n\r\n\r\n", "Subject: two\r\n"}));
}

TEST(Mailbox, OddFiles) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Texts;
  };
  // An empty file and a file holding only a separator both give no items. A missing final line end
  // gets CRLF added. Text before the first separator becomes a message of its own, but blank lines
  // alone there do not.
  const std::vector<TCase> cases = {
      {"empty file", "", {}},
      {"separator only", "From a Tue Mar  5 14:03:07 2002\n", {}},
      {"no final line end", "From a\nSubject: x\n\nb", {"Subject: x\r\n\r\nb\r\n"}},
      {"text before the first separator",
       "Subject: lost?\n\nno\n\nFrom a\nSubject: y\n",
       {"Subject: lost?\r\n\r\nno\r\n\r\n", "Subject: y\r\n"}},
      {"blank lines before the first separator", "\n\nFrom a\nSubject: y\n", {"Subject: y\r\n"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(LoadText(c.Bytes).Texts, c.Texts);
  }
}

// The whole text is read anyway: a mixed multipart whose one part is text
// has no attachment, the one beside it with a file has.
TEST(Mailbox, AttachmentFlagFollowsTheParts) {
  // The part after "--b" has no headers of its own.
  const std::string mixed = "Content-Type: multipart/mixed; boundary=b\n\n--b\n\nhello\n";
  TTempDir dir;
  // The first message closes the multipart right after its text part. The second adds an image/png
  // part before closing.
  WriteAll(dir / "box.mbox", "From a Mon Jan  1 00:00:00 2001\nSubject: text\n" + mixed +
                                 "--b--\n\nFrom a Mon Jan  1 00:00:00 2001\nSubject: file\n" +
                                 mixed + "--b\nContent-Type: image/png\n\niVBO\n--b--\n");
  TMemMesgItems items;
  LoadMailbox(items, dir / "box.mbox");
  ASSERT_EQ(items.Count(), 2);
  for (std::int32_t i = 0; i < items.Count(); ++i)
    EXPECT_EQ((items.ItemAt(i)->Flags & mfAttachment) != 0, items.ItemAt(i)->Subject() == "file")
        << items.ItemAt(i)->Subject();
  // Only the second message carries the attachment flag, so the list's attachment counter is 1.
  EXPECT_EQ(items.FlagCount(TFlagCounter::Attachment), 1);
}

// A listing stores only the header block and counts the size: both must
// match the whole stored text, whatever the line ends.
TEST(Mailbox, StoredHeadAndSizeMatchTheStoredText) {
  const std::string body(300, 'b');  // longer than a counting block
  // Each case mixes or omits line-end kinds, puts an empty line first, has no body, folds a header
  // line, or has no line end at all, so that size counting and head splitting are tried on all of
  // them.
  const std::vector<std::string> texts = {
      "Subject: x\n\nbody\n",
      "Subject: x\r\n\r\n" + body + "\r\n" + body,
      "Subject: x\r\rbody\r",
      "Subject: x\r\n\r\r\n" + body + "\rlone\n",
      "\nSubject: after an empty first line\n\nbody\n",
      "\n\nbody",
      "Subject: no body\nTo: y\n",
      "Subject: a\r\n folded\r\n\r\nline\r\r\n" + body + "\r\n\r\n",
      "one line, no end",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::string whole, head, rest;
    // StoredMailboxSize must predict the converted length without building the text.
    StoredMailboxText(text, whole);
    EXPECT_EQ(StoredMailboxSize(text), whole.size());
    // taken is the number of raw input bytes that the head covers, while head is the converted
    // header block.
    const std::size_t taken = StoredMailboxHead(text, head);
    EXPECT_EQ(MailboxHeadSize(text), taken);
    // The raw text after the head is converted separately. Joined to the head, it must equal the
    // conversion of the whole text, so cutting at taken changes no line end, even one split across
    // CR and LF.
    StoredMailboxText(std::string_view(text).substr(taken), rest);
    EXPECT_EQ(head + rest, whole);
    // The converted head must be exactly the header block that HeaderBlockSize finds in the whole
    // stored text.
    EXPECT_EQ(head.size(), HeaderBlockSize(whole));
  }
}

// A listing keeps no texts, a search reads them from the file; the items
// are those of a full load, and the texts read from the file are the kept ones.
TEST(Mailbox, LoadsWithoutTextsGiveTheItemsOfAFullLoad) {
  const std::string mixed = "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nhi\r\n";
  TTempDir dir;
  // Six messages, with LF, CRLF and lone-CR line ends, a multipart with and without a file part, a
  // lone CR inside a header line, and a final message of headers only with no line end.
  WriteAll(dir / "box.mbox",
           "From a Mon Jan  1 00:00:00 2001\nSubject: plain\nFrom: A <a@x.org>\n\nbody\n\n"
           "From a Mon Jan  1 00:00:00 2001\r\nSubject: text part\r\n" +
               mixed +
               "--b--\r\n\r\n"
               "From a Mon Jan  1 00:00:00 2001\rSubject: file part\r" +
               Replace(mixed, "\r\n", "\r") +
               "--b\rContent-Type: image/png\r\riVBO\r--b--\r\r"
               "From a Mon Jan  1 00:00:00 2001\nSubject: file part, LF\n" +
               Replace(mixed, "\r\n", "\n") +
               "--b\nContent-Type: image/png\n\niVBO\n--b--\n\n"
               "From a Mon Jan  1 00:00:00 2001\nSubject: lone\rCR\nTo: t@x.org\n\n"
               "From a Mon Jan  1 00:00:00 2001\nSubject: headers only\nTo: t@x.org");
  // Builds one row per item from key, subject, sender, recipient, size and flags. With withText it
  // also adds the saved text and the parsed part count. Rows are sorted so that item order does
  // not matter.
  const auto fields = [&](TMailboxTexts texts, bool withText) {
    TMemMesgItems items;
    TMailboxLimits limits;
    limits.Texts = texts;
    LoadMailbox(items, dir / "box.mbox", nullptr, limits);
    std::vector<std::string> rows;
    for (std::int32_t i = 0; i < items.Count(); ++i) {
      const TMesgItem& m = *items.ItemAt(i);
      rows.push_back(m.GetKey() + "|" + std::string(m.Subject()) + "|" +
                     std::string(m.FromEMail()) + "|" + std::string(m.ToEmail()) + "|" +
                     std::to_string(m.Size) + "|" + std::to_string(m.Flags));
      if (!withText) continue;
      TFastMemoryStream text;
      m.SaveToStream(text);
      TMimeMessage message;
      m.LoadMessage(message, false);
      rows.back() += "|" + text.ToString() + "|" + std::to_string(message.Parts().size());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  // Kept, the mode where texts stay in memory, serves as the reference.
  const std::vector<std::string> full = fields(TMailboxTexts::Kept, false);
  ASSERT_EQ(full.size(), 6u);
  // Loading with no texts, or with texts left in the file, must give the same keys, fields, sizes
  // and flags as the full load.
  EXPECT_EQ(fields(TMailboxTexts::None, false), full);
  EXPECT_EQ(fields(TMailboxTexts::InFile, false), full);
  // Texts read back from the file must equal the kept ones and parse into the same number of
  // parts.
  EXPECT_EQ(fields(TMailboxTexts::InFile, true), fields(TMailboxTexts::Kept, true));
}

// A text read from the file after the load: appending to the mailbox or
// replacing it with another file changes nothing read; a rewrite in place
// (messages moved, a status header added) is an error, not another text.
TEST(Mailbox, TextsInTheFileAreReadAsListedOrNotAtAll) {
  const std::string first = "From a Mon Jan  1 00:00:00 2001\nSubject: one\n\nfirst\n\n";
  const std::string second = "From a Mon Jan  1 00:00:00 2001\nSubject: two\n\nsecond\n";
  struct TCase {
    const char* Name;
    std::function<void(const std::string& path)> Change;
    bool Readable;
  };
  const TCase cases[] = {
      {"unchanged", [](const std::string&) {}, true},
      {"appended",
       [](const std::string& path) {
         // The appended block starts with an empty line and lies past the end of both listed
         // messages.
         std::ofstream(path, std::ios::app) << "\nFrom b Mon Jan  1 00:00:00 2001\n\nthird\n";
       },
       true},
      {"replaced",
       [&](const std::string& path) {
         // The new file is renamed over the old path, so the path now names other bytes. The
         // expected text is still the original second message.
         WriteAll(path + ".new", "From z Mon Jan  1 00:00:00 2001\n\nother\n");
         std::filesystem::rename(path + ".new", path);
       },
       true},
      {"rewritten in place",
       [&](const std::string& path) {
         // A message is prefixed, so every listed offset now points at different bytes.
         std::ofstream(path, std::ios::trunc) << "From z Mon Jan  1 00:00:00 2001\nSubject: 0\n\n"
                                              << first << second;
       },
       false},
      {"a header added in place",
       [&](const std::string& path) {
         // The second message stays at the same offset, but its bytes change from the header on.
         std::ofstream(path, std::ios::trunc)
             << first << Replace(second, "Subject", "Status: RO\nSubject");
       },
       false},
      {"truncated",
       [&](const std::string& path) { std::filesystem::resize_file(path, first.size() + 10); },
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    WriteAll(dir / "box.mbox", first + second);
    TMemMesgItems items;
    TMailboxLimits limits;
    limits.Texts = TMailboxTexts::InFile;
    LoadMailbox(items, dir / "box.mbox", nullptr, limits);
    ASSERT_EQ(items.Count(), 2);
    c.Change(dir / "box.mbox");
    // Picks the item whose key is not "0", which is the second message at offset first.size().
    const TMesgItem& last = *items.ItemAt(items.ItemAt(0)->GetKey() == "0" ? 1 : 0);
    TFastMemoryStream text;
    if (c.Readable) {
      last.SaveToStream(text);
      EXPECT_EQ(text.ToString(), "Subject: two\r\n\r\nsecond\r\n");
    } else {
      // On an error nothing is written, so the stream stays empty instead of holding part of a
      // text.
      EXPECT_THROW(last.SaveToStream(text), EStreamError);
      EXPECT_EQ(text.Size(), 0);
    }
  }
}

TEST(Mailbox, BinaryMailboxIsRefused) {
  TTempDir dir;
  // The file starts with a fixed 8-byte signature followed by filler bytes.
  WriteAll(dir / "In.mbx", std::string("JMF6\0\0\1\0", 8) + std::string(200, 'x'));
  TMemMesgItems items;
  try {
    LoadMailbox(items, dir / "In.mbx");
    FAIL() << "no error";
  } catch (const EStreamError& e) {
    // The error's kind is Stream, it names the file, and no items are left behind.
    EXPECT_EQ(e.Kind(), TStreamErrorKind::Stream);
    EXPECT_EQ(e.Path(), dir / "In.mbx");
  }
  EXPECT_EQ(items.Count(), 0);
}

// Messages larger than the piece the file is read in, and separators on
// every side of a piece's end, split as they would in one piece.
TEST(Mailbox, MessagesAcrossReadPiecesSplitAlike) {
  std::string box;
  std::vector<std::string> keys;
  // Forty CRLF messages whose bodies have 3000 + 37*i lines of 25 bytes each. Message 7 has 200000
  // lines, which is 5,000,000 bytes. The whole box comes to about 8.6 MB, more than one 8 MiB read
  // piece.
  for (int i = 0; i < 40; ++i) {
    // The expected key is the box length before the separator is appended, which is that
    // separator's offset.
    keys.push_back(std::to_string(box.size()));
    box += "From x Tue Mar  5 14:03:07 2002\r\nSubject: " + std::to_string(i) + "\r\n\r\n";
    const std::size_t lines = i == 7 ? 200000 : 3000 + static_cast<std::size_t>(i) * 37;
    for (std::size_t l = 0; l < lines; ++l) box += "0123456789 line of text\r\n";
    box += "\r\n";
  }
  const TLoaded loaded = LoadText(box);
  EXPECT_EQ(loaded.Keys, keys);
  ASSERT_EQ(loaded.Subjects.size(), 40u);
  EXPECT_EQ(loaded.Subjects[39], "39");
}

// Another program appends to the mailbox while it loads: the load reads
// the file as it was when it began, and ends.
TEST(Mailbox, AMailboxGrowingWhileReadIsReadToItsSizeAtTheStart) {
  class TAppendingItems : public TMemMesgItems {
   public:
    // Appends to the file during the first batch merge, which happens while the load is still
    // reading.
    explicit TAppendingItems(std::string path) : Path_(std::move(path)) {}
    void MergeBatch(std::vector<TObject*>& batch) override {
      // Appends only once, so later batches merge unchanged.
      if (!Appended_) {
        Appended_ = true;
        std::string more;
        // Each appended message starts with a full separator form, so it would become an item if
        // it were read.
        for (int i = 0; i < 100; ++i) more += "From b Tue Mar  5 14:03:07 2002\nSubject: new\n\n";
        std::ofstream(Path_, std::ios::binary | std::ios::app) << more;
      }
      // The base merge still runs, so the first batch's items are kept.
      TMemMesgItems::MergeBatch(batch);
    }

   private:
    const std::string Path_;
    bool Appended_ = false;
  };
  // A first batch of small messages merged while the first piece of the
  // file is read, then a message longer than that piece.
  std::string box;
  for (int i = 0; i < 200; ++i) box += "From a Tue Mar  5 14:03:07 2002\nSubject: old\n\nx\n\n";
  box += "From a Tue Mar  5 14:03:07 2002\nSubject: long\n\n";
  // The long message makes the file pass 9 MiB, so the load must read past its first piece after
  // the append has happened.
  const std::string line = std::string(99, 'x') + "\n";
  while (box.size() < (std::size_t{9} << 20)) box += line;
  box += "\nFrom a Tue Mar  5 14:03:07 2002\nSubject: last\n\nx\n";
  TTempDir dir;
  WriteAll(dir / "box.mbox", box);
  TAppendingItems items(dir / "box.mbox");
  LoadMailbox(items, dir / "box.mbox");
  // 202 items: the 200 small messages plus "long" and "last", and none of the 100 appended ones.
  EXPECT_EQ(items.Count(), 202);
  // The first appended message would have its key at the old end of the file.
  EXPECT_EQ(items.IndexOfKey(std::to_string(box.size())), -1);
}

// A message larger than the load may hold is left out with an error that
// names it, and the messages after it still arrive. The loader reads 8 MiB
// pieces; the big message's end is put on every side of a piece's end.
struct TOversizeCase {
  std::string Name;
  std::size_t BigSize;  // of the big message, from its separator on
  std::string End;      // line end
  // When true, the big message is the last in the file and no message follows it.
  bool LastInFile;
};

class MailboxOversizeTest : public ::testing::TestWithParam<TOversizeCase> {};

TEST_P(MailboxOversizeTest, IsLeftOutAndTheLoadGoesOn) {
  // 1 MiB, below the smallest BigSize (3 MiB), so the big message is always over the limit.
  constexpr std::int64_t kLimit = 1 << 20;
  const std::string& end = GetParam().End;
  // "first" always fits and precedes the big message, so the big one's offset is first.size().
  const std::string first =
      "From a Tue Mar  5 14:03:07 2002" + end + "Subject: first" + end + end + "x" + end + end;
  std::string big = "From b Tue Mar  5 14:03:07 2002" + end + "Subject: big" + end + end;
  const std::string line = std::string(60, 'y') + end;
  while (big.size() + line.size() + 2 * end.size() <= GetParam().BigSize) big += line;
  // Pads with 'z' up to BigSize minus one line end, so that after the next line the big message is
  // exactly BigSize bytes.
  big.append(GetParam().BigSize - big.size() - end.size(), 'z');
  big += end;  // with the next separator's empty line before it
  std::string box = first + big;
  std::vector<std::string> subjects = {"first"};
  if (!GetParam().LastInFile) {
    // The leading line end is the empty line that makes the next separator count. It is part of
    // the big message's bytes.
    box += end + "From c Tue Mar  5 14:03:07 2002" + end + "Subject: last" + end + end + "y" + end;
    subjects.push_back("last");
  }
  TTempDir dir;
  WriteAll(dir / "big.mbox", box);
  TMemMesgItems items;
  std::vector<std::string> leftOut;
  TMailboxLimits limits;
  limits.MaxMessageBytes = kLimit;
  limits.OnLeftOut = [&](const EStreamError& e) {
    EXPECT_EQ(e.Kind(), TStreamErrorKind::OutOfMemory);
    EXPECT_EQ(e.Path(), dir / "big.mbox");
    // Each report is recorded as "offset: detail" so that offset and wording are compared
    // together.
    leftOut.push_back(std::to_string(e.Offset()) + ": " + e.Detail());
  };
  LoadMailbox(items, dir / "big.mbox", nullptr, limits);
  std::vector<std::string> loaded;
  for (std::int32_t i = 0; i < items.Count(); ++i) loaded.emplace_back(items.ItemAt(i)->Subject());
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, subjects);
  // When a message follows, the empty line before its separator belongs to the big message, so the
  // reported size is BigSize plus one line end.
  const std::size_t bigSize = big.size() + (GetParam().LastInFile ? 0 : end.size());
  EXPECT_EQ(leftOut,
            (std::vector<std::string>{
                std::to_string(first.size()) + ": a message of " + std::to_string(bigSize) +
                " bytes, more than this program can hold in memory; skipped"}));
  // Leaving a message out also sets a status text on the list.
  EXPECT_FALSE(items.StatusText().empty());
}

// The same piece size that the loader reads in, used to place the big message's end around a piece
// boundary.
constexpr std::size_t kPiece = std::size_t{8} << 20;

// The cases differ in the big message's size relative to kPiece, the line end used, and whether
// another message follows it.
INSTANTIATE_TEST_SUITE_P(Mailbox, MailboxOversizeTest,
                         ::testing::ValuesIn(std::vector<TOversizeCase>{
                             {"WithinOnePiece", 3 << 20, "\n", false},
                             {"SeparatorStraddlesThePieceEnd", kPiece - 3, "\n", false},
                             {"EmptyLineBeforeThePieceEnd", kPiece - 1, "\r\n", false},
                             {"SeparatorRightAtThePieceEnd", kPiece - 2, "\r\n", false},
                             {"OverSeveralPieces", 2 * kPiece + 12345, "\r", false},
                             {"LastInTheFile", kPiece + 100, "\n", true},
                         }),
                         ByName());

// The scan alone, fed piece by piece as the loader does, gives the spans
// of one whole scan.
TEST(Mailbox, ScanInPiecesMatchesOneScan) {
  const std::string box = "Pre\n\nFrom a\nx\n\nFrom b\r\n\r\nFrom c\rFrom d\r\rFrom e\n";
  std::vector<std::string> whole;
  // The flag true means the text is final and every span is reported. The spans are then:
  // "Pre\n\n" as a text with no separator (0..5); "From a\n" at 5 with text 12..15; "From b\r\n"
  // at 15 with text 23..25; "From c\r" at 25 with text 32..40, where "From d" stays in the text
  // because no empty line precedes it; and "From e\n" at 40 with an empty text 47..47.
  ScanMailbox(box, true, [&](const TMailboxSpan& s) {
    whole.push_back(std::to_string(s.Offset) + "," + std::to_string(s.TextStart) + "," +
                    std::to_string(s.TextEnd));
  });
  EXPECT_EQ(whole,
            (std::vector<std::string>{"0,0,5", "5,12,15", "15,23,25", "25,32,40", "40,47,47"}));
  // Every possible cut is tried, from 0 bytes to the whole box.
  for (std::size_t cut = 0; cut <= box.size(); ++cut) {
    std::vector<std::string> pieces;
    std::int64_t base = 0;
    const auto report = [&](const TMailboxSpan& s) {
      pieces.push_back(std::to_string(base + s.Offset) + "," + std::to_string(base + s.TextStart) +
                       "," + std::to_string(base + s.TextEnd));
    };
    // With final false, the scan returns the offset where its unsettled tail begins. The second
    // call rescans from there.
    const std::size_t rest = ScanMailbox(std::string_view(box).substr(0, cut), false, report);
    // Spans of the second call are relative to the cut-off start, so base is added to shift them
    // back into whole-file offsets.
    base = static_cast<std::int64_t>(rest);
    ScanMailbox(std::string_view(box).substr(rest), true, report);
    EXPECT_EQ(pieces, whole) << "cut at " << cut;
  }
}

}  // namespace
}  // namespace quenby::test
