#include "numtext.h"

#include <cmath>

double num_roundCents(double* value) {
    double x = *value;
    double i = std::trunc(x);
    double f = x - i;
    f += (x > 0) ? 0.005001 : -0.005001;
    double c = std::trunc(f * 100.0);
    double r = i + c * 0.01;
    if (r > -0.0005 && r < 0.0005) {
        *value = 0.0;
        return 0.0;
    }
    *value = r;
    return r;
}
