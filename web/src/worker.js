// The Worker that runs a plan: the module made once, then each plan asked for solved a
// range of rows at a time, each range posted as it is done, so that the page shows
// progress and keeps the rows solved when Cancel ends this Worker.
import createPlanner from 'gxeplan-planner-module';

// A range of rows takes about this long before it is posted (a simulated row is always
// posted alone): often enough for a live progress bar, rarely enough to cost nothing.
const kRangeMilliseconds = 50;

const planner = createPlanner();

function run(module, id, options) {
  const plan = new module.PagePlan(options);
  try {
    const error = plan.error();
    if (error) {
      postMessage({ type: 'refused', id, error });
      return;
    }
    const rows = plan.rows();
    const studies = plan.studies();
    postMessage({
      type: 'plan',
      id,
      rows,
      studies,
      solve: plan.solve(),
      columns: plan.columns(),
      testLine: plan.testLine(),
      notes: plan.notes(),
      chartError: plan.chartError(),
    });
    const started = performance.now();
    let done = 0;
    let studiesDone = 0; // of the row under way
    module.onStudies = (count) => {
      studiesDone += count;
      postMessage({ type: 'progress', id, rows: done, studies: studiesDone });
    };
    let range = 1;
    while (done < rows) {
      const end = studies > 0 ? done + 1 : Math.min(rows, done + range);
      const before = performance.now();
      const part = plan.solveRows(done, end);
      const took = performance.now() - before;
      postMessage({ type: 'rows', id, from: done, count: end - done, ...part });
      if (studies === 0) {
        // Doubled or halved towards the target time, never below one row.
        if (took < kRangeMilliseconds / 2) range *= 2;
        else if (took > kRangeMilliseconds * 2) range = Math.max(1, range >> 1);
      }
      done = end;
      studiesDone = 0;
      postMessage({ type: 'progress', id, rows: done, studies: 0 });
    }
    const seconds = (performance.now() - started) / 1000;
    postMessage({ type: 'done', id, seconds, chart: plan.chart() });
  } finally {
    plan.delete();
  }
}

onmessage = async (event) => {
  const { id, options, check } = event.data;
  const module = await planner;
  if (check) {
    // The study options of the shared plan, for the page to check its fields against, and
    // how the planning tool's JSON holds the rows' objects, for the page's download.
    const json = {
      start: module.jsonStart,
      between: module.jsonBetween,
      end: module.jsonEnd,
      emptyEnd: module.jsonEmptyEnd,
    };
    postMessage({ type: 'check', id, names: module.optionNames(), json });
    return;
  }
  run(module, id, options);
};

planner.then(
  () => postMessage({ type: 'ready' }),
  (error) => postMessage({ type: 'failed', error: String(error) }),
);
