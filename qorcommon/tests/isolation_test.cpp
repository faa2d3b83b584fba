// The library as a program sees it: the program's own session and kit beside the library's.
#include "bindservices.h"
#include "qorcommon.h"

#include <gtest/gtest.h>

TEST(Isolation, Placeholder) {
    qorcommon_bindServices();
}
