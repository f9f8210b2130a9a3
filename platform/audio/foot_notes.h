// The sound layer's notes shown where they read as notes: at the foot of
// the screen the program found, for a moment or until a key, and that
// screen put back before the program draws its own.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace audio {

// The lines of `text` for a width: broken between words (a word longer
// than the width is cut), never more than `max_lines`, the last ending in
// "..." when the text does not fit.
std::vector<std::string> wrap_words(std::string_view text, std::size_t width, std::size_t max_lines);

// Writes the notes on rows 23 and 24 of the console, from column 5, waits
// up to `wait_ms` for a key (not at all when the keyboard is no terminal:
// nobody reads a scripted run) and puts those rows back as they were.
void show_notes_at_foot(const std::vector<std::string>& notes, int wait_ms = 4000);

}  // namespace audio
