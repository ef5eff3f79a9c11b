// Common routines.
#include "common/MyFunc.h"
