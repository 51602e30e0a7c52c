#pragma once

// Random key scripts for the soak runs: every kind of key the key script
// can name, waits and comments, and the key sequences each screen expects
// (a command with the name, pattern or keys it goes on to read), mixed so
// that every screen is reached and left again many times in one script.

#include <cstddef>
#include <random>
#include <string>

namespace soak {

struct GeneratedScript {
  std::string text;
  std::size_t keys = 0;  // keys in the text, waits and comments not counted
};

GeneratedScript random_key_script(std::mt19937_64& random, std::size_t key_count);

}  // namespace soak
