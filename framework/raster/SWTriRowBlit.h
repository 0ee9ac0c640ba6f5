#pragma once
#include "framework/raster/SWTriFillerTable.h"

namespace Nubra {

// The fillers' table with the plain nearest-texel fillers of 32-bit destinations (no vertex or
// constant colour; the texture's alpha blended only onto opaque destinations) taking a shortcut:
// a span that reads one texel per pixel side by side along a texture row is copied, or blended
// with the fillers' own arithmetic, a row at a time. Unrotated, unscaled pictures are drawn so.
// Every other span goes to the filler the plain table holds; the pixels are the same.
const SWTri_FillerTable& SWTri_RowBlitFillers();

} // namespace Nubra
