# Least-squares optima of Kinora's four models for every subject of R's Theoph and Indometh, computed
# once with R's nls so the tests can compare kinora-fit against them without R.
#
#   cd tests/data/r_reference && Rscript optima.R     (reads ../theoph.csv and ../indometh.csv,
#                                                    writes optima.csv beside this script)
#
# Kinora's curves, t in minutes, concentrations in mkg/ml (= mg/l, so the files' values stand):
#   model 0  C = A e^(-alpha t)
#   model 1  C = A (e^(-alpha t) - e^(-beta t))                      alpha elimination, beta absorption
#   model 2  C = A e^(-alpha t) + B e^(-beta t)                      alpha distribution, beta elimination
#   model 3  C = A e^(-alpha t) + B e^(-beta t) - (A + B) e^(-k t)   k absorption
# The criterion is the plain sum of squared deviations (every weight 1) over the rows with time > 0;
# the pre-dose row at time 0 stays out. Every coefficient is free in sign here.
#
# A curve stays the same when its exponentials are relabelled (model 1: A, alpha, beta and -A, beta,
# alpha; model 2: its two terms swapped; model 3: any of its three terms as the k term, since the three
# coefficients sum to 0). One labelling is reported: model 1 with A > 0, model 2 with alpha > beta,
# model 3 with the one negative coefficient on the k term when there is exactly one (so A and B are
# positive, as Kinora holds them) and otherwise k the largest rate, and alpha > beta.
#
# How the optimum is found: for fixed rates the coefficients are linear, so the sum of squares of the
# best coefficients is evaluated on a logarithmic grid of rates (every ordered pair or triple). The best
# grid points, the five best refined by Nelder-Mead on the rates, and the best point for each value of
# the first rate, start nls on the curve in Kinora's own form (Gauss-Newton, all coefficients free).
# The lowest converged sum of squares is kept; other converged optima are noted. When the refined grid search goes lower than every converged fit,
# the sum of squares keeps falling towards a curve outside the model (a rate growing without bound, two
# rates merging), so there is no optimum there; the row says so and gives that lower value only in its
# note.
#
# Information criteria as R gives them for an nls fit, with p coefficients and sigma estimated, so
# k = p + 1 and logLik = -N/2 (ln(2 pi) + 1 + ln(RSS/N)):
#   AIC  = AIC(fit) = -2 logLik + 2 k
#   BIC  = BIC(fit) = -2 logLik + ln(N) k          (Kinora's SC)
#   AICc = AIC + 2 k (k + 1) / (N - k - 1)         (R has no AICc for nls; the usual small-sample form)
# max_cv is the largest of 100 SE/|estimate| over the coefficients, SE from summary(fit).

options(warn = 1)

here <- local({
    args <- commandArgs(trailingOnly = FALSE)
    file <- sub("^--file=", "", args[grep("^--file=", args)])
    if (length(file) == 1) dirname(normalizePath(file)) else getwd()
})
data_dir <- file.path(here, "..")

# Theoph and Indometh count time in hours; Kinora in minutes.
read_study <- function(name, time_column) {
    d <- read.csv(file.path(data_dir, name), row.names = 1, check.names = FALSE)
    data.frame(subject = as.character(d$Subject), time_min = d[[time_column]] * 60, conc = d$conc,
               dose = if ("Dose" %in% names(d)) d$Dose else NA_real_, stringsAsFactors = FALSE)
}
studies <- list(theoph = read_study("theoph.csv", "Time"), indometh = read_study("indometh.csv", "time"))

model_names <- c("one volume", "one volume with absorption", "two volumes", "two volumes with absorption")
formulas <- list(
    conc ~ A * exp(-alpha * t),
    conc ~ A * (exp(-alpha * t) - exp(-beta * t)),
    conc ~ A * exp(-alpha * t) + B * exp(-beta * t),
    conc ~ A * exp(-alpha * t) + B * exp(-beta * t) - (A + B) * exp(-k * t))

# The columns the linear coefficients multiply, for given rates.
basis <- function(model, t, r) {
    switch(model + 1,
           cbind(exp(-r[1] * t)),
           cbind(exp(-r[1] * t) - exp(-r[2] * t)),
           cbind(exp(-r[1] * t), exp(-r[2] * t)),
           cbind(exp(-r[1] * t) - exp(-r[3] * t), exp(-r[2] * t) - exp(-r[3] * t)))
}

# Rates from 1e-5 to 3 per minute: half-lives from 14 s to 48 days.
rate_grid <- exp(seq(log(1e-5), log(3), length.out = 60))
grid_rates <- function(model) {
    g <- rate_grid
    switch(model + 1,
           matrix(g, ncol = 1),
           t(combn(g, 2)),                                            # alpha < beta
           t(combn(g, 2))[, 2:1],                                     # alpha > beta
           { x <- t(combn(g, 3)); cbind(x[, 2], x[, 1], x[, 3]) })    # beta < alpha < k
}

projected_rss <- function(model, t, y, r) {
    X <- basis(model, t, r)
    if (!all(is.finite(X))) return(Inf)
    fit <- .lm.fit(X, y)
    if (fit$rank < ncol(X)) return(Inf)
    sum(fit$residuals^2)
}

full_start <- function(model, t, y, r) {
    lin <- .lm.fit(basis(model, t, r), y)$coefficients
    switch(model + 1,
           list(A = lin[1], alpha = r[1]),
           list(A = lin[1], alpha = r[1], beta = r[2]),
           list(A = lin[1], alpha = r[1], B = lin[2], beta = r[2]),
           list(A = lin[1], alpha = r[1], B = lin[2], beta = r[2], k = r[3]))
}

canonical <- function(model, p) {
    if (model == 1 && p[["A"]] < 0) {
        p <- c(A = -p[["A"]], alpha = p[["beta"]], beta = p[["alpha"]])
    } else if (model == 2 && p[["beta"]] > p[["alpha"]]) {
        p <- c(A = p[["B"]], alpha = p[["beta"]], B = p[["A"]], beta = p[["alpha"]])
    } else if (model == 3) {
        r <- c(p[["alpha"]], p[["beta"]], p[["k"]])
        cf <- c(p[["A"]], p[["B"]], -(p[["A"]] + p[["B"]]))
        kt <- if (sum(cf < 0) == 1) which(cf < 0) else which.max(r)
        rest <- setdiff(1:3, kt)
        rest <- rest[order(r[rest], decreasing = TRUE)]
        p <- c(A = cf[rest[1]], alpha = r[rest[1]], B = cf[rest[2]], beta = r[rest[2]], k = r[kt])
    }
    p
}

# Starts are searched at nls's relative-offset tolerance 1e-6; the best is then refined at 1e-8, or
# 1e-7 where rounding keeps Gauss-Newton from 1e-8. Even 1e-6 puts the sum of squares far inside 1e-6
# relative of the minimum (it is quadratic there); the tolerance reached is recorded.
search_control <- nls.control(maxiter = 1000, tol = 1e-6, minFactor = 1 / 2^20)
refine_controls <- list(nls.control(maxiter = 1000, tol = 1e-8, minFactor = 1 / 2^20),
                        nls.control(maxiter = 1000, tol = 1e-7, minFactor = 1 / 2^20))

try_nls <- function(model, d, start, control = search_control) {
    fit <- tryCatch(nls(formulas[[model + 1]], data = d, start = start, control = control),
                    error = function(e) NULL)
    if (is.null(fit) || !isTRUE(fit$convInfo$isConv) || !all(is.finite(coef(fit)))) return(NULL)
    fit
}

# Where the refined grid search ends when it leaves the model: what its rates do.
describe_limit <- function(model, t, r) {
    what <- character(0)
    if (any(r * min(t) > 20)) what <- c(what, "a rate grows without bound (its term dies out before the first point)")
    if (any(r * max(t) < 1e-3)) what <- c(what, "a rate falls to 0 (its term becomes constant)")
    if (length(r) > 1) {
        s <- sort(r)
        if (any(diff(s) / s[-1] < 1e-2)) what <- c(what, "two rates merge (the curve tends to a t e^(-rate t) form)")
    }
    if (!length(what)) what <- "its rates stay finite"
    paste(what, collapse = "; ")
}

sig <- function(x, digits = 7) trimws(formatC(signif(x, digits), digits = digits, format = "g"))
full <- function(x) sprintf("%.17g", x)

fit_model <- function(model, t, y) {
    d <- data.frame(t = t, conc = y)
    rates <- grid_rates(model)
    rss <- apply(rates, 1, function(r) projected_rss(model, t, y, r))
    ok <- which(is.finite(rss))
    starts <- lapply(ok[order(rss[ok])][seq_len(min(25, length(ok)))], function(i) rates[i, ])
    # Starts spread over the grid too, so that other basins show: the best point for each first rate.
    spread <- tapply(ok, rates[ok, 1], function(i) i[which.min(rss[i])])
    spread <- lapply(setdiff(spread, ok[order(rss[ok])][1:25]), function(i) rates[i, ])
    # The grid's five best points, refined on the log rates.
    refined <- lapply(starts[1:min(5, length(starts))], function(r)
        optim(log(r), function(lr) projected_rss(model, t, y, exp(lr)),
              method = if (length(r) == 1) "BFGS" else "Nelder-Mead", control = list(maxit = 20000, reltol = 1e-14)))
    values <- sapply(refined, function(o) o$value)
    lowest <- min(values, rss[ok])
    lowest_rates <- if (min(values) <= min(rss[ok])) exp(refined[[which.min(values)]]$par) else starts[[1]]
    starts <- c(lapply(refined, function(o) exp(o$par)), starts, spread)
    fits <- Filter(Negate(is.null), lapply(starts, function(r) try_nls(model, d, full_start(model, t, y, r))))
    if (!length(fits))
        return(list(status = "none", fit = NULL, others = numeric(0), lowest = lowest,
                    limit = describe_limit(model, t, lowest_rates)))
    sums <- sapply(fits, deviance)
    best <- fits[[which.min(sums)]]
    # Refined in the reported labelling, so the coefficients are those of the fit whose figures are given.
    for (control in refine_controls) {
        polished <- try_nls(model, d, as.list(canonical(model, coef(best))), control)
        if (!is.null(polished) && deviance(polished) <= deviance(best) * (1 + 1e-12)) {
            best <- polished
            break
        }
    }
    others <- sort(unique(signif(sums[sums > deviance(best) * (1 + 1e-6)], 7)))
    status <- if (lowest < deviance(best) * (1 - 1e-6)) "local" else "optimum"
    list(status = status, fit = best, others = others, lowest = lowest,
         limit = describe_limit(model, t, lowest_rates))
}

selfstart_rss <- function(model, t, y, dose) {
    ss <- NULL
    if (model == 1 && !is.na(dose))
        ss <- tryCatch(nls(conc ~ SSfol(dose, t, lKe, lKa, lCl), data = data.frame(t = t, conc = y, dose = dose)),
                       error = function(e) NULL)
    if (model == 2)
        ss <- tryCatch(nls(conc ~ SSbiexp(t, A1, lrc1, A2, lrc2), data = data.frame(t = t, conc = y)),
                       error = function(e) NULL)
    ss
}

rows <- list()
checks <- character(0)
for (study in names(studies)) {
    s <- studies[[study]]
    for (subject in unique(s$subject)) {
        sd <- s[s$subject == subject & s$time_min > 0, ]
        t <- sd$time_min
        y <- sd$conc
        n <- length(t)
        # Kinora advises the other kind of model when the first two fitted points rise for a model
        # without absorption or fall for one with it.
        shape <- if (y[1] < y[2]) "rise" else if (y[1] > y[2]) "fall" else "level"
        for (model in 0:3) {
            r <- fit_model(model, t, y)
            row <- list(dataset = study, subject = subject, model = model, model_name = model_names[model + 1],
                        n = n, status = r$status, converged = !is.null(r$fit), nls_tolerance = "", rss = "",
                        A = "", alpha = "", B = "", beta = "", k = "", aic = "", aicc = "", bic = "",
                        max_cv = "", positive = "", shape = shape,
                        shape_ok = shape == "level" || (model %in% c(0, 2)) == (shape == "fall"),
                        selfstart_rss = "", note = "")
            notes <- character(0)
            if (!is.null(r$fit)) {
                fit <- r$fit
                p <- canonical(model, coef(fit))
                for (nm in names(p)) row[[nm]] <- full(p[[nm]])
                k <- length(p) + 1
                aic <- AIC(fit)
                se <- summary(fit)$coefficients[, "Std. Error"]
                row$nls_tolerance <- sig(fit$convInfo$finTol, 3)
                row$rss <- full(deviance(fit))
                row$aic <- full(aic)
                if (n - k - 1 > 0) row$aicc <- full(aic + 2 * k * (k + 1) / (n - k - 1))
                row$bic <- full(BIC(fit))
                row$max_cv <- sig(max(100 * se / abs(coef(fit))), 4)
                row$positive <- all(p > 0)
                if (length(r$others)) notes <- c(notes, paste("other converged optima at sum of squares",
                                                              paste(sig(r$others), collapse = " and ")))
            }
            if (r$status != "optimum")
                notes <- c(notes, paste0("no optimum below this: the search on the rates reached a sum of squares of ",
                                         sig(r$lowest), " while ", r$limit))
            ss <- selfstart_rss(model, t, y, sd$dose[1])
            if (!is.null(ss)) {
                row$selfstart_rss <- full(deviance(ss))
                if (model == 1) {
                    cf <- coef(ss)
                    checks <- c(checks, sprintf("%s %s model 1: nls %s, SSfol %s, SSfol ka %s > ke %s per hour: %s",
                                                study, subject, row$rss, row$selfstart_rss, sig(exp(cf[["lKa"]]) * 60, 4),
                                                sig(exp(cf[["lKe"]]) * 60, 4), cf[["lKa"]] > cf[["lKe"]]))
                }
            }
            row$note <- paste(notes, collapse = "; ")
            rows[[length(rows) + 1]] <- row
        }
    }
}

out <- do.call(rbind, lapply(rows, function(r) as.data.frame(r, stringsAsFactors = FALSE)))
names(out) <- c("dataset", "subject", "model", "model_name", "n", "status", "converged", "nls_tolerance",
                "rss ((mkg/ml)^2)", "A (mkg/ml)", "alpha (1/min)", "B (mkg/ml)", "beta (1/min)", "k (1/min)",
                "aic", "aicc", "bic", "max_cv (%)", "all_coefficients_positive", "shape", "shape_ok",
                "selfstart_rss ((mkg/ml)^2)", "note")
# The figures are texts already, written to 17 digits; only the words are quoted.
text_columns <- which(names(out) %in% c("dataset", "subject", "model_name", "status", "shape", "note"))
write.csv(out, file.path(here, "optima.csv"), row.names = FALSE, quote = text_columns)

writeLines("The one-volume absorption fits against SSfol on the same points:")
writeLines(checks)

# The model R's AIC chooses per subject, among the models with an optimum: all of them; those Kinora
# would try and can reach (the first two points suit the model, every coefficient positive); and those
# with every CV below 100 % too, by AIC and by AICc.
writeLines("\nChoice per subject, as model (RSS, figure); a: AIC over every model with an optimum; b: AIC over")
writeLines("Kinora's candidates (shape suits, coefficients positive); c: b and every CV below 100 %; d: as c by AICc")
for (key in unique(paste(out$dataset, out$subject))) {
    g <- out[paste(out$dataset, out$subject) == key & out$status == "optimum", ]
    pick <- function(h, by = "aic") if (nrow(h)) { b <- h[which.min(as.numeric(h[[by]])), ]
        sprintf("%d (%s, %s)", b$model, sig(as.numeric(b[["rss ((mkg/ml)^2)"]]), 7), sig(as.numeric(b[[by]]), 5)) } else "none"
    candidates <- g[g$shape_ok & g$all_coefficients_positive == "TRUE", ]
    identified <- candidates[as.numeric(candidates[["max_cv (%)"]]) < 100, ]
    writeLines(sprintf("%-11s | a %s | b %s | c %s | d %s", key, pick(g), pick(candidates), pick(identified),
                       pick(identified, "aicc")))
}
