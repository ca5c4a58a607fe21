// Code without a window that includes a window's header: the build refuses
// it (the windowless_layers test).
#include "vcl/window/Controls.h"
