#include "engine/expected_counts.h"
