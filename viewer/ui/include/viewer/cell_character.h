#pragma once

namespace lorvane {

// The character a byte shows as in a viewer: Windows-1252, with a visible stand-in (the
// placeholder glyph) for control bytes and for the five bytes that code page leaves
// undefined. Other windows that show outside text, such as archive member names, use it
// so that a control byte is seen, never obeyed.
[[nodiscard]] char32_t CellCharacter(unsigned char byte);

}  // namespace lorvane
