#include "dialogue/console/fields.h"
