#pragma once
// The app's fixed enumerations and sizes.
#include <cstdint>

struct G_Def {
    enum class LANGUAGE : int32_t { KOREAN = 0, ENGLISH = 1, JAPAN = 2 };
    enum TIME_CTR : int32_t { SAVE_CYCLE = 5000 };
    // SKETCH: the book's own sketches (numbers 1..12); IMPORT: room for a person's own pictures
    // after them (numbers 13..12 + IMPORT, kept as the data folder's "Picture%03d" files).
    enum MAX : int32_t { SKETCH = 12, IMPORT = 99 };
    enum class TOOLS : int32_t { CRAYON = 0, MARKER = 1, BRUSH = 2, ERASER = 3, PAINT = 4, PATTERN = 5, MAX = 6 };
    enum SIZE : int32_t { PAPER_WIDTH = 1613, PAPER_HEIGHT = 1042 };
};
