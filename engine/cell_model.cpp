#include "engine/cell_model.h"
