#pragma once

#include "frame/frame_window.h"

#include <QWidget>

#include <string>

namespace lorvane {

class LibraryBinding;

// Display Image: asks the active viewer what picture it shows and opens an image window on
// it through the BMP/PCX or the GIF library, or says why it cannot.
void DisplayImage(FrameWindow& frame, const LibraryBinding& libraries);
// The same through the libraries InstallImageWindows gave the frame.
void DisplayActiveImage(FrameWindow& frame);

// The image window of OpenWindow's kinds BmpPcxImage and GifImage, made through the
// matching library of `libraries`; null after reporting why there is none.
[[nodiscard]] QWidget* MakeImageWindow(const LibraryBinding& libraries, WindowKind kind,
                                       const std::string& path);

// The image window of a file whose first bytes show a BMP, PCX or GIF picture that a
// loaded library of `libraries` makes; null, with no message, for any other file.
[[nodiscard]] QWidget* MakePictureWindow(const LibraryBinding& libraries, const std::string& path);

// Makes Display Image, OpenWindow's image kinds and the pictures OpenFileWindow opens
// of `frame` work through `libraries`, which must outlive the frame.
void InstallImageWindows(FrameWindow& frame, const LibraryBinding& libraries);

}  // namespace lorvane
