#include "engine/sample_size_search.h"
