#!/usr/bin/env python3
"""Reference figures of the non-compartmental analysis for the worked cases of the core tests.

Written from the program's rules alone, with the Python standard library only; run it and compare with
reference.txt beside it:  python3 tests/data/nca/reference.py > tests/data/nca/reference.txt
With the argument "real" it gives the same figures for a subject of each of R's studies in tests/data:
  python3 tests/data/nca/reference.py real > tests/data/nca/real_reference.txt

The rules, in brief (times in min, concentrations in mkg/ml, dose in mkg):
- A row is (time, concentration) or (time, None) for a value below the limit of quantification. None
  before the first positive concentration reads as 0, after it as missing. Rows before the dose are
  no part of the profile. Times are reported from the dose.
- C0 (bolus): the positive concentration measured at the dose time; otherwise the log-linear
  back-extrapolation of the first two positive points when they fall; otherwise the first positive one.
  The area starts at the dose time from C0 (bolus) or from what was measured there, 0 when nothing was
  (extravascular).
- Tlag (extravascular): the last time before the first positive concentration, the dose time at least.
- lambda_z, best fit: ln C on t over the last 3, 4, ... positive points after the dose, among those
  at Tmax or later (bolus) or after Tmax (extravascular); slopes that are not negative are no
  candidates; the largest adjusted R^2 wins, and of the candidates within 1e-4 of it, the one with the
  most points.
- Areas: linear trapezoid, or linear up / log down (log where both are positive and the concentration
  falls).
"""

import math

LN2 = math.log(2.0)

REASON_NO_MEASURED = "no measured concentration"
REASON_NO_POSITIVE = "no positive concentration"
REASON_IV_ONLY = "for an IV bolus only"
REASON_EV_ONLY = "for an extravascular dose only"
REASON_FEW = "fewer than 3 points for λz"
REASON_NOT_DECLINING = "λz ≤ 0"
REASON_CHOSEN = "a chosen point is not a positive concentration after the dose"
REASON_NO_DOSE = "no dose"
REASON_ZERO_DIV = "Floating point division by zero"
REASON_INVALID = "Invalid floating point operation"


class Missing:
    def __init__(self, reason):
        self.reason = reason


def fit_line(pts):
    """Least squares of y on x over pts [(x, y)], two passes around the means."""
    n = len(pts)
    mx = math.fsum(p[0] for p in pts) / n
    my = math.fsum(p[1] for p in pts) / n
    sxx = math.fsum((p[0] - mx) ** 2 for p in pts)
    syy = math.fsum((p[1] - my) ** 2 for p in pts)
    sxy = math.fsum((p[0] - mx) * (p[1] - my) for p in pts)
    if sxx == 0:
        return None
    b = sxy / sxx
    a = my - b * mx
    resid = math.fsum((p[1] - (a + b * p[0])) ** 2 for p in pts)
    r2 = 1.0 if syy == 0 else 1.0 - resid / syy
    adj = 1.0 - (1.0 - r2) * (n - 1) / (n - 2)
    return {"slope": b, "intercept": a, "r2": r2, "adj": adj, "n": n}


def seg_auc(t1, c1, t2, c2, log_down):
    if log_down and c2 < c1 and c2 > 0 and c1 > 0:
        return (t2 - t1) * (c1 - c2) / math.log(c1 / c2)
    return (t2 - t1) * (c1 + c2) / 2


def seg_aumc(t1, c1, t2, c2, log_down):
    if log_down and c2 < c1 and c2 > 0 and c1 > 0:
        # integral of t * c1 * exp(-k (t - t1)) from t1 to t2, k = ln(c1/c2)/(t2-t1)
        k = math.log(c1 / c2) / (t2 - t1)
        return (t1 * c1 - t2 * c2) / k + (c1 - c2) / (k * k)
    return (t2 - t1) * (t1 * c1 + t2 * c2) / 2


def nca(rows, route, dose=None, dose_time=0.0, method="linear", chosen=None):
    """rows: [(time, conc or None)] in the order given; route 'iv' or 'ev'."""
    out = {}
    order = sorted(range(len(rows)), key=lambda i: rows[i][0])  # stable
    # Rows of the profile, from the dose on, with the reading of values below the limit.
    prof = []  # (row index, time since dose, concentration)
    seen_positive = False
    for i in order:
        t, c = rows[i]
        if t < dose_time:
            continue
        if c is None:
            if seen_positive:
                continue
            c = 0.0
        if c > 0:
            seen_positive = True
        prof.append((i, t - dose_time, c))

    if not prof:
        for name in FIGURES:
            out[name] = Missing(REASON_NO_MEASURED)
        return for_route(out, route), []

    cmax = max(p[2] for p in prof)
    tmax = next(p[1] for p in prof if p[2] == cmax)
    out["Cmax"], out["Tmax"] = cmax, tmax
    positives = [p for p in prof if p[2] > 0]
    if positives:
        out["Tlast"], out["Clast"] = positives[-1][1], positives[-1][2]
    else:
        out["Tlast"] = out["Clast"] = Missing(REASON_NO_POSITIVE)

    # C0 / Tlag and the concentration the area starts from.
    at_dose = [p for p in prof if p[1] == 0]
    if route == "iv":
        measured0 = [p[2] for p in at_dose if p[2] > 0]
        after = [p for p in positives if p[1] > 0]
        if measured0:
            c0 = measured0[0]
        elif len(after) >= 2 and after[1][2] < after[0][2]:
            (_, t1, c1), (_, t2, c2) = after[0], after[1]
            c0 = math.exp(math.log(c1) - (math.log(c2) - math.log(c1)) / (t2 - t1) * t1)
        elif after:
            c0 = after[0][2]
        else:
            c0 = None
        out["C0"] = c0 if c0 is not None else Missing(REASON_NO_POSITIVE)
        start = c0 if c0 is not None else 0.0
    else:
        start = at_dose[0][2] if at_dose else 0.0
        if positives:
            first_pos_time = positives[0][1]
            before = [p[1] for p in prof if p[1] < first_pos_time]
            out["Tlag"] = max(before) if before else 0.0
        else:
            out["Tlag"] = Missing(REASON_NO_POSITIVE)

    curve = [(0.0, start)] + [(p[1], p[2]) for p in prof if p[1] > 0]

    # Terminal phase.
    lam = None
    used = []
    if chosen is not None:
        picked = sorted(set(chosen))
        by_index = {p[0]: p for p in prof}
        ok = all(i in by_index and by_index[i][2] > 0 and by_index[i][1] > 0 for i in picked)
        if not ok:
            lam_reason = REASON_CHOSEN
        elif len(picked) < 3:
            lam_reason = REASON_FEW
        else:
            pts = sorted((by_index[i] for i in picked), key=lambda p: p[1])
            fit = fit_line([(p[1], math.log(p[2])) for p in pts])
            if fit is None or fit["slope"] >= 0:
                lam_reason = REASON_NOT_DECLINING
            else:
                lam, used = fit, pts
    else:
        if route == "iv":
            pool = [p for p in positives if p[1] > 0 and p[1] >= tmax]
        else:
            pool = [p for p in positives if p[1] > 0 and p[1] > tmax]
        if len(pool) < 3:
            lam_reason = REASON_FEW
        else:
            fits = []
            for k in range(3, len(pool) + 1):
                tail = pool[-k:]
                fit = fit_line([(p[1], math.log(p[2])) for p in tail])
                if fit is not None and fit["slope"] < 0:
                    fits.append((fit, tail))
            if not fits:
                lam_reason = REASON_NOT_DECLINING
            else:
                best = max(f["adj"] for f, _ in fits)
                near = [(f, tail) for f, tail in fits if f["adj"] >= best - 1e-4]
                lam, used = max(near, key=lambda ft: ft[0]["n"])

    lam_names = ["Lambda_z", "Lambda_z_lower", "Lambda_z_upper", "No_points_lambda_z", "Rsq",
                 "Rsq_adjusted", "HL_Lambda_z", "Lambda_z_intercept", "Span"]
    if lam is None:
        for name in lam_names:
            out[name] = Missing(lam_reason)
    else:
        lz = -lam["slope"]
        hl = LN2 / lz
        out["Lambda_z"] = lz
        out["Lambda_z_lower"] = used[0][1]
        out["Lambda_z_upper"] = used[-1][1]
        out["No_points_lambda_z"] = len(used)
        out["Rsq"] = lam["r2"]
        out["Rsq_adjusted"] = lam["adj"]
        out["HL_Lambda_z"] = hl
        out["Lambda_z_intercept"] = lam["intercept"]
        out["Span"] = (used[-1][1] - used[0][1]) / hl

    log_down = method == "linear-log"
    all_auc = math.fsum(seg_auc(*curve[j], *curve[j + 1], log_down) for j in range(len(curve) - 1))
    out["AUCall"] = all_auc
    if positives:
        last = max(j for j, p in enumerate(curve) if p[1] > 0)
        upto = curve[: last + 1]
        auc = math.fsum(seg_auc(*upto[j], *upto[j + 1], log_down) for j in range(len(upto) - 1))
        aumc = math.fsum(seg_aumc(*upto[j], *upto[j + 1], log_down) for j in range(len(upto) - 1))
        out["AUClast"], out["AUMClast"] = auc, aumc
        if auc != 0:
            out["MRTlast"] = aumc / auc
        else:
            out["MRTlast"] = Missing(REASON_INVALID if aumc == 0 else REASON_ZERO_DIV)
    else:
        for name in ["AUClast", "AUMClast", "MRTlast"]:
            out[name] = Missing(REASON_NO_POSITIVE)

    inf_names = ["AUCINF_obs", "AUCINF_pred", "AUC_Percentage_Extrap_obs", "AUMCINF_obs", "MRTINF_obs"]
    if not positives:
        for name in inf_names:
            out[name] = Missing(REASON_NO_POSITIVE)
    elif lam is None:
        for name in inf_names:
            out[name] = Missing(lam_reason)
    else:
        lz = out["Lambda_z"]
        clast, tlast = out["Clast"], out["Tlast"]
        clast_pred = math.exp(lam["intercept"] - lz * tlast)
        auc_inf = out["AUClast"] + clast / lz
        out["AUCINF_obs"] = auc_inf
        out["AUCINF_pred"] = out["AUClast"] + clast_pred / lz
        out["AUC_Percentage_Extrap_obs"] = (clast / lz) / auc_inf * 100
        aumc_inf = out["AUMClast"] + clast * tlast / lz + clast / (lz * lz)
        out["AUMCINF_obs"] = aumc_inf
        out["MRTINF_obs"] = aumc_inf / auc_inf

    dose_names = ["Cl_obs", "Vz_obs", "Vss_obs"]
    if dose is None or dose <= 0:
        for name in dose_names:
            out[name] = Missing(REASON_NO_DOSE)
    elif isinstance(out["AUCINF_obs"], Missing):
        for name in dose_names:
            out[name] = out["AUCINF_obs"]
    else:
        cl = dose / out["AUCINF_obs"]
        out["Cl_obs"] = cl
        out["Vz_obs"] = cl / out["Lambda_z"]
        out["Vss_obs"] = out["MRTINF_obs"] * cl
    return for_route(out, route), [p[0] for p in used]


def for_route(out, route):
    """The figures of the other route are none of this one's."""
    if route == "iv":
        out["Tlag"] = Missing(REASON_EV_ONLY)
    else:
        out["C0"] = Missing(REASON_IV_ONLY)
        out["Vss_obs"] = Missing(REASON_IV_ONLY)
    return out


FIGURES = ["Cmax", "Tmax", "Tlast", "Clast", "Lambda_z", "Lambda_z_lower", "Lambda_z_upper",
           "No_points_lambda_z", "Rsq", "Rsq_adjusted", "HL_Lambda_z", "AUClast", "AUCall", "AUCINF_obs",
           "AUCINF_pred", "AUC_Percentage_Extrap_obs", "AUMClast", "AUMCINF_obs", "MRTlast", "MRTINF_obs",
           "Cl_obs", "Vz_obs", "Vss_obs", "Tlag", "C0", "Lambda_z_intercept", "Span"]

BLQ = None

# name, rows, route, dose, method, chosen
CASES = [
    ("bolus",
     [(5, 38.2), (15, 27.4), (30, 18.9), (60, 11.6), (90, 8.02), (120, 5.93), (180, 3.48), (240, 2.11),
      (360, 0.804), (480, 0.297)],
     "iv", 100000, "linear", None),
    ("bolus, linear-up/log-down",
     [(5, 38.2), (15, 27.4), (30, 18.9), (60, 11.6), (90, 8.02), (120, 5.93), (180, 3.48), (240, 2.11),
      (360, 0.804), (480, 0.297)],
     "iv", 100000, "linear-log", None),
    ("bolus measured at the dose time",
     [(0, 50.0), (10, 31.0), (20, 22.5), (40, 13.1), (60, 8.9), (120, 3.3), (180, 1.41)],
     "iv", 50000, "linear", None),
    ("bolus after a pre-dose zero",
     [(0, 0.0), (10, 31.0), (20, 22.5), (40, 13.1), (60, 8.9), (120, 3.3), (180, 1.41)],
     "iv", 50000, "linear", None),
    ("extravascular",
     [(0, 0.0), (15, 1.91), (30, 3.22), (60, 4.51), (90, 4.73), (120, 4.42), (180, 3.51), (240, 2.62),
      (360, 1.39), (480, 0.752), (720, 0.208)],
     "ev", 200000, "linear", None),
    ("extravascular, linear-up/log-down",
     [(0, 0.0), (15, 1.91), (30, 3.22), (60, 4.51), (90, 4.73), (120, 4.42), (180, 3.51), (240, 2.62),
      (360, 1.39), (480, 0.752), (720, 0.208)],
     "ev", 200000, "linear-log", None),
    ("plateau at Cmax",
     [(0, 0.0), (30, 2.4), (60, 5.0), (90, 5.0), (120, 4.1), (180, 2.9), (240, 2.05)],
     "ev", 10000, "linear-log", None),
    ("values below the limit before and after Tmax",
     [(0, BLQ), (10, BLQ), (20, 0.9), (40, 3.1), (60, 4.2), (90, 3.3), (120, BLQ), (180, 1.6),
      (240, 1.02), (300, 0.66), (360, BLQ), (420, 0.0)],
     "ev", None, "linear", None),
    ("tie of the best fit",
     [(0, 0.0), (10, 9.0), (20, 12.0), (40, 11.5), (60, 8.17), (80, 6.01), (100, 4.47), (120, 3.30),
      (140, 2.45)],
     "ev", 1000, "linear", None),
    ("hand-chosen points",
     [(0, 0.0), (10, 9.0), (20, 12.0), (40, 11.5), (60, 8.17), (80, 6.01), (100, 4.47), (120, 3.30),
      (140, 2.45)],
     "ev", 1000, "linear", [4, 3, 6, 4]),
    ("hand-chosen points, one of them not positive",
     [(0, 0.0), (10, 9.0), (20, 12.0), (40, 11.5), (60, 8.17), (80, 6.01), (100, BLQ), (120, 3.30),
      (140, 2.45)],
     "ev", 1000, "linear", [5, 6, 7, 8]),
    ("hand-chosen points, too few",
     [(0, 0.0), (10, 9.0), (20, 12.0), (40, 11.5), (60, 8.17), (80, 6.01), (100, 4.47), (120, 3.30),
      (140, 2.45)],
     "ev", 1000, "linear", [7, 8, 8]),
    ("bolus seen only at the dose time",
     [(0, 50.0), (30, BLQ), (60, BLQ)],
     "iv", 1000, "linear-log", None),
    ("two points after Tmax",
     [(0, 0.0), (30, 1.0), (60, 3.0), (90, 2.0), (120, 1.0)],
     "ev", 1000, "linear", None),
    ("a rising tail",
     [(0, 0.0), (30, 4.0), (60, 3.0), (90, 3.0), (120, 3.1), (150, 3.2)],
     "ev", 1000, "linear", None),
    ("every value below the limit",
     [(0, BLQ), (30, BLQ), (60, BLQ)],
     "ev", 1000, "linear", None),
]


def show(value):
    if isinstance(value, Missing):
        return '"' + value.reason + '"'
    if isinstance(value, int):
        return str(value)
    return repr(float(value))


def study_rows(name, subject, time_column):
    """A subject's (time, concentration) rows of one of R's studies as R writes them, times in hours."""
    import csv
    import os
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", name)
    with open(path, newline="") as f:
        rows = [r for r in csv.DictReader(f) if r["Subject"] == subject]
    return rows, [(float(r[time_column]), float(r["conc"])) for r in rows]


def real_cases():
    """Theoph's subject 1 (by mouth, its dose in mg/kg) and Indometh's subject 2 (a bolus, no dose given)
    in the program's units, as kinora-fit reads them with --time-unit h --dose-unit mg: hours become
    minutes, mg become mkg (per kg for Theoph); Indometh takes kinora-fit's default dose, 100000 mkg;
    concentrations in mg/l and mcg/ml are mkg/ml already."""
    theoph, points = study_rows("theoph.csv", "1", "Time")
    dose = float(theoph[0]["Dose"]) * 1000
    yield "theoph 1", [(t * 60, c) for t, c in points], "ev", dose, "linear", None
    _, points = study_rows("indometh.csv", "2", "time")
    yield "indometh 2", [(t * 60, c) for t, c in points], "iv", 100000, "linear", None


def main():
    import sys
    for name, rows, route, dose, method, chosen in (real_cases() if sys.argv[1:] == ["real"] else CASES):
        out, used = nca(rows, route, dose, 0.0, method, chosen)
        print("case " + name)
        print("  points " + " ".join(str(i) for i in used))
        for figure in FIGURES:
            print("  {%s, %s}," % ('"' + figure + '"', show(out[figure])))


if __name__ == "__main__":
    main()
