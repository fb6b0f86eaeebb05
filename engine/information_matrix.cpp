#include "engine/information_matrix.h"
