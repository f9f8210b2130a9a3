// FFmpeg as the peer decoder: every frame of a file as raw pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace peer {

// "rgb24" or "rgba"; frames = 0 for all. False when ffmpeg fails.
bool ffmpeg_decode(const std::string& path, const std::string& pix_fmt, std::vector<uint8_t>& out,
                   int frames = 0);

// A scratch directory for one test binary, removed at exit.
std::string scratch_dir();
std::string write_scratch(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace peer
