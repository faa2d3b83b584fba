// paycalc: one payment from key=value lines on standard input, its results on standard output.

#include "onepayment.h"
#include "numtext.h"

#include <iostream>

int main() {
    num_useCNumericLocale();
    return onepayment_main(std::cin, std::cout, std::cerr);
}
