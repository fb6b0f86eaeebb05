#pragma once
// A plan as every face of the planner sees it, in one header: its options read from text
// with the planning tool's rules and messages (plan_options), its rows solved and
// simulated with their results by column (results), designs one by one (design_rows), its
// chart (plan_chart) and the words for its test (test_text), the typed cells of its
// columns (columns, cell), and the tables of parameters and tests they all come from.

#include "plan/cell.h"
#include "plan/columns.h"
#include "plan/design_rows.h"
#include "plan/plan_chart.h"
#include "plan/plan_options.h"
#include "plan/results.h"
#include "plan/test_text.h"
#include "solve/parameters.h"
#include "solve/tests.h"
#include "solve/value_list.h"
