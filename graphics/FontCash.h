#pragma once

#include <string>

// The cache of anti-aliased glyph boxes of one font. Only what the
// compositor itself touches so far.
class TFontCash {
public:
    std::string FaceName;
};
