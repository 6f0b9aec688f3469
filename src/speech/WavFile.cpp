/*
 * Builds a whole RIFF WAVE file in memory from 16-bit mono PCM samples: a 44-byte header of
 * little-endian fields, then the samples.
 */
#include "speech/WavFile.h"

namespace quenby {

namespace {

// Appends value's low bytes least significant first, the order every RIFF field here uses.
void Put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string WavFileBytes(std::span<const std::int16_t> samples, std::int32_t sampleRate) {
  const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
  const auto rate = static_cast<std::uint32_t>(sampleRate);
  std::string out;
  out.reserve(44 + dataSize);
  out += "RIFF";
  // The RIFF size counts what follows its own field, e.g. 36 + 2000 for 1000 samples.
  Put(out, 36 + dataSize, 4);
  out += "WAVEfmt ";
  Put(out, 16, 4);  // format chunk size
  Put(out, 1, 2);   // PCM
  Put(out, 1, 2);   // mono
  Put(out, rate, 4);
  Put(out, rate * 2, 4);  // bytes per second
  Put(out, 2, 2);         // bytes per frame
  Put(out, 16, 2);        // bits per sample
  out += "data";
  Put(out, dataSize, 4);
  // The unsigned cast keeps the two's-complement bits, so -1 is written as FF FF.
  for (std::int16_t sample : samples) Put(out, static_cast<std::uint16_t>(sample), 2);
  return out;
}

}  // namespace quenby
