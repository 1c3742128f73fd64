#pragma once
// The normal distribution and its quantiles, quantiles of Student's t and chi-square, the
// Kolmogorov distribution, the studentized range distribution and Filliben's order medians.

double normaltail(double x, bool upper);   // area above x (upper) or below x
double lognormaltail(double x, bool upper);  // its logarithm, also where the area underflows
double normalcdfas(double x);              // Phi(x)
double normalquantileas(double p);         // refined once
double normalquantilebs(double p);         // 0 outside (0, 1)
void normalquantileoe(double p, double& z);  // z untouched for p < 0 or p >= 1
double GETZ(double p);                     // by bisection on erfcomp

void tquantile(double p, int df, double& t);   // t untouched for p <= 0 or p >= 1
double GETCHI2(double df, double p, int& err);  // chi-square with upper-tail probability p

double ksprob(double lambda);              // Kolmogorov Q(lambda)

double studrangeprob(double q, double v, double r, int& ifault);
double studrangewprob(double w, double rr, double cc);
double studrangecdf(double q, double rr, double cc, double df);

double ordermedian(int i, int n);
