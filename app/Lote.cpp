#include "app/Lote.h"
