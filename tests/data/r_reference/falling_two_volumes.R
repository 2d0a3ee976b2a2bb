# The least-squares optimum of two volumes without absorption, A e^(-alpha t) + B e^(-beta t), on the
# falling points 15/10, 30/7, 60/4.5, 90/3.2, 120/2.5, 180/1.6, 240/1.0 (minutes, mkg/ml), every
# weight 1. Scaling every concentration by s scales A, B by s and the sum of squares by s^2.
#   cd tests/data/r_reference && Rscript falling_two_volumes.R > falling_two_volumes.txt
t <- c(15, 30, 60, 90, 120, 180, 240)
c <- c(10, 7, 4.5, 3.2, 2.5, 1.6, 1.0)
rss <- function(p) sum((p[1] * exp(-p[2] * t) + p[3] * exp(-p[4] * t) - c)^2)
o <- optim(c(9.379, 0.05151, 6.356, 0.00775), rss, method = "BFGS",
           control = list(reltol = 1e-16, maxit = 10000, parscale = c(1, 0.01, 1, 0.001)))
f <- nls(c ~ A * exp(-alpha * t) + B * exp(-beta * t),
         start = list(A = o$par[1], alpha = o$par[2], B = o$par[3], beta = o$par[4]),
         control = nls.control(tol = 1e-6))
cat(sprintf("%s %.17g\n", names(coef(f)), coef(f)), sep = "")
cat(sprintf("rss %.17g\n", deviance(f)))
