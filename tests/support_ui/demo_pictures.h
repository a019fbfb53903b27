#pragma once
// Pictures drawn at run time for the demo and the tests.
#include "framework/imagelist.h"

// Fills images with ten small pictures (index 0: a program picture).
void FillDemoPictures(TCustomImageList& images);
