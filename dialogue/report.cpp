#include "dialogue/report.h"
