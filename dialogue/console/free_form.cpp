#include "dialogue/console/free_form.h"
