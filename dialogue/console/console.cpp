#include "dialogue/console/console.h"
