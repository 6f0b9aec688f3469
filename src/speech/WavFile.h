#pragma once
// A RIFF WAVE file of 16-bit mono PCM samples.

#include <cstdint>
#include <span>
#include <string>

namespace quenby {

std::string WavFileBytes(std::span<const std::int16_t> samples, std::int32_t sampleRate);

}  // namespace quenby
