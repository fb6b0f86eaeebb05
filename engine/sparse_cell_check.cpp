#include "engine/sparse_cell_check.h"
