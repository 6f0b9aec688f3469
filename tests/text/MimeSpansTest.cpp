// A body of a plain layout is read off its bytes instead of through GMime's
// object tree: for every layout, crafted and real, the reader must read
// exactly what the tree reads, and an odd layout goes to the tree.
#include <gtest/gtest.h>

#include "TreeReading.h"
#include "text/MimeSpans.h"

namespace quenby {
namespace {

// Collapses a body into one string per part, so a whole split compares as a single vector. Each
// string is the part's fields as "Name=Value;" pairs, then "|", then the leaf content. A refusal
// from the splitter, or from SplitPart on any one part, turns the whole result into {"none"}. That
// keeps a layout handed to the tree apart from a layout that has no parts at all, which is {}.
std::vector<std::string> Contents(std::string_view body, std::string_view boundary,
                                  const std::vector<std::string>& outer = {},
                                  std::size_t endLineEnd = 0) {
  std::vector<std::string> contents;
  // endLineEnd is the length of the line end that a following outer boundary line takes. It is cut
  // from the end of a last part that is never closed. outer lists the enclosing boundaries that
  // could also match a line.
  const auto split = SplitMultipart(body, boundary, outer, endLineEnd);
  if (!split) return {"none"};
  for (const TBodyPart& part : *split) {
    const std::optional<TPartSpan> span = SplitPart(part);
    if (!span) return {"none"};
    std::string text;
    for (const TSpanField& field : span->Fields)
      text.append(field.Name).append("=").append(field.Value).append(";");
    // Field values keep the space after the colon and their fold line ends: "A: 1\r\n  2" becomes
    // "A= 1\r\n  2". The content is whatever LeafContent returns for the span.
    contents.push_back(text + "|" + std::string(LeafContent(*span)));
  }
  return contents;
}

using TContents = std::vector<std::string>;

TEST(MimeSpans, SplitsALayoutAtItsBoundaryLines) {
  // Each case is the body, endLineEnd and the expected contents. In the first case the "\r\n"
  // before "--b \t\r\n" goes to the boundary, so the first part is "one\r\n" and keeps the blank
  // line's end. Nothing after "--b--" counts, not even the later "--b". In "mixed\r\n--b--" only
  // "\n" is taken, because the opening line ended in "\n", so the "\r" stays in the content.
  const std::tuple<std::string, std::size_t, TContents> cases[] = {
      // The line end before a boundary line is the boundary's, as long as
      // that line's own line end; blanks may follow a boundary.
      {"pre\r\n--b\r\nA: 1\r\n  2\r\n\r\none\r\n\r\n--b \t\r\nB:x\r\n\r\n--b--\r\n--b\r\nepi\r\n",
       0,
       {"A= 1\r\n  2;|one\r\n", "B=x;|"}},
      {"--b\n\nno fields\n--b-- \n", 0, {"|no fields"}},
      {"--b\n\nmixed\r\n--b--", 0, {"|mixed\r"}},
      {"--b\r\n\r\n--bx\r\n--b--x\r\n-b--\r\n--b--\r\n", 0, {"|--bx\r\n--b--x\r\n-b--"}},
      // Never closed: the last part runs to the end, less what the outer
      // boundary line takes.
      {"--b\r\n\r\nopen\r\n", 0, {"|open\r\n"}},
      {"--b\r\n\r\nopen\r\n", 2, {"|open"}},
      {"--b\r\n\r\none\r\n--b\r\n", 0, {"|one"}},
      // No part before the first opening line, nor from an empty one on.
      {"no boundary line at all\r\n", 0, {}},
      {"--b--\r\n--b\r\n\r\nx\r\n--b--\r\n", 0, {}},
      {"--b\r\n--b--\r\n", 0, {}},
  };
  // SCOPED_TRACE prints the body with any failed expectation, since the cases have no names.
  for (const auto& [body, endLineEnd, expected] : cases) {
    SCOPED_TRACE(body);
    EXPECT_EQ(Contents(body, "b", {}, endLineEnd), expected);
  }
}

// The flag tells ReadPlainField whether the value is a type. It is true for the "text/html" form
// that needs a subtype, and false for a disposition such as "attachment".
TEST(MimeSpans, ReadsOnlyPlainFieldValues) {
  const auto read = [](std::string_view value, bool type) {
    const std::optional<TPlainField> field = ReadPlainField(value, type);
    if (!field) return std::string("none");
    std::string text = field->Main;
    for (const auto& [name, parameter] : field->Parameters) text += " " + name + "=" + parameter;
    return text;
  };
  // The main value is lowercased, and so are parameter names, while parameter values keep their
  // case. Quotes, the spaces around "=", the fold and a trailing ";" are all dropped.
  EXPECT_EQ(read(" Text/HTML ;\r\n\tCharset = \"UTF-8\"; name=a.b;", true),
            "text/html charset=UTF-8 name=a.b");
  EXPECT_EQ(read("Attachment; filename=\"a;b c.pdf\"", false), "attachment filename=a;b c.pdf");
  // Each odd form is refused: a missing or empty subtype, trailing words, a bare or empty
  // parameter, an unquoted space, an unclosed quote, a backslash escape, a "*" name, an encoded
  // word, a name repeated in another case, and a comment.
  for (const char* odd :
       {"text", "text/", "text/plain x", "text/plain; a", "text/plain; a=", "text/plain; a=b c",
        "text/plain; a=\"b", "text/plain; a=\"b\\\"c\"", "text/plain; a*=b",
        "text/plain; a=\"=?utf-8?Q?x?=\"", "text/plain; a=1; A=2", "text/plain (comment)"})
    EXPECT_EQ(read(odd, true), "none") << odd;
  // A crafted list of countless parameters is left to the tree whole.
  std::string many = "attachment";
  // 200000 parameters. The test holds only that such a field is refused whole, not the count at
  // which refusal begins.
  for (int i = 0; i < 200000; ++i) many += "; p" + std::to_string(i) + "=x";
  EXPECT_EQ(read(many, false), "none");
}

TEST(MimeSpans, AnswersForNoOddLayout) {
  const std::pair<std::string, const char*> odd[] = {
      {"--b\r\nA: 1\r\n--b--\r\n", "b"},                  // fields without their empty line
      {"--b\r\nnot a field\r\n\r\nx\r\n--b--\r\n", "b"},  // a line that is no field
      {"--b\r\n folded first\r\n\r\nx\r\n--b--\r\n", "b"},
      {"--b\r\nA : 1\r\n\r\nx\r\n--b--\r\n", "b"},
      {std::string("--b\r\nA: \0\r\n\r\nx\r\n--b--\r\n", 23), "b"},
  };
  for (const auto& [body, boundary] : odd) {
    SCOPED_TRACE(body);
    EXPECT_EQ(Contents(body, boundary), TContents{"none"});
  }
  // An empty part before an opening line, or last before an outer boundary line.
  EXPECT_EQ(Contents("--b\r\n\r\nx\r\n--b\r\n--b\r\n\r\ny\r\n--b--\r\n", "b"), TContents{"none"});
  EXPECT_EQ(Contents("--b\r\n", "b", {}, 2), TContents{"none"});
  // A boundary that begins another one's: GMime's order of trying them decides.
  EXPECT_EQ(Contents("--bc\r\n\r\nx\r\n--bc--\r\n", "bc", {"b"}), TContents{"none"});
  EXPECT_EQ(Contents("--b\r\n\r\nx\r\n--b--\r\n", "b", {"bc"}), TContents{"none"});
  // A boundary 1001 bytes long is handed to the tree even though the layout is otherwise plain.
  EXPECT_EQ(Contents("--" + std::string(1001, 'b') + "\r\n\r\nx\r\n", std::string(1001, 'b')),
            TContents{"none"});
}

// Each part is checked twice. First it stands alone as the second part of a message, after a
// preamble and parts[0]. Then it sits inside one message that holds every part at once. Every
// header form in tops and every ending in closes is tried.
TEST(MimeSpans, MultipartBodiesReadAsTheTreeReadsThem) {
  const std::string parts[] = {
      "Content-Type: text/plain; charset=iso-8859-1\r\n\r\nhello \xe9\r\n",
      "Content-Type: text/plain;\r\n charset=\"utf-8\"\r\nContent-Transfer-Encoding: "
      "Quoted-Printable\r\n\r\nsoft=\r\nbreak =C3=A9 =c3=a9 trailing  \r\nbad =XZ end=\r\n",
      "Content-Type: text/html\r\nContent-Disposition: inline\r\n\r\n<p>x&amp;y</p>\r\n",
      "Content-Type: image/png; name=\"a b.png\"\r\nContent-Transfer-Encoding: base64\r\n"
      "Content-Disposition: attachment; filename=\"../x.png\"\r\n\r\niVBORw0KGgo=\r\n",
      "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: BASE64\r\n\r\n"
      "QUJD\r\nR!E=\r\n=junk\r\n",
      "Content-Type: application/pdf\r\nContent-Disposition: attachment;\r\n "
      "filename*=utf-8''%C3%A9t%C3%A9.pdf\r\n\r\n%PDF\r\n",
      "Content-Type: application/pdf; name=\"=?koi8-r?B?9MXT1A==?=.pdf\"\r\n\r\nx\r\n",
      "Content-Type: text/plain; name=\"\xcf\xf0\xe8.txt\"\r\n\r\nx\r\n",
      "Content-Type: text/plain\r\nContent-Disposition: attachment; filename=\"\"\r\n\r\nx\r\n",
      "Content-Type: text/plain\r\nContent-Disposition: ATTACHMENT\r\n\r\nx\r\n",
      "X-(odd)!#: z\r\nContent-Type: text/html\r\nX-\xe9: 8-bit name\r\n\r\nx\r\n",
      // Parameters, plain and not.
      "Content-Type: TEXT/Plain ; CHARSET = \"Windows-1251\" ;\r\n\r\nx\r\n",
      "Content-Type: text/plain; charset=us-ascii; charset=utf-8\r\n\r\nx\r\n",
      "Content-Type: application/octet-stream; name=file.bin; x-mac-type=\"0\"\r\n"
      "Content-Disposition: Attachment; FileName=\"a;b.bin\"; size=12\r\n\r\nx\r\n",
      "Content-Type: text/plain; name=a=b.txt\r\n\r\nx\r\n",
      "Content-Type: text/plain; name=\"a\\\"b.txt\"\r\n\r\nx\r\n",
      "Content-Type: text/plain;\r\n\tname=\"report\r\n final.txt\"\r\n\r\nx\r\n",
      "Content-Type: text/plain; name*0=\"long\"; name*1=\"name.txt\"\r\n\r\nx\r\n",
      "Content-Type: text/plain; =x\r\n\r\nx\r\n",
      "Content-Type: text/plain; name=\"a=?b  c?.txt\"\r\n\r\nx\r\n",
      "Content-Type: text/plain; name=\"a=?b?q?c?=\"\r\n\r\nx\r\n",
      "Content-Type: multipart/alternative; boundary=\"----=_Part_1\"\r\n\r\n------=_Part_1\r\n"
      "\r\nplain\r\n------=_Part_1--\r\n",
      "\r\nno fields at all\r\n",
      "Content-Type: text/plain\r\n\r\n",
      "Content-Type: message/rfc822\r\n\r\nSubject: in\r\n\r\nbody\r\n",
      "Content-Type: text/plain (plain); charset=us-ascii\r\n\r\nx\r\n",
      "Content-Type: text/plain\r\nContent-Type: text/html\r\n\r\n<b>x</b>\r\n",
      "Content-Type: text/plain\r\n",
      "Content-Type: text/plain\r\nnot a field\r\n\r\nx\r\n",
      "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: x-uuencode\r\n\r\n"
      "begin 644 a\r\n#86)C\r\n`\r\nend\r\n",
      "Content-Type: text/plain\r\nContent-Transfer-Encoding: 8bit (raw)\r\n\r\nx\r\n",
      "Content-Type: multipart/alternative; boundary=\"in\"\r\n\r\n--in\r\nContent-Type: "
      "text/plain\r\n\r\nplain\r\n--in\r\nContent-Type: text/html\r\n\r\n<i>html</i>\r\n--in--\r\n",
      "Content-Type: multipart/alternative; boundary=\"b1x\"\r\n\r\n--b1x\r\n\r\ninner\r\n"
      "--b1x--\r\n",
      "Content-Type: multipart/related; boundary=in\r\n\r\n--in\r\n\r\nnever closed\r\n",
      "Content-Type: multipart/related; boundary=in\r\n\r\nno boundary line\r\n",
      "Content-Type: multipart/related; boundary=in\r\n\r\n--in\r\n--in--\r\n",
      "Content-Type: multipart/related; "
      "boundary=in\r\n\r\n--in\r\n\r\nx\r\n--in\r\n--in\r\n\r\ny\r\n",
      "Content-Type: multipart/related; boundary=in\r\n\r\n--in\r\n\r\nx\r\n--in\r\n",
      "",
      "Content-Type: text/plain\r\n\r\n--b1x not a boundary\r\n--b1--junk\r\n--b1 \t\r\n",
  };
  const std::string tops[] = {
      "Content-Type: multipart/mixed; boundary=\"b1\"\r\n",
      "Content-Type: Multipart/Mixed;\r\n\tboundary=b1; charset=koi8-r\r\n"
      "Content-Transfer-Encoding: 7bit\r\n",
      "Content-Type: multipart/digest; boundary=b1\r\n",
      "Content-Type: multipart/mixed; boundary=b1\r\nContent-Transfer-Encoding: base64\r\n",
  };
  // The endings are: closed with an epilogue, closed with no line end, closed with trailing
  // blanks, and never closed.
  const std::string closes[] = {"--b1--\r\nepilogue\r\n", "--b1--", "--b1-- \t\r\n", ""};
  const auto check = [](std::string message) {
    // The first pass checks the message as written. The second removes the '\r' of every "\r\n".
    // Removing one byte leaves the "\n" at the found position, so the next search starts from it:
    // "a\r\nb" becomes "a\nb".
    for (const bool crlf : {true, false}) {
      if (!crlf)
        for (std::size_t at = message.find("\r\n"); at != std::string::npos;
             at = message.find("\r\n", at))
          message.erase(at, 1);
      SCOPED_TRACE(message);
      // Both sides are reduced to the same text, and a stream error on either side becomes "error
      // " plus its message. That way a refusal must also match.
      EXPECT_EQ(Reading(message), GMimeReading(message));
    }
  };
  for (const std::string& top : tops)
    for (const std::string& close : closes) {
      std::string all;
      for (const std::string& part : parts) {
        // all gathers every part for the final message, while the check below always puts parts[0]
        // first.
        all += "--b1\r\n" + part;
        check("Subject: s\r\n" + top + "\r\npreamble\r\n--b1\r\n" + parts[0] + "--b1\r\n" + part +
              close);
      }
      check("Subject: s\r\n" + top + "\r\n" + all + close);
    }
}

// GMime reads a stream through a buffer of a few kilobytes.
TEST(MimeSpans, LongLinesReadAsTheTreeReadsThem) {
  // The lengths fall on both sides of 4096 and of a few multiples of it. Each length is tried with
  // a short boundary and with a boundary as long as the line.
  for (const std::size_t length : {100, 1000, 4000, 4090, 4096, 4100, 5000, 9000, 20000})
    for (const std::string& boundary : {std::string("b1"), std::string(length, 'b')}) {
      const std::string line(length, 'x');
      // The long line appears as a header field value, as a body line after a short line, and as
      // the whole content of the second part.
      const std::string message =
          "Subject: s\r\nContent-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n--" +
          boundary + "\r\nContent-Type: text/plain\r\nX-Long: " + line + "\r\n\r\nshort\r\n" +
          line + "\r\n--" + boundary + "\r\n\r\n" + line + "\r\n--" + boundary + "--\r\n";
      SCOPED_TRACE(std::to_string(length) + " " + std::to_string(boundary.size()));
      EXPECT_EQ(Reading(message), GMimeReading(message));
    }
}

// Crafted layouts changed at random in the places that matter: line ends,
// boundary lines, field syntax. A fixed seed keeps every run the same.
TEST(MimeSpans, MutatedLayoutsReadAsTheTreeReadsThem) {
  // The base layout has a preamble, a quoted-printable part, a nested alternative and a base64
  // attachment, followed by an epilogue.
  std::string crlf =
      "Subject: s\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\npre\r\n--b1\r\n"
      "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n"
      "\r\nq=C3=A9 soft=\r\nend\r\n--b1\r\nContent-Type: multipart/alternative; boundary=in\r\n"
      "\r\n--in\r\nContent-Type: text/html\r\n\r\n<b>x</b>\r\n--in--\r\n--b1\r\n"
      "Content-Type: image/png; name=\"a.png\"\r\nContent-Disposition: attachment; filename=b.png"
      "\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n--b1--\r\nepilogue\r\n";
  std::string lf = crlf;
  std::erase(lf, '\r');
  // Fragments that can form or break line ends, boundary lines, field syntax, quoting and
  // encodings when dropped in at random.
  const char* pieces[] = {"\r\n",       "\n",
                          "\r",         "--b1",
                          "--b1--",     "--in",
                          "--in--",     " ",
                          "\t",         ";",
                          "\"",         "=",
                          ":",          "Content-Type: ",
                          "text/plain", "message/rfc822",
                          "base64",     "=?utf-8?Q?x?=",
                          "\xe9",       "*",
                          "\\",         "(c)",
                          "--",         "x-uuencode"};
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::size_t bound) {
    // A 32-bit linear congruential step that wraps modulo 2^32. The low bits of such a step repeat
    // quickly, so the low 8 bits are shifted away before the modulo.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % bound;
  };
  for (const std::string& base : {crlf, lf})
    for (int round = 0; round < 3000; ++round) {
      std::string message = base;
      // One to three edits per message, each applied to the result of the one before.
      for (std::size_t edits = 1 + next(3); edits > 0; --edits) {
        const std::size_t at = 12 + next(message.size() - 12);  // past the "Subject: s" line
        // The edits delete 1 to 4 bytes, insert a piece, or insert a copy of up to 39 bytes taken
        // from elsewhere in the message. erase and substr both stop at the end of the string.
        const std::size_t kind = next(3);
        if (kind == 0)
          message.erase(at, 1 + next(4));
        else if (kind == 1)
          message.insert(at, pieces[next(std::size(pieces))]);
        else
          message.insert(at, message.substr(next(message.size()), next(40)));
      }
      SCOPED_TRACE(message);
      // ASSERT stops at the first mismatch, so the trace shows one message rather than a flood of
      // them.
      ASSERT_EQ(Reading(message), GMimeReading(message));
    }
}

TEST(MimeSpans, SinglePartBodiesReadAsTheTreeReadsThem) {
  const std::pair<std::string, std::string> bodies[] = {
      {"Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n",
       "caf=C3=A9 soft=\r\nline\r\n"},
      {"Content-Type: text/html; charset=\"windows-1251\"\r\nContent-Transfer-Encoding: base64\r\n",
       "PGI+0fLw7uroYTwvYj4=\r\n"},
      {"Content-Type: application/pdf; name=a.pdf\r\nContent-Transfer-Encoding: base64\r\n",
       "JVBERg==\r\n"},
      {"Content-Type: image/gif\r\nContent-Disposition: inline\r\n", "GIF89a"},
      {"Content-Type: text/plain\r\nContent-Disposition: attachment; filename=notes.txt\r\n",
       "notes\r\n"},
      {"Content-Transfer-Encoding: quoted-printable\r\n", "no type=20here\r\n"},
  };
  for (const auto& [headers, body] : bodies) {
    // Each case has no multipart layout, so the whole body after the headers is one leaf. The last
    // case has no Content-Type at all.
    const std::string message = "Subject: s\r\n" + headers + "\r\n" + body;
    SCOPED_TRACE(message);
    EXPECT_EQ(Reading(message), GMimeReading(message));
  }
}

TEST(MimeSpans, TestMessagesReadAsTheTreeReadsThem) {
  // Files over 1 MiB are left out. Expecting a count above zero fails the test when the data
  // folder yields no files.
  EXPECT_GT(ReadFilesAsTheTree(QUENBY_TEST_DATA, 1024 * 1024), 0);
}

}  // namespace
}  // namespace quenby
