#pragma once
// Radix-2 fast Fourier transforms. The three transforms differ in array base, kernel sign and
// scaling, and every caller relies on the convention of the one it calls:
//   fftcomplex  0-based interleaved complex data; forward: (1/(2n))·Σ z_k e^(+2πi jk/n),
//               inverse: 2·Σ z_k e^(−2πi jk/n)  (numpy: 0.5·ifft and 2·fft).
//   fftreal     1-based real data, packed half spectrum F_k = Σ x_j e^(+2πi (j−1)k/n), unscaled:
//               d[1] = F_0, d[2] = F_{n/2}, d[2k+1], d[2k+2] = Re, Im F_k (numpy: conj(rfft)).
//   fftangle    1-based interleaved complex data, kernel e^(sign·2πi jk/n), unscaled.
// n is the number of complex (or real) points and must be a power of two; nothing checks it.

// Bit-reversal permutation of count doubles (count/2 complex pairs), 0-based.
void fftreorder(double* data, int count);
void fftcomplex(double* data, int n, bool forward);
// The complex pass inside fftreal: data[1..2n] holds n complex points.
void fftcomplex1(double* data, int n, int sign);
// direction 1 (the only one used) is the forward transform into the packed spectrum.
void fftreal(double* data, int n, int direction);
void fftangle(double* data, int n, int sign);
// source[0..n-1] zero-padded to N points into target[0..N-1] and transformed like fftreal, packed
// 0-based (target[0] = F_0, target[1] = F_{N/2}, target[2k], target[2k+1] = F_k). target holds at
// least N + 1 entries; entry N passes through unchanged.
void fftpadded(const double* source, int n, int N, double* target);
// a[start..stop-1] = 0; nothing when stop <= start.
void zerofill(double* a, int start, int stop);
