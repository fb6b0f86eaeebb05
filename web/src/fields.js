// The page's fields: one per option of gxeplan-table's study, test and simulation, named
// as the option is (the name is also the key in the page's URL), with the words a planner
// reads beside it. What a field accepts is decided by the shared C++ plan alone; the hints
// only say it. "_{...}" marks a subscript, as in the chart's texts.

export const kGroups = [
  {
    legend: 'Genotype',
    fields: [
      {
        name: 'genotype',
        label: 'Genotype model',
        hint: 'carrier (the default), or dominant, recessive, additive: a comma list of these three',
        choices: ['carrier', 'dominant', 'recessive', 'additive', 'dominant,recessive,additive'],
      },
      { name: 'probg', label: 'Carrier prevalence among controls', hint: '0 < probg < 1, carrier only' },
      { name: 'maf', label: 'Minor allele frequency among controls', hint: '0 < maf < 1, dominant, recessive and additive only' },
    ],
  },
  {
    legend: 'Exposure',
    fields: [
      {
        name: 'exposure',
        label: 'Exposure',
        hint: 'quantiles (the default), binary or normal: one of them',
        choices: ['quantiles', 'binary', 'normal'],
      },
      { name: 'k', label: 'Number of exposure quantiles', hint: 'a whole number from 2 to 100, quantiles only' },
      { name: 'exposure-prev', label: 'Exposure prevalence among controls', hint: '0 < value < 1, binary only' },
      {
        name: 'or-ge',
        label: 'Genotype-exposure odds ratio among controls OR_{GE}',
        hint: '> 0, binary and normal only; 1 when empty',
      },
    ],
  },
  {
    legend: 'Effects',
    fields: [
      { name: 'or-e', label: 'Odds ratio of exposure OR_{E|G=0}', hint: '> 0' },
      { name: 'or-g', label: 'Odds ratio of the genotype OR_{G|E=0}', hint: '> 0' },
      { name: 'ror', label: 'Ratio of odds ratios ROR_{E|G}, the interaction', hint: '> 0' },
    ],
  },
  {
    legend: 'Sample and what to solve',
    note: 'Give two of the number of cases, the power and the ROR: cases and ROR give the power, power and ROR the sample size, cases and power the detectable ROR; all three, the power with the target power drawn as a line.',
    fields: [
      { name: 'c', label: 'Controls per case', hint: '> 0' },
      { name: 'ncases', label: 'Number of cases', hint: 'a whole number from 2 to 2147483647' },
      { name: 'power', label: 'Power to be achieved', hint: '0 < power < 1' },
    ],
  },
  {
    legend: 'Test',
    fields: [
      {
        name: 'test',
        label: 'Test',
        hint: 'wald-null (the default), wald, lrt, case-only, score, joint: a comma list',
        choices: ['wald-null', 'wald', 'lrt', 'case-only', 'score', 'joint', 'wald-null,wald,lrt'],
      },
      {
        name: 'approximation',
        label: 'Approximation of the power',
        hint: 'fixed or local (the default): a comma list',
        choices: ['local', 'fixed', 'local,fixed'],
      },
      {
        name: 'tail',
        label: 'Tail',
        hint: 'upper (the default), lower, both: a comma list',
        choices: ['upper', 'lower', 'both'],
      },
      { name: 'two-sided', label: 'Two-sided test (the same as tail both)', flag: true },
      { name: 'alpha', label: 'Two-sided level alpha', hint: '0 < alpha < 1, 0.05 when empty' },
    ],
  },
  {
    legend: 'Simulation',
    fields: [
      {
        name: 'simulate',
        label: 'Simulated studies per row',
        hint: 'a whole number from 1 to 2147483647, none when empty: studies of each row, analysed by its test',
      },
      { name: 'seed', label: 'Seed of the simulation', hint: 'a whole number from 0 to 18446744073709551615, 1 when empty' },
    ],
  },
];

export const kFields = kGroups.flatMap((group) => group.fields);

// The order of the options in a link: the study's as gxeplan-table orders its parameters
// (checked against the module when the page starts), then the flag and the simulation.
export const kStudyOrder = ['genotype', 'exposure', 'k', 'exposure-prev', 'probg', 'maf', 'or-ge', 'c', 'or-e', 'or-g', 'ror', 'ncases', 'power', 'alpha', 'test', 'tail', 'approximation'];
export const kQueryOrder = [...kStudyOrder, 'two-sided', 'simulate', 'seed'];

// The study the page opens with when its link gives none: the calculator's example.
export const kExample = {
  k: '4',
  probg: '0.3',
  c: '1',
  'or-e': '1.5',
  'or-g': '2',
  ror: '1.5,2,2.5',
  ncases: '100:1000:50',
};
