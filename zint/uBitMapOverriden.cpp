/*
 * Resizes in two steps, passing through the new width with the old height.
 */
#include "zint/uBitMapOverriden.h"

void TBitmap::SetSize(int width, int height) {
    SetWidth(width);
    SetHeight(height);
}
