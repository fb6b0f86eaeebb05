# Speed of the R package: a million power designs on one core, and the ratio of R's time
# to the planning tool's (one thread, CSV to /dev/null) on 100000 designs of each solve.
#
#   Rscript bench/r/plan_designs.R LIBRARY TABLE
#   (make bench-r: LIBRARY the package installed by tools/r-package, TABLE gxeplan-table)

args <- commandArgs(TRUE)
library(gxeplan, lib.loc = args[1])
table <- args[2]

# The best of three runs of f().
seconds <- function(f) {
  best <- Inf
  for (i in 1:3) best <- min(best, system.time(f())[["elapsed"]])
  best
}

# 10 x 10 x 10 x 10 x 10 x 10 designs: each list is ten values.
ten <- function(from, by) from + by * (0:9)
million <- seconds(function() gxe_power(ncases = ten(100, 100), ror = ten(1.2, 0.2), or_e = ten(1.1, 0.1),
                             or_g = ten(1.1, 0.1), c = ten(1, 0.5), probg = ten(0.05, 0.05),
                             k = 2))
cat(sprintf("1000000 power designs from R: %.2f s (%.2f us a design)\n", million, million))

# The same 100000 designs given to both (17 digits read back to the same doubles).
list_text <- function(v) paste(sprintf("%.17g", v), collapse = ",")
compare <- function(label, f, solve_args, options) {
  design <- list(or_e = ten(1.1, 0.1), or_g = ten(1.1, 0.1), c = ten(1, 0.5),
                 probg = ten(0.05, 0.05), k = 2)
  r <- seconds(function() do.call(f, c(solve_args, design)))
  cli <- c(options, "--or-e", list_text(design$or_e), "--or-g", list_text(design$or_g),
           "--c", list_text(design$c), "--probg", list_text(design$probg), "--k", "2",
           "--format", "csv", "--threads", "1")
  tool <- seconds(function() system2(table, cli, stdout = FALSE, stderr = FALSE))
  cat(sprintf("100000 %s designs: R %.3f s, gxeplan-table %.3f s, R/tool %.2f\n", label, r, tool,
              r / tool))
}
compare("power", gxe_power, list(ncases = ten(100, 100), ror = 2), c("--ncases", list_text(ten(100, 100)),
        "--ror", "2"))
compare("sample-size", gxe_sample_size, list(power = ten(0.5, 0.05), ror = 2),
        c("--power", list_text(ten(0.5, 0.05)), "--ror", "2"))
compare("detectable-ROR", gxe_detectable_ror, list(ncases = ten(100, 100), power = 0.8),
        c("--ncases", list_text(ten(100, 100)), "--power", "0.8"))
