#include "dialogue/console/line_reader.h"
