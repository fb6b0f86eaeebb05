#include "dialogue/calculation.h"
