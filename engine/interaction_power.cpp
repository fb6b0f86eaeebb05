#include "engine/interaction_power.h"
