// Text files in and out.
#include "platform/TextFile.h"
