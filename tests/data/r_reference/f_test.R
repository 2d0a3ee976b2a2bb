# The upper tail of the F distribution, P(F > f) with d1 and d2 degrees of freedom, as R's pf gives it:
# the reference of the extra-sum-of-squares F test's p value. Run once from this folder with
#   Rscript f_test.R > f_test.csv
# and the table pasted into the model comparison tests; the tests never need R.
cases <- rbind(
  # the middle of the distribution
  c(1, 1, 1), c(2.5, 1, 10), c(3.7, 2, 5), c(0.5, 3, 20), c(4.2, 2, 6), c(10, 1, 4), c(1, 4, 4),
  c(0.8, 5, 3), c(2, 3, 7),
  # near 0, where the tail is close to 1
  c(1e-6, 1, 5), c(0.01, 2, 8), c(1e-10, 4, 2),
  # far in the tail
  c(1e3, 1, 10), c(1e6, 2, 4), c(1e4, 3, 30), c(500, 2, 100), c(1e8, 1, 2), c(1e5, 4, 60), c(200, 1, 300),
  # many degrees of freedom, as long profiles give them
  c(1.1, 100, 1000), c(2, 500, 800), c(1.5, 10, 5000), c(0.9, 1000, 1000), c(3, 2, 2000)
)
cat("f,d1,d2,upper_tail\n")
for (i in seq_len(nrow(cases))) {
  f <- cases[i, 1]; d1 <- cases[i, 2]; d2 <- cases[i, 3]
  cat(sprintf("%.17g,%d,%d,%.17g\n", f, as.integer(d1), as.integer(d2), pf(f, d1, d2, lower.tail = FALSE)))
}
