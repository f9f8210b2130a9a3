// Kitty graphics commands for the pixel screen: a PNG transmitted and
// placed at the cursor over a given number of cells (the terminal scales it
// to them, whatever its font size), and deletions by image id. Every
// command asks for no reply (q=2), so nothing comes back as keys.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vga {

// Layers under the text, where the console's images live: the screen, and
// the cursor over it. Pictures drawn over the screen sit at the terminal's
// default layer 0, above both.
constexpr int kScreenLayer = -2;
constexpr int kCursorLayer = -1;

void kitty_place_png(std::string_view png, uint32_t id, int cols, int rows, int layer, std::string* out);
// The same at the image's own size in pixels, `x` and `y` pixels right of
// and below the cursor cell's corner (each less than a cell).
void kitty_place_png_at(std::string_view png, uint32_t id, int x, int y, int layer, std::string* out);
void kitty_delete_image(uint32_t id, std::string* out);
// Every placement at a layer (the pictures drawn over the screen).
void kitty_delete_layer(int z, std::string* out);

// Base64 of `bytes` (standard alphabet, padded), appended.
void base64_append(std::string_view bytes, std::string* out);

}  // namespace vga
