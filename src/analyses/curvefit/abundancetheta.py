# Cohen's auxiliary function theta(gamma) for a normal sample truncated on the left, tabulated at
# gamma = 0.050, 0.051, ..., 0.859 (810 values) from its defining pair: with xi the standardised
# truncation point and Q = phi(xi) / (1 - Phi(xi)), gamma = (1 - Q (Q - xi)) / (Q - xi)^2 and
# theta = Q / (Q - xi). Values are given to five decimals and at most four significant figures,
# as in the printed table. Run with Debian's python3 (scipy):
#   /usr/bin/python3 abundancetheta.py > abundancetheta.inc
import math

from scipy.optimize import brentq
from scipy.stats import norm


def pair(xi):
    q = math.exp(norm.logpdf(xi) - norm.logsf(xi))
    return (1 - q * (q - xi)) / (q - xi) ** 2, q / (q - xi)


def theta(gamma):
    xi = brentq(lambda t: pair(t)[0] - gamma, -30, 30, xtol=1e-14)
    return pair(xi)[1]


def rounded(v):
    v = round(v, 5)
    return 0.0 if v == 0 else float(f"{v:.4g}")


print("// Made by abundancetheta.py; do not edit. theta at gamma = 0.049 + 0.001 i, i = 1..810.")
values = [rounded(theta(0.049 + 0.001 * i)) for i in range(1, 811)]
for k in range(0, 810, 8):
    print("    " + ", ".join(repr(v) for v in values[k:k + 8]) + ",")
