#pragma once

namespace sfxace {

// Decodes the comment of the current header in place, if it has one, and
// hands it to comment_print.
void comment_out(const char* top);

}  // namespace sfxace
