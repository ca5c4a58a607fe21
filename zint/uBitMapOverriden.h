// The bitmap every rendering goes into: the class library's bitmap with a
// single call that sets both sides.
#pragma once

#include "vcl/core/Graphics.h"

class TBitmap : public vcl::TBitmap {
public:
    // Sets the width (keeping the height), then the height.
    void SetSize(int width, int height);
};
