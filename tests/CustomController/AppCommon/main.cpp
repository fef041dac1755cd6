/*
 * Holds nothing but the expansion of ZRX_TEST_MAIN from TestMain.h.
 */
#include "TestMain.h"
ZRX_TEST_MAIN()
