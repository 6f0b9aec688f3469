// quenby speak --wav: the reader's fields through the real eSpeak NG
// library into a WAV file, no sound device needed.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "ToolRun.h"

namespace quenby::test {
namespace {

// Mailbox from the test data, read with key 7744 below.
const std::string kMailbox = std::string(QUENBY_TEST_DATA) + "/mbox/rlug.mbox";

// Reads four bytes at `at` as a little-endian unsigned value, starting from the highest byte. For
// example, the bytes 22 56 00 00 give 0x5622 = 22050.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// options.ini turns off the sender, recipient and date fields, so only the remaining fields are
// spoken.
TEST(Speak, WritesTheMessageReadAloudAsAWaveFile) {
  TTempDir dir;
  WriteAll(dir / "options.ini", "[SpeechOptions]\nFromAddr=oaNone\nToAddr=oaNone\nDate=False\n");
  const TRun run = RunQuenby({"speak", kMailbox, "7744", "--options", dir.Path(), "--voice",
                              "eSpeak NG English (America)", "--wav", dir / "out.wav"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  const std::string wav = ReadAll(dir / "out.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  // The RIFF size at offset 4 is the file size minus 8. The data size at offset 40 is the file
  // size minus 44, which puts the samples right after a 44-byte header.
  EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
  EXPECT_EQ(Le32(wav, 24), 22050u) << "the library's rate";
  EXPECT_EQ(Le32(wav, 40), wav.size() - 44);
  // The data must exceed 5 × 22050 × 2 bytes: five seconds, if each sample takes two bytes.
  EXPECT_GT(wav.size(), 44u + 22050u * 2u * 5u) << "seconds of speech, not silence";
}

// Every case uses the same a.wav path, so a file left by one failing case would also fail the
// check in the cases after it.
TEST(Speak, FailuresWriteNoFile) {
  TTempDir dir;
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    int Code;
    std::string Error;
  } cases[] = {
      {"unknown voice",
       {"speak", kMailbox, "0", "--voice", "Nobody", "--wav", dir / "a.wav"},
       1,
       "no speech voice 'Nobody'"},
      {"unknown key", {"speak", kMailbox, "12", "--wav", dir / "a.wav"}, 1, "no message with key"},
      {"missing key", {"speak", kMailbox, "--wav", dir / "a.wav"}, 2, "missing operand"},
  };
  for (const TCase& c : cases) {
    const TRun run = RunQuenby(c.Args);
    EXPECT_EQ(run.Code, c.Code) << c.Name;
    EXPECT_NE(run.Err.find(c.Error), std::string::npos) << c.Name << ": " << run.Err;
    EXPECT_FALSE(std::filesystem::exists(dir / "a.wav")) << c.Name;
  }
}

}  // namespace
}  // namespace quenby::test
