#pragma once

#include "viewer/search.h"

#include <string>

namespace lorvane {

// The logical font every viewer makes its own font from. The numbers keep the meaning of
// the old logical-font record that the setting "Font" stores: a negative height is the
// character height in pixels, a positive one the cell height; weight 0 means normal.
struct FontDescription {
  int height = 0;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = 0;
  int italic = 0;
  int underline = 0;
  int strikeOut = 0;
  int charSet = 0;
  int outPrecision = 0;
  int clipPrecision = 0;
  int quality = 0;
  int pitchAndFamily = 0;
  std::string faceName;  // up to 31 characters
};

// Values the viewers share with the frame and with printing.
struct ViewerGlobals {
  FontDescription fontDescription;       // set by the viewers and by Change Font
  FontDescription printFontDescription;  // the copy printing works from
  int pointSize = 120;                   // tenths of a point (setting "PointSize")
  std::string lastFileDir;               // directory of the file last opened, with its "/"
};

// What the viewers of one program run have in common: the services object owns it and
// each viewer gets it by reference, so two frames in one process (tests) share nothing.
struct ViewerState {
  ViewerGlobals globals;
  SearchRequest search;  // the last in-file search
};

}  // namespace lorvane
