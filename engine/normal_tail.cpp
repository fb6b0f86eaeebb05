#include "engine/normal_tail.h"
