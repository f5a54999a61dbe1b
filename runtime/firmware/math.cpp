// The mathematical functions that MinGW's library lacks, from the ones it has, and its error
// report hook: the driver has no error handler for domain errors, the result stands.
#include <math.h>

extern "C" {

double __cdecl tan(double x) { return sin(x) / cos(x); }

double __cdecl acos(double x) { return atan2(sqrt((1.0 - x) * (1.0 + x)), x); }

void __mingw_raise_matherr(int, const char*, double, double, double) {}

}  // extern "C"
