#include "engine/evaluate_power.h"
